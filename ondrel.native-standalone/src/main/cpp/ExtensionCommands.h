// The per-browser commands beyond the core's seven: keyboard and text,
// focus, history, script, frame rate, zoom, events and dialogs. Registered
// and removed with the core's; every field is checked before the browser is
// touched, and a bad one is answered with an error naming it.
//
//   "browser_evt-key_"          type,modifiers,windowsKeyCode,character
//   "browser_evt-text_"         text
//   "browser_focus_"            flag
//   "browser_go-back_", "browser_go-forward_", "browser_stop-load_"
//   "browser_exec-js_"          script
//   "browser_eval-js_"          evalId|expression
//   "browser_set-frame-rate_"   1 to 240
//   "browser_set-zoom_"         zoom level
//   "browser_js-dialog-reply_"  dialogId,accept[,userInput]
//   "browser_subscribe_"        groups
//
// The core's three mouse commands take optional fields too:
//   click  x,y,up,clickCount[,button[,modifiers]]   (button l, m or r)
//   move   x,y,leave[,modifiers]
//   wheel  x,y,deltaX,deltaY[,modifiers]
#ifndef ONDREL_NATIVE_STANDALONE_EXTENSIONCOMMANDS_H_
#define ONDREL_NATIVE_STANDALONE_EXTENSIONCOMMANDS_H_

#include <span>
#include <string>
#include <vector>

#include "OpenBrowser.h"

namespace ondrel {

std::span<const BrowserCommand> extensionCommands();

// The mouse commands' optional fields, from |fields| past the core's.
void extendedClick(BrowserClient& client, const std::vector<std::string>& fields);
void extendedMove(BrowserClient& client, const std::vector<std::string>& fields);
void extendedWheel(BrowserClient& client, const std::vector<std::string>& fields);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_EXTENSIONCOMMANDS_H_

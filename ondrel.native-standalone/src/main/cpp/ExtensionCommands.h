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
//   "browser_invalidate_"       (ignored)
//   "browser_set-frame-rate_"   1 to 240
//   "browser_set-zoom_"         zoom level
//   "browser_js-dialog-reply_"  dialogId,accept[,userInput]
//   "browser_subscribe_"        groups
//
// The core's three mouse commands take optional fields too; one that does
// not parse is ignored, as the core ignores fields beyond its own:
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

// The mouse commands with their optional fields, read from |fields| past
// the core's (already read): false, and nothing sent, when there are none
// that parse, so the core's command is sent instead.
bool extendedClick(BrowserClient& client, int x, int y, bool up, int clickCount,
                   const std::vector<std::string>& fields);
bool extendedMove(BrowserClient& client, int x, int y, bool leave,
                  const std::vector<std::string>& fields);
bool extendedWheel(BrowserClient& client, int x, int y, int deltaX, int deltaY,
                   const std::vector<std::string>& fields);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_EXTENSIONCOMMANDS_H_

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
// The core's three mouse commands take optional fields too, and are taken
// over here; one that does not parse is ignored, as the core ignores
// fields beyond its own:
//   click  x,y,up,clickCount[,button[,modifiers]]   (button l, m or r)
//   move   x,y,leave[,modifiers]
//   wheel  x,y,deltaX,deltaY[,modifiers]
//
// This and its folder are where the host grows beyond the core: a new
// command joins the table in ExtensionCommands.cpp, a new event the
// BrowserEventWriter.
#ifndef ONDREL_NATIVE_STANDALONE_EXTENSIONCOMMANDS_H_
#define ONDREL_NATIVE_STANDALONE_EXTENSIONCOMMANDS_H_

#include <memory>
#include <span>
#include <string>

#include "IPCHandler.h"
#include "OpenBrowser.h"
#include "RenderHandler.h"

namespace ondrel {

// The commands beyond the core, and those of the core they take over.
std::span<const BrowserCommand> extensionCommands();

// An open browser whose client has |view| paint its frames, with what the
// peer may ask of it beyond the core; nothing asked yet.
std::shared_ptr<OpenBrowser> openExtendedBrowser(IPCHandler& channel,
                                                 const std::string& id,
                                                 CefRefPtr<RenderHandler> view);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_EXTENSIONCOMMANDS_H_

// The seven commands of an open browser, named by a prefix and the browser
// id ("browser_ready_" + id, ...):
//
//   "browser_ready_"          (ignored)              answers true or false
//   "browser_evt-resized_"    (ignored)
//   "browser_evt-mousemove_"  x,y,leave
//   "browser_evt-mousewheel_" x,y,deltaX,deltaY
//   "browser_evt-mouseclick_" x,y,up,clickCount
//   "browser_reload_"         ignoreCache flag
//   "browser_load-url_"       url
//
// Every field is converted before the client is called, so a bad field
// leaves the browser untouched. Fields beyond these are ignored.
#ifndef ONDREL_NATIVE_STANDALONE_BROWSERCOMMANDS_H_
#define ONDREL_NATIVE_STANDALONE_BROWSERCOMMANDS_H_

#include <span>
#include <string>

#include "OpenBrowser.h"

namespace ondrel {

std::span<const BrowserCommand> browserCommands();

// Runs the command of |prefix| for |browser|.
void runBrowserCommand(const char* prefix,
                       OpenBrowser& browser,
                       const std::string& payload,
                       std::string& response);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_BROWSERCOMMANDS_H_

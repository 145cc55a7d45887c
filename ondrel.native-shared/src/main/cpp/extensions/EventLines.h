// The lists some events carry, as lines of text that both ways hand on the
// same (an event's last free text out of process, a String in process):
// a context menu's items, "commandId,kind,enabled,checked,label", and a
// file dialog's accepted types, "filter<TAB>extensions<TAB>description",
// each line ended by a line feed. Line breaks and tabs inside a field read
// as spaces.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_EVENTLINES_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_EVENTLINES_H_

#include <string>
#include <vector>

#include "BrowserEvents.h"

namespace ondrel {

std::string menuItemLines(const std::vector<ContextMenuItem>& items);
std::string acceptedTypeLines(const std::vector<AcceptedType>& accepted);
// A file dialog's mode as events name it: "open", "open-multiple",
// "open-folder" or "save".
const char* fileDialogModeName(int mode);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_EVENTLINES_H_

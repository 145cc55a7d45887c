/*
 * Turns the lists and modes that events carry into plain text, one line for each entry, flattening
 * every free text field first so that a break inside a label or description cannot split an entry
 * in two.
 */
#include "EventLines.h"

#include "include/internal/cef_types.h"

namespace ondrel {
namespace {

// |text| with its line breaks and tabs as spaces.
std::string oneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r' || c == '\t')
      c = ' ';
  }
  return line;
}

// Any type without a case of its own reads as "command", so a reader gets a known kind for every
// item.
const char* kindOf(int type) {
  switch (type) {
    case MENUITEMTYPE_CHECK:
      return "check";
    case MENUITEMTYPE_RADIO:
      return "radio";
    case MENUITEMTYPE_SEPARATOR:
      return "separator";
    case MENUITEMTYPE_SUBMENU:
      return "submenu";
    default:
      return "command";
  }
}

}  // namespace

// The label comes last because it may itself hold commas: item 5, an enabled, unchecked check item
// labelled "A, B", becomes "5,check,t,f,A, B". A reader splits at the first four commas only.
std::string menuItemLines(const std::vector<ContextMenuItem>& items) {
  std::string lines;
  for (const ContextMenuItem& item : items) {
    lines += std::to_string(item.commandId) + "," + kindOf(item.type) + "," +
             (item.enabled ? "t" : "f") + "," + (item.checked ? "t" : "f") + "," +
             oneLine(item.label) + "\n";
  }
  return lines;
}

std::string acceptedTypeLines(const std::vector<AcceptedType>& accepted) {
  std::string lines;
  for (const AcceptedType& type : accepted)
    lines += oneLine(type.filter) + "\t" + oneLine(type.extensions) + "\t" +
             oneLine(type.description) + "\n";
  return lines;
}

const char* fileDialogModeName(int mode) {
  switch (mode) {
    case FILE_DIALOG_OPEN_MULTIPLE:
      return "open-multiple";
    case FILE_DIALOG_OPEN_FOLDER:
      return "open-folder";
    case FILE_DIALOG_SAVE:
      return "save";
    default:
      return "open";
  }
}

}  // namespace ondrel

/*
 * Changes one browser's event subscription from a list of names. The new list replaces the old one
 * instead of adding to it.
 */
#include "EventGroups.h"

#include <stdexcept>

#include "FreeText.h"
#include "PayloadFields.h"
#include "utils.h"

namespace ondrel {
namespace {

struct NamedGroup {
  const char* name;
  EventGroup group;
};

constexpr NamedGroup kGroups[] = {
    {"load", EventGroup::kLoad},       {"nav", EventGroup::kNav},
    {"cursor", EventGroup::kCursor},   {"console", EventGroup::kConsole},
    {"dialog", EventGroup::kDialog},   {"popup", EventGroup::kPopup},
};

}  // namespace

void EventGroups::subscribe(const std::string& payload) {
  // Collected in a local first, so an unknown name throws with the old subscription intact;
  // "load,nav" gives 1 | 2 = 3.
  unsigned chosen = 0;
  for (const std::string& name : utils::split(fieldText(payload), ',')) {
    bool known = false;
    for (const NamedGroup& group : kGroups) {
      if (name == group.name) {
        chosen |= static_cast<unsigned>(group.group);
        known = true;
      }
    }
    if (!known) {
      throw std::invalid_argument("unknown event group " + quoted(name) +
                                  " (load, nav, cursor, console, dialog, popup)");
    }
  }
  // One atomic store, so a reader sees the old set or the new one, not a mixture.
  groups = chosen;
}

}  // namespace ondrel

/*
 * Turns a comma-separated list of group names into one bit mask without touching any browser. One
 * unknown name refuses the whole list, with an error that lists the names it could have been.
 */
#include "EventGroupNames.h"

#include <stdexcept>

#include "FreeText.h"
#include "PayloadFields.h"
#include "utils.h"

namespace ondrel {

unsigned eventGroupBits(const std::string& payload) {
  unsigned chosen = 0;
  for (const std::string& name : utils::split(fieldText(payload), ',')) {
    const auto group = eventGroupNamed(name);
    if (!group) {
      std::string known;
      for (const NamedEventGroup& named : kEventGroups)
        known += (known.empty() ? "" : ", ") + std::string(named.name);
      throw std::invalid_argument("unknown event group " + quoted(name) + " (" + known + ")");
    }
    chosen |= static_cast<unsigned>(*group);
  }
  return chosen;
}

}  // namespace ondrel

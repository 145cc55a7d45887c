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
      throw std::invalid_argument("unknown event group " + quoted(name) +
                                  " (load, nav, cursor, console, dialog, popup)");
    }
    chosen |= static_cast<unsigned>(*group);
  }
  return chosen;
}

}  // namespace ondrel

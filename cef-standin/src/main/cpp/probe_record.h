// Recording side of the test probe.
#ifndef CEF_STANDIN_SRC_PROBE_RECORD_H_
#define CEF_STANDIN_SRC_PROBE_RECORD_H_

#include <string>

#include "include/internal/cef_types.h"

namespace standin {
namespace probe {

// Replaces the settings kept before; call it ahead of RecordCommandLine, which logs them.
void RecordSettings(const cef_settings_t& settings);
void RecordCommandLine(const std::string& command_line);
// Adds an entry, keeping earlier ones.
void RecordCreate(const cef_window_info_t& window_info,
                  const cef_browser_settings_t& settings,
                  const std::string& url);
// Appends to the list of |browser_id|; text beyond 1000 bytes is cut.
void RecordCall(int browser_id, const std::string& call);

}  // namespace probe
}  // namespace standin

#endif  // CEF_STANDIN_SRC_PROBE_RECORD_H_

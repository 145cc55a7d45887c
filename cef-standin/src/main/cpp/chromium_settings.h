// What CEF's settings ask of Chromium: the profile it keeps, and the
// switches CEF derives from them.
#ifndef CEF_STANDIN_SRC_CHROMIUM_SETTINGS_H_
#define CEF_STANDIN_SRC_CHROMIUM_SETTINGS_H_

#include <string>
#include <utility>
#include <vector>

#include "include/internal/cef_types.h"

namespace standin {

struct ChromiumSettings {
  // The profile folder, made when missing; empty: nothing persists, as CEF
  // keeps its storage in memory without a valid cache_path.
  std::string cache_path;
  // CEF puts these on the browser process's command line before the
  // application sees it: name and value.
  std::vector<std::pair<std::string, std::string>> global_switches;
  // For Chromium alone: CEF sets these through preferences.
  std::vector<std::string> chromium_switches;
  // CefSettings.accept_language_list; empty: the application locale's own.
  std::string accept_languages;
};

// Logs what CEF logs for a path it refuses. |lang_given|: the process's own
// arguments hold --lang, which CEF then keeps when no locale is set.
ChromiumSettings ChromiumSettingsOf(const cef_settings_t& settings, bool lang_given);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_SETTINGS_H_

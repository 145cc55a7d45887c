// What a program asks of the runtime before CEF starts: its profile,
// identity, network and logging. The Java side (or any peer) writes them to
// the file "settings" of the extraction directory; without that file CEF
// starts as it always has.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_RUNTIMESETTINGS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_RUNTIMESETTINGS_H_

#include <optional>
#include <string>
#include <string_view>

namespace ondrel {

struct RuntimeSettings {
  // An absolute folder; empty: nothing persists.
  std::string profile;
  std::string userAgent;
  std::string locale;
  // Comma-separated language codes.
  std::string acceptLanguages;
  // One of CEF's cef_log_severity_t values.
  std::optional<int> logSeverity;
  std::string proxyServer;
  // Semicolon-separated hosts and patterns.
  std::string proxyBypassList;
  // 0: off.
  int remoteDebuggingPort = 0;
  // Not a setting of the file: the embedding's. Where CEF runs inside a
  // process that is not its own (the JVM), Chromium must leave that
  // process's signal handlers alone.
  bool keepSignalHandlers = false;

  // The settings of |text|, lines "name=value". Throws std::invalid_argument
  // naming the line and what is wrong with it.
  static RuntimeSettings parse(std::string_view text);
  // The settings of the extraction directory's file "settings", or the
  // defaults when it has none. Throws std::invalid_argument as parse does,
  // or std::runtime_error when the file cannot be read.
  static RuntimeSettings read(const std::string& extractionDir);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_RUNTIMESETTINGS_H_

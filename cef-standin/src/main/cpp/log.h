// libcef's log: where lines go, which levels are written, and the stand-in's
// own stream for writing them.
#ifndef CEF_STANDIN_SRC_LOG_H_
#define CEF_STANDIN_SRC_LOG_H_

#include <sstream>
#include <string>

#include "include/internal/cef_types.h"

namespace standin {

// Sends lines to |log_file| (appended, created when missing) or, when it is
// empty or cannot be opened, to stderr; sets the levels from |severity|.
void ConfigureLog(const std::string& log_file, cef_log_severity_t severity);

bool LogIsOn(int severity);

// The log file lines go to; empty when they go to stderr.
std::string LogFilePath();

class LogLine {
 public:
  LogLine(const char* file, int line, int severity)
      : file_(file), line_(line), severity_(severity) {}
  LogLine(const LogLine&) = delete;
  LogLine& operator=(const LogLine&) = delete;
  ~LogLine();

  std::ostream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  int severity_;
  std::ostringstream stream_;
};

struct LogVoidify {
  void operator&(std::ostream&) {}
};

}  // namespace standin

#define STANDIN_LOG(severity)   \
  !::standin::LogIsOn(severity) \
      ? (void)0                 \
      : ::standin::LogVoidify() & ::standin::LogLine(__FILE__, __LINE__, severity).stream()

#define SLOG_VERBOSE STANDIN_LOG(-1)
#define SLOG_INFO STANDIN_LOG(0)
#define SLOG_WARNING STANDIN_LOG(1)
#define SLOG_ERROR STANDIN_LOG(2)
// Written, then the process ends, as libcef's fatal errors and Chromium's
// CHECK failures end it.
#define SLOG_FATAL STANDIN_LOG(3)

#endif  // CEF_STANDIN_SRC_LOG_H_

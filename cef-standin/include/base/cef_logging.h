// Stream logging into libcef's log: LOG(severity), VLOG(n), LOG_IF, DCHECK.
#ifndef CEF_INCLUDE_BASE_CEF_LOGGING_H_
#define CEF_INCLUDE_BASE_CEF_LOGGING_H_

#include <cstddef>
#include <sstream>

#include "include/internal/cef_export.h"

extern "C" {
// Turns log statements into code that does little more than a level check when the message is off.
// LOG, LOG_IF and VLOG pass through LAZY_STREAM, which creates a temporary LogMessage only if its
// condition holds. The << operands fill that object's string stream, and it dies at the end of the
// full expression, which ends the message.
CEF_EXPORT int cef_get_min_log_level();
CEF_EXPORT int cef_get_vlog_level(const char* file_start, size_t N);
CEF_EXPORT void cef_log(const char* file, int line, int severity,
                        const char* message);
}

namespace cef {
namespace logging {

using LogSeverity = int;
// Verbosity runs downwards from here: VLOG(1) logs with severity -1, VLOG(2) with -2.
constexpr LogSeverity LOG_VERBOSE = -1;
constexpr LogSeverity LOG_INFO = 0;
constexpr LogSeverity LOG_WARNING = 1;
constexpr LogSeverity LOG_ERROR = 2;
constexpr LogSeverity LOG_FATAL = 3;

inline int GetMinLogLevel() {
  return cef_get_min_log_level();
}
inline int GetVlogLevel(const char* file_start, size_t N) {
  return cef_get_vlog_level(file_start, N);
}

// Collects one message and hands it to libcef when destroyed.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;
  ~LogMessage();

  std::ostream& stream() { return stream_; }

 private:
  // Borrowed, not copied; the macros pass __FILE__, a literal that outlives the message.
  const char* file_;
  int line_;
  LogSeverity severity_;
  std::ostringstream stream_;
};

// Lets the ternary in LAZY_STREAM have void on both sides.
class LogMessageVoidify {
 public:
  // & binds looser than << but tighter than ?:, so the whole chain of << runs first.
  void operator&(std::ostream&) {}
};

}  // namespace logging
}  // namespace cef

// Operands after << are not evaluated when the condition is false, so they must not carry needed
// side effects.
#define LAZY_STREAM(stream, condition) \
  !(condition) ? (void)0 : ::cef::logging::LogMessageVoidify() & (stream)

#define LOG_IS_ON(severity) \
  ((::cef::logging::LOG_##severity) >= ::cef::logging::GetMinLogLevel())
// sizeof counts the terminating null: "a.cc" gives N = 5.
#define VLOG_IS_ON(verboselevel) \
  ((verboselevel) <= ::cef::logging::GetVlogLevel(__FILE__, sizeof(__FILE__)))

#define LOG_STREAM(severity)                                     \
  ::cef::logging::LogMessage(__FILE__, __LINE__,                 \
                             ::cef::logging::LOG_##severity)     \
      .stream()

#define LOG(severity) LAZY_STREAM(LOG_STREAM(severity), LOG_IS_ON(severity))
#define LOG_IF(severity, condition) \
  LAZY_STREAM(LOG_STREAM(severity), LOG_IS_ON(severity) && (condition))
#define VLOG(verboselevel)                                                 \
  LAZY_STREAM(                                                             \
      ::cef::logging::LogMessage(__FILE__, __LINE__, -(verboselevel))      \
          .stream(),                                                       \
      VLOG_IS_ON(verboselevel))

#ifdef NDEBUG
// false && keeps the condition compiled but unevaluated, so a DCHECK must not do needed work.
#define DCHECK(condition) LAZY_STREAM(LOG_STREAM(FATAL), false && (condition))
#else
#define DCHECK(condition) \
  LOG_IF(FATAL, !(condition)) << "Check failed: " #condition ". "
#endif

#endif  // CEF_INCLUDE_BASE_CEF_LOGGING_H_

#include "include/base/cef_logging.h"

namespace cef {
namespace logging {

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::~LogMessage() {
  // libcef ends the process itself after writing a FATAL line.
  cef_log(file_, line_, severity_, stream_.str().c_str());
}

}  // namespace logging
}  // namespace cef

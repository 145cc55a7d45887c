#include "Diagnostics.h"

#include <unistd.h>

#include <cerrno>

#include "include/base/cef_logging.h"

namespace ondrel {
namespace {

// The peer's bytes (an id, a command name) may hold line breaks.
std::string oneLine(const std::string& text) {
  std::string line;
  line.reserve(text.size() + 1);
  for (char c : text) {
    if (c == '\n')
      line += "\\n";
    else if (c == '\r')
      line += "\\r";
    else
      line += c;
  }
  return line;
}

}  // namespace

void reportError(const std::string& text) {
  std::string line = oneLine(text);
  line += '\n';
  // One write keeps the line whole among the lines Chromium's children
  // write to the same standard error; a pipe only splits lines larger than
  // its atomic size.
  size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;  // Nowhere to report that reporting failed.
    written += static_cast<size_t>(n);
  }
}

void reportPeerFault(const std::string& text) {
  LOG(WARNING) << oneLine(text);
}

}  // namespace ondrel

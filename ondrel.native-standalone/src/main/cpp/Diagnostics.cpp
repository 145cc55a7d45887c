#include "Diagnostics.h"

#include <unistd.h>

#include <cerrno>

namespace ondrel {

void reportError(const std::string& text) {
  const std::string line = text + "\n";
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

}  // namespace ondrel

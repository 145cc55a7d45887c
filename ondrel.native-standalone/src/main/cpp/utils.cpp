/*
 * Cuts text into fields by searching from just past the last separator until the text runs out:
 * "a,,b," gives "a", "" and "b".
 */
#include "utils.h"

namespace ondrel {
namespace utils {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace utils
}  // namespace ondrel

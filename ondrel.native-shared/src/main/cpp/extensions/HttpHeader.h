// The one rule for a header that may reach CEF, for the library and the
// host's payloads alike. Header-only: the host's fuzzers build it alone.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_HTTPHEADER_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_HTTPHEADER_H_

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

namespace ondrel {

// An HTTP token: letters, digits and !#$%&'*+-.^_`|~.
inline bool isToken(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || (c != '\0' && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr);
  });
}

// A value without control characters but tab.
inline bool isFieldValue(const std::string& value) {
  return std::none_of(value.begin(), value.end(),
                      [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; });
}

inline bool isHeader(const std::pair<std::string, std::string>& header) {
  return isToken(header.first) && isFieldValue(header.second);
}

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_HTTPHEADER_H_

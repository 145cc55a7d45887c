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

// A name that is an HTTP token, and a value without control characters but
// tab.
inline bool isHeader(const std::pair<std::string, std::string>& header) {
  const auto& [name, value] = header;
  const bool token = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
  });
  return token && std::none_of(value.begin(), value.end(), [](unsigned char c) {
           return (c < 0x20 && c != '\t') || c == 0x7F;
         });
}

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_HTTPHEADER_H_

// A value a peer or a program gave, as an error message or a diagnostic
// shows it: cut after 64 bytes, with its length told, so that a refusal stays
// one short line whatever was sent. Both ways of embedding refuse with the
// same texts.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_QUOTEDVALUE_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_QUOTEDVALUE_H_

#include <string>
#include <string_view>

namespace ondrel {

// The most bytes of the peer's an error shows.
constexpr size_t kShownBytes = 64;

// The first 64 bytes of |text| as they are, then "... (N bytes)" when |text|
// was longer or |length|, the length of all that was sent, is more.
std::string shortened(std::string_view text, size_t length);
inline std::string shortened(std::string_view text) {
  return shortened(text, text.size());
}

// In double quotes, with backslash, line feed and carriage return escaped as
// \\, \n and \r (a free text's escapes), bytes that are not UTF-8 as U+FFFD,
// and cut after 64 bytes with its length told, so that an error stays one
// short line whatever was sent: "aaaa..."... (1048576 bytes).
std::string quoted(std::string_view value);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_QUOTEDVALUE_H_

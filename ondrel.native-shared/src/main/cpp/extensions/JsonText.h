// DevTools answers read as Chromium writes them, without building them in
// memory: an evaluation's value may be many megabytes.
#ifndef ONDREL_NATIVE_SHARED_JSONTEXT_H_
#define ONDREL_NATIVE_SHARED_JSONTEXT_H_

#include <optional>
#include <string>
#include <string_view>

namespace ondrel::json {

// The text of member |key| of the JSON object |object|, or nothing when
// there is no such member or |object| is no object.
std::optional<std::string_view> member(std::string_view object, std::string_view key);

// |value|, JSON text, with the \uXXXX escapes Chromium writes for every
// character beyond ASCII written as UTF-8, and those of lone surrogates as
// U+FFFD. Escapes JSON needs (quotes, backslashes, control characters) stay.
std::string readable(std::string_view value);
// Whether readable(|value|) would give |value| unchanged.
bool isReadable(std::string_view value);

}  // namespace ondrel::json

#endif  // ONDREL_NATIVE_SHARED_JSONTEXT_H_

// A value a peer or a program gave, as an error message quotes it: both ways
// of embedding refuse with the same texts.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_QUOTEDVALUE_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_QUOTEDVALUE_H_

#include <string>
#include <string_view>

namespace ondrel {

// In double quotes, with backslash, line feed and carriage return escaped as
// \\, \n and \r (a free text's escapes), bytes that are not UTF-8 as U+FFFD,
// and cut after 64 bytes with its length told, so that an error stays one
// short line whatever was sent: "aaaa..."... (1048576 bytes).
std::string quoted(std::string_view value);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_QUOTEDVALUE_H_

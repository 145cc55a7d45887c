/*
 * Finds members in JSON text and rewrites its escapes by scanning, without building a tree. member
 * walks the top level of an object, using stringEnd and valueEnd to jump over whatever it does not
 * want, and returns a view into the caller's text, which must outlive it. readable makes a
 * rewritten copy, and isReadable tells beforehand whether that copy is needed. The scanners find
 * boundaries and do not validate, so they count on well-formed input.
 */
#include "JsonText.h"

#include <cctype>

namespace ondrel::json {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipSpace(std::string_view text, size_t at) {
  while (at < text.size() && isSpace(text[at]))
    ++at;
  return at;
}

// The end of the string that starts at |at| (its opening quote), just past
// its closing quote; npos when it does not end.
size_t stringEnd(std::string_view text, size_t at) {
  for (size_t i = at + 1; i < text.size(); ++i) {
    // The character after a backslash is passed over, so an escaped quote does not end the string.
    if (text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      return i + 1;
  }
  return std::string_view::npos;
}

// The end of the value that starts at |at|; npos when it does not end.
size_t valueEnd(std::string_view text, size_t at) {
  if (at >= text.size())
    return std::string_view::npos;
  if (text[at] == '"')
    return stringEnd(text, at);
  // Numbers, true, false and null run up to a comma, a closing bracket or white space.
  if (text[at] != '{' && text[at] != '[') {
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
           !isSpace(text[at]))
      ++at;
    return at;
  }
  // Braces and brackets share one count, which suffices for well-formed text. Strings are jumped
  // over whole, so the brace inside {"a":"}"} does not close the object.
  int depth = 0;
  for (size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      i = stringEnd(text, i);
      if (i == std::string_view::npos)
        return i;
      // stringEnd points past the closing quote; one step back makes up for the loop's own
      // increment.
      --i;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && --depth == 0) {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of the escape "\uXXXX" at |at|, or -1.
long escapedUnit(std::string_view text, size_t at) {
  // The length test comes first, so |at| may lie beyond the text, as it can when readable looks
  // for a second surrogate.
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
    return -1;
  long unit = 0;
  for (size_t i = at + 2; i < at + 6; ++i) {
    const int digit = hexValue(text[i]);
    if (digit < 0)
      return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// Puts six bits in each trailing byte: U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
// Surrogates must be dealt with by the caller, since they would be encoded like any other value.
void appendUtf8(std::string& out, uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace

// Keys are compared as written, without decoding escapes, and the first of several equal keys
// wins. Members of nested objects are not found, as valueEnd passes over them.
std::optional<std::string_view> member(std::string_view object, std::string_view key) {
  size_t at = skipSpace(object, 0);
  if (at >= object.size() || object[at] != '{')
    return std::nullopt;
  at = skipSpace(object, at + 1);
  while (at < object.size() && object[at] == '"') {
    const size_t keyEnd = stringEnd(object, at);
    if (keyEnd == std::string_view::npos)
      return std::nullopt;
    // Leaves out both quotes: in {"id":1} the key starts at 1 and ends at 5, so 5 - 1 - 2 = 2
    // characters are taken from 2.
    const std::string_view name = object.substr(at + 1, keyEnd - at - 2);
    at = skipSpace(object, keyEnd);
    if (at >= object.size() || object[at] != ':')
      return std::nullopt;
    const size_t start = skipSpace(object, at + 1);
    const size_t end = valueEnd(object, start);
    if (end == std::string_view::npos)
      return std::nullopt;
    if (name == key)
      return object.substr(start, end - start);
    at = skipSpace(object, end);
    if (at >= object.size() || object[at] != ',')
      return std::nullopt;
    at = skipSpace(object, at + 1);
  }
  return std::nullopt;
}

// Steps two characters past each backslash, so the second one of an escaped backslash is not taken
// for the start of an escape. The test must match the escapes that readable keeps.
bool isReadable(std::string_view value) {
  for (size_t at = value.find('\\'); at != std::string_view::npos; at = value.find('\\', at + 2)) {
    const long unit = escapedUnit(value, at);
    if (unit >= 0x20 && unit != '"' && unit != '\\')
      return false;
  }
  return true;
}

std::string readable(std::string_view value) {
  std::string out;
  // Enough for the whole result: six characters of an escape become at most three bytes, and a
  // pair's twelve become four.
  out.reserve(value.size());
  bool inString = false;
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (!inString || c != '\\') {
      if (c == '"')
        inString = !inString;
      out += c;
      continue;
    }
    const long unit = escapedUnit(value, i);
    if (unit < 0) {
      out.append(value.substr(i, 2));  // Any other escape stays whole.
      ++i;
      continue;
    }
    if (unit < 0x20 || unit == '"' || unit == '\\') {
      out.append(value.substr(i, 6));  // JSON needs these escaped.
    } else if (unit >= 0xD800 && unit < 0xDC00) {
      const long low = escapedUnit(value, i + 6);
      if (low >= 0xDC00 && low < 0xE000) {
        appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        i += 6;
      } else {
        appendUtf8(out, 0xFFFD);
      }
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, static_cast<uint32_t>(unit));
    }
    // With the loop's increment this passes the six characters of the escape.
    i += 5;
  }
  return out;
}

}  // namespace ondrel::json

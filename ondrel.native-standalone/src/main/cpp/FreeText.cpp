/*
 * Turns free text into a one-line payload form and back, and renders arbitrary values for error
 * messages. All escaping runs through one loop, so backslash, line feed and carriage return are
 * treated alike; the field form adds a second pass for the separator. Quoting repairs and cuts the
 * bytes first and escapes afterwards, and unescaping relies on it to report bad input.
 */
#include "FreeText.h"

#include <stdexcept>

namespace ondrel {
namespace {

constexpr size_t kQuotedBytes = 64;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at |at|, or 0 when none starts there.
size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (first < 0x80)
    return 1;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    // After E0, a second byte below A0 would be an overlong form: E0 80 80 would spell U+0000.
    low = first == 0xE0 ? 0xA0 : 0x80;
    high = first == 0xED ? 0x9F : 0xBF;  // No surrogates.
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    low = first == 0xF0 ? 0x90 : 0x80;
    high = first == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // Tested before any continuation byte is read, so a sequence cut off by the end counts as
  // invalid.
  if (at + length > text.size())
    return 0;
  if (byte(at + 1) < low || byte(at + 1) > high)
    return 0;
  for (size_t i = at + 2; i < at + length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF)
      return 0;
  }
  return length;
}

}  // namespace

void appendFreeText(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
}

std::string escapeFreeText(std::string_view text) {
  std::string escaped;
  appendFreeText(escaped, text);
  return escaped;
}

std::string escapeFreeTextField(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : escapeFreeText(text)) {
    // Runs after backslashes are doubled, so a literal \p travels as \\p and cannot be confused
    // with an escaped bar.
    if (c == '|')
      escaped += "\\p";
    else
      escaped += c;
  }
  return escaped;
}

std::string unescapeFreeText(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    // A trailing backslash yields NUL here, which matches no escape and so throws.
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (next == '\\')
      plain += '\\';
    else if (next == 'n')
      plain += '\n';
    else if (next == 'r')
      plain += '\r';
    else if (next == 'p')
      plain += '|';
    else
      throw std::invalid_argument("bad escape at " + std::to_string(i) +
                                  " (\\\\, \\n, \\r or \\p) in " + quoted(text));
    ++i;
  }
  return plain;
}

std::string quoted(std::string_view value) {
  std::string text;
  size_t at = 0;
  // The limit is tested only between sequences: a four-byte one starting at 63 is kept whole,
  // ending at 67.
  while (at < value.size() && at < kQuotedBytes) {
    const size_t length = utf8Length(value, at);
    if (length == 0) {
      text += kReplacement;
      ++at;
    } else {
      text.append(value.substr(at, length));
      at += length;
    }
  }
  std::string result = "\"" + escapeFreeText(text) + "\"";
  if (at < value.size())
    result += "... (" + std::to_string(value.size()) + " bytes)";
  return result;
}

}  // namespace ondrel

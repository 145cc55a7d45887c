/*
 * Walks a value one UTF-8 sequence at a time, replaces what does not decode, and escapes only
 * afterwards, so that the cut counts the value's own bytes and not those the escapes add. Both
 * ways of showing a value share the limit and the suffix that tells the length. shortened copies
 * bytes unchecked, so its cut may split a character; quoted takes a valid sequence whole.
 */
#include "QuotedValue.h"

#include <algorithm>

namespace ondrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at |at|, or 0 when none starts there.
size_t utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  size_t length = 0;
  // The bounds of the second byte only; later bytes take the full 80 to BF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (first < 0x80)
    return 1;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    // E0 80 80 would spell U+0000 in three bytes: such overlong forms are refused.
    low = first == 0xE0 ? 0xA0 : 0x80;
    high = first == 0xED ? 0x9F : 0xBF;  // No surrogates.
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    low = first == 0xF0 ? 0x90 : 0x80;
    high = first == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // A sequence cut off by the end counts as invalid, which also keeps the reads below in range.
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

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string lengthTold(size_t length) {
  return "... (" + std::to_string(length) + " bytes)";
}

}  // namespace

std::string shortened(std::string_view text, size_t length) {
  // Ten bytes of text with a length of 500 still get the suffix, as more was sent than is at hand.
  if (text.size() <= kShownBytes && length <= text.size())
    return std::string(text);
  return std::string(text.substr(0, kShownBytes)) + lengthTold(std::max(length, text.size()));
}

std::string quoted(std::string_view value) {
  std::string text;
  size_t at = 0;
  // A four-byte character starting at byte 63 is still taken, so up to 67 bytes may show.
  while (at < value.size() && at < kShownBytes) {
    const size_t length = utf8Length(value, at);
    if (length == 0) {
      text += kReplacement;
      // One byte at a time: FF FF becomes two replacements, and a valid character right after a
      // bad byte is kept.
      ++at;
    } else {
      text.append(value.substr(at, length));
      at += length;
    }
  }
  std::string result = "\"" + escaped(text) + "\"";
  if (at < value.size())
    result += lengthTold(value.size());
  return result;
}

}  // namespace ondrel

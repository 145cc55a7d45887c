/*
 * Escapes free text byte by byte to keep it on one payload line, or within one field of it, and
 * reads it back; both escapers rest on appendFreeText, and one reader undoes either form.
 */
#include "FreeText.h"

#include <stdexcept>

namespace ondrel {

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
  // Backslashes are doubled first, so a bar sent as \p stays distinct from a literal \p, which
  // travels as \\p.
  for (char c : escapeFreeText(text)) {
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
    // A backslash ending the text gives NUL here, which matches no escape and throws.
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

}  // namespace ondrel

#include "FreeText.h"

#include <stdexcept>

namespace ondrel {

std::string escapeFreeText(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string escapeFreeTextField(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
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
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if (next == '\\')
      plain += '\\';
    else if (next == 'n')
      plain += '\n';
    else if (next == 'r')
      plain += '\r';
    else
      throw std::invalid_argument("bad escape at " + std::to_string(i) +
                                  " (\\\\, \\n or \\r): \"" + text + "\"");
    ++i;
  }
  return plain;
}

}  // namespace ondrel

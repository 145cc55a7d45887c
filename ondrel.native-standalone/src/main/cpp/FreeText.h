// Free texts in the payloads of the extension commands and events (titles,
// URLs, console messages, scripts, dialog texts, JSON): backslash, line feed
// and carriage return travel as \\, \n and \r, so a text stays on its line.
#ifndef ONDREL_NATIVE_STANDALONE_FREETEXT_H_
#define ONDREL_NATIVE_STANDALONE_FREETEXT_H_

#include <string>

namespace ondrel {

std::string escapeFreeText(const std::string& text);
// For a free text that is not its payload's last field (a load error's
// text, a console message's source, a prompt's default text): "|" travels
// as \p as well, so the fields after it stay apart.
std::string escapeFreeTextField(const std::string& text);
// Throws std::invalid_argument on a backslash that starts none of the three.
std::string unescapeFreeText(const std::string& text);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_FREETEXT_H_

// Free texts in the payloads of the extension commands and events (titles,
// URLs, console messages, scripts, dialog texts, JSON): backslash, line feed
// and carriage return travel as \\, \n and \r, so a text stays on its line.
#ifndef ONDREL_NATIVE_STANDALONE_FREETEXT_H_
#define ONDREL_NATIVE_STANDALONE_FREETEXT_H_

#include <string>
#include <string_view>

#include "QuotedValue.h"  // quoted(), for the errors that quote a payload's value.

namespace ondrel {

std::string escapeFreeText(std::string_view text);
// The same, appended to |out|.
void appendFreeText(std::string& out, std::string_view text);
// For a free text that is not its payload's last field (a load error's
// text, a console message's source, a prompt's default text): "|" travels
// as \p as well, so the fields after it stay apart.
std::string escapeFreeTextField(std::string_view text);
// Reads either form back. Throws std::invalid_argument on a backslash that
// starts none of the four escapes.
std::string unescapeFreeText(const std::string& text);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_FREETEXT_H_

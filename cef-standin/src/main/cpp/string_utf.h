// UTF-8 encoding shared by the string functions and the page's key events.
#ifndef CEF_STANDIN_SRC_STRING_UTF_H_
#define CEF_STANDIN_SRC_STRING_UTF_H_

#include <string>

namespace standin {

// Appends |code_point| to |out| as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_STRING_UTF_H_

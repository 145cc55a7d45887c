// CEF's key events as DevTools' Input.dispatchKeyEvent wants them: the DOM
// key and code of a Windows virtual-key code, on a US layout.
#ifndef CEF_STANDIN_SRC_CHROMIUM_KEYS_H_
#define CEF_STANDIN_SRC_CHROMIUM_KEYS_H_

#include <string>

namespace standin {

struct DomKey {
  std::string key;   // "Enter", "a", "A", "ArrowLeft", ... ("" when unknown)
  std::string code;  // "Enter", "KeyA", "ArrowLeft", ... ("" when unknown)
};

// |shift| picks the shifted character of printable keys ("A", "!").
DomKey DomKeyOf(int windows_key_code, bool shift);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_KEYS_H_

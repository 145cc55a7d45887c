// CEF's key events as DevTools' Input.dispatchKeyEvent wants them: the DOM
// key of a Windows virtual-key code, the DOM code of a native (X) key code,
// on a US layout.
#ifndef CEF_STANDIN_SRC_CHROMIUM_KEYS_H_
#define CEF_STANDIN_SRC_CHROMIUM_KEYS_H_

#include <string>

namespace standin {

// "Enter", "a", "A", "ArrowLeft", ... ("" when unknown); |shift| picks the
// shifted character of printable keys ("A", "!").
std::string DomKeyOf(int windows_key_code, bool shift);

// The DOM code of an X key code (evdev + 8), as CEF on Linux reads a key
// event's native key code (ui::KeycodeConverter::NativeKeycodeToDomCode);
// "" for none.
std::string DomCodeOfNativeKey(int native_key_code);

// KeyboardEvent.location of a DOM code: 1 left, 2 right, 3 number pad, 0.
int LocationOfDomCode(const std::string& code);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_KEYS_H_

// The X key code (an evdev scan code plus 8, as Xorg numbers keys) of a
// Windows virtual-key code on a US layout: what CEF on Linux takes as a key
// event's native key code, and reads the key's DOM code from.
#ifndef ONDREL_NATIVE_SHARED_XKEYCODES_H_
#define ONDREL_NATIVE_SHARED_XKEYCODES_H_

namespace ondrel {

// 0 for a key a US keyboard does not have.
int xKeyCodeOf(int windowsKeyCode);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_XKEYCODES_H_

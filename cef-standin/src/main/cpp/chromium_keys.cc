/*
 * Turns key codes into the strings and the location number that a DOM keyboard event carries, by
 * scanning small constant tables and by arithmetic on the ranges of letters, digits and function
 * keys. A Windows key code and the shift state give the key, an X key code gives the DOM code, and
 * that DOM code in turn gives the location. The lookups keep no state between calls. A code that
 * nothing matches gives an empty string, which as a DOM code has location 0.
 */
#include "chromium_keys.h"

namespace standin {
namespace {

struct NamedKey {
  int windows_key_code;
  const char* key;
};

// These names do not depend on shift, which is why the table has no second column for it.
constexpr NamedKey kNamedKeys[] = {
    {0x08, "Backspace"},   {0x09, "Tab"},       {0x0D, "Enter"},    {0x10, "Shift"},
    {0x11, "Control"},     {0x12, "Alt"},       {0x13, "Pause"},    {0x14, "CapsLock"},
    {0x1B, "Escape"},      {0x21, "PageUp"},    {0x22, "PageDown"}, {0x23, "End"},
    {0x24, "Home"},        {0x25, "ArrowLeft"}, {0x26, "ArrowUp"},  {0x27, "ArrowRight"},
    {0x28, "ArrowDown"},   {0x2D, "Insert"},    {0x2E, "Delete"},   {0x5B, "Meta"},
    {0x5D, "ContextMenu"},
};

// Printable keys of a US layout: unshifted and shifted character.
struct PrintableKey {
  int windows_key_code;
  char plain;
  char shifted;
};

// Codes from 0xBA up are punctuation keys, whose character changes with shift. Those from 0x6A to
// 0x6F are number pad operators, which give the same character either way.
constexpr PrintableKey kPrintableKeys[] = {
    {0x20, ' ', ' '}, {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
    {0xBE, '.', '>'}, {0xBF, '/', '?'},  {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'},
    {0xDD, ']', '}'}, {0xDE, '\'', '"'}, {0x6A, '*', '*'}, {0x6B, '+', '+'}, {0x6D, '-', '-'},
    {0x6E, '.', '.'}, {0x6F, '/', '/'},
};

// Indexed by the digit itself, so the sign above 0 comes first: the code '1' with shift takes
// index 1, "!".
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// X key codes of a US keyboard and their DOM codes.
struct NativeKey {
  int native_key_code;
  const char* code;
};

// The endings matter as well as the codes: LocationOfDomCode reads the side of the keyboard from
// "Left" and "Right" and the number pad from the "Numpad" prefix.
constexpr NativeKey kNativeKeys[] = {
    {9, "Escape"},
    {10, "Digit1"},
    {11, "Digit2"},
    {12, "Digit3"},
    {13, "Digit4"},
    {14, "Digit5"},
    {15, "Digit6"},
    {16, "Digit7"},
    {17, "Digit8"},
    {18, "Digit9"},
    {19, "Digit0"},
    {20, "Minus"},
    {21, "Equal"},
    {22, "Backspace"},
    {23, "Tab"},
    {24, "KeyQ"},
    {25, "KeyW"},
    {26, "KeyE"},
    {27, "KeyR"},
    {28, "KeyT"},
    {29, "KeyY"},
    {30, "KeyU"},
    {31, "KeyI"},
    {32, "KeyO"},
    {33, "KeyP"},
    {34, "BracketLeft"},
    {35, "BracketRight"},
    {36, "Enter"},
    {37, "ControlLeft"},
    {38, "KeyA"},
    {39, "KeyS"},
    {40, "KeyD"},
    {41, "KeyF"},
    {42, "KeyG"},
    {43, "KeyH"},
    {44, "KeyJ"},
    {45, "KeyK"},
    {46, "KeyL"},
    {47, "Semicolon"},
    {48, "Quote"},
    {49, "Backquote"},
    {50, "ShiftLeft"},
    {51, "Backslash"},
    {52, "KeyZ"},
    {53, "KeyX"},
    {54, "KeyC"},
    {55, "KeyV"},
    {56, "KeyB"},
    {57, "KeyN"},
    {58, "KeyM"},
    {59, "Comma"},
    {60, "Period"},
    {61, "Slash"},
    {62, "ShiftRight"},
    {63, "NumpadMultiply"},
    {64, "AltLeft"},
    {65, "Space"},
    {66, "CapsLock"},
    {67, "F1"},
    {68, "F2"},
    {69, "F3"},
    {70, "F4"},
    {71, "F5"},
    {72, "F6"},
    {73, "F7"},
    {74, "F8"},
    {75, "F9"},
    {76, "F10"},
    {77, "NumLock"},
    {78, "ScrollLock"},
    {79, "Numpad7"},
    {80, "Numpad8"},
    {81, "Numpad9"},
    {82, "NumpadSubtract"},
    {83, "Numpad4"},
    {84, "Numpad5"},
    {85, "Numpad6"},
    {86, "NumpadAdd"},
    {87, "Numpad1"},
    {88, "Numpad2"},
    {89, "Numpad3"},
    {90, "Numpad0"},
    {91, "NumpadDecimal"},
    {95, "F11"},
    {96, "F12"},
    {104, "NumpadEnter"},
    {105, "ControlRight"},
    {106, "NumpadDivide"},
    {108, "AltRight"},
    {110, "Home"},
    {111, "ArrowUp"},
    {112, "PageUp"},
    {113, "ArrowLeft"},
    {114, "ArrowRight"},
    {115, "End"},
    {116, "ArrowDown"},
    {117, "PageDown"},
    {118, "Insert"},
    {119, "Delete"},
    {127, "Pause"},
    {133, "MetaLeft"},
    {134, "MetaRight"},
    {135, "ContextMenu"},
};

// The size test must come first: for a text shorter than the suffix the subtraction would wrap
// around, and compare throws for a position past the end.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

std::string DomCodeOfNativeKey(int native_key_code) {
  for (const NativeKey& key : kNativeKeys) {
    if (key.native_key_code == native_key_code)
      return key.code;
  }
  return {};
}

int LocationOfDomCode(const std::string& code) {
  if (code.rfind("Numpad", 0) == 0)
    return 3;
  // Arrows and brackets carry a direction in their names, not a side of the keyboard: "ShiftLeft"
  // gives 1, "ArrowLeft" falls through to 0.
  if (EndsWith(code, "Left") && code != "ArrowLeft" && code != "BracketLeft")
    return 1;
  if (EndsWith(code, "Right") && code != "ArrowRight" && code != "BracketRight")
    return 2;
  return 0;
}

std::string DomKeyOf(int code, bool shift) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.windows_key_code == code)
      return named.key;
  }
  // Windows codes of letters are the capitals' ASCII codes: 0x41 gives "A" with shift and "a"
  // without. Caps Lock plays no part here.
  if (code >= 'A' && code <= 'Z')
    return std::string(1, static_cast<char>(shift ? code : code - 'A' + 'a'));
  if (code >= '0' && code <= '9')
    return std::string(1, shift ? kShiftedDigits[code - '0'] : static_cast<char>(code));
  if (code >= 0x60 && code <= 0x69)  // The number pad's digits.
    return std::string(1, static_cast<char>('0' + code - 0x60));
  // 0x70 - 0x6F = 1 gives "F1", and 0x7B gives "F12".
  if (code >= 0x70 && code <= 0x7B)  // F1 to F12.
    return "F" + std::to_string(code - 0x6F);
  for (const PrintableKey& printable : kPrintableKeys) {
    if (printable.windows_key_code == code)
      return std::string(1, shift ? printable.shifted : printable.plain);
  }
  return {};
}

}  // namespace standin

#include "chromium_keys.h"

namespace standin {
namespace {

struct NamedKey {
  int windows_key_code;
  const char* key;
  const char* code;
};

constexpr NamedKey kNamedKeys[] = {
    {0x08, "Backspace", "Backspace"}, {0x09, "Tab", "Tab"},
    {0x0D, "Enter", "Enter"},         {0x10, "Shift", "ShiftLeft"},
    {0x11, "Control", "ControlLeft"}, {0x12, "Alt", "AltLeft"},
    {0x13, "Pause", "Pause"},         {0x14, "CapsLock", "CapsLock"},
    {0x1B, "Escape", "Escape"},       {0x21, "PageUp", "PageUp"},
    {0x22, "PageDown", "PageDown"},   {0x23, "End", "End"},
    {0x24, "Home", "Home"},           {0x25, "ArrowLeft", "ArrowLeft"},
    {0x26, "ArrowUp", "ArrowUp"},     {0x27, "ArrowRight", "ArrowRight"},
    {0x28, "ArrowDown", "ArrowDown"}, {0x2D, "Insert", "Insert"},
    {0x2E, "Delete", "Delete"},       {0x5B, "Meta", "MetaLeft"},
    {0x5D, "ContextMenu", "ContextMenu"},
};

// Printable keys of a US layout: unshifted and shifted character, DOM code.
struct PrintableKey {
  int windows_key_code;
  char plain;
  char shifted;
  const char* code;
};

constexpr PrintableKey kPrintableKeys[] = {
    {0x20, ' ', ' ', "Space"},        {0xBA, ';', ':', "Semicolon"},
    {0xBB, '=', '+', "Equal"},        {0xBC, ',', '<', "Comma"},
    {0xBD, '-', '_', "Minus"},        {0xBE, '.', '>', "Period"},
    {0xBF, '/', '?', "Slash"},        {0xC0, '`', '~', "Backquote"},
    {0xDB, '[', '{', "BracketLeft"},  {0xDC, '\\', '|', "Backslash"},
    {0xDD, ']', '}', "BracketRight"}, {0xDE, '\'', '"', "Quote"},
    {0x6A, '*', '*', "NumpadMultiply"}, {0x6B, '+', '+', "NumpadAdd"},
    {0x6D, '-', '-', "NumpadSubtract"}, {0x6E, '.', '.', "NumpadDecimal"},
    {0x6F, '/', '/', "NumpadDivide"},
};

constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

DomKey DomKeyOf(int code, bool shift) {
  for (const NamedKey& named : kNamedKeys) {
    if (named.windows_key_code == code)
      return {named.key, named.code};
  }
  if (code >= 'A' && code <= 'Z') {
    const char letter = static_cast<char>(shift ? code : code - 'A' + 'a');
    return {std::string(1, letter), std::string("Key") + static_cast<char>(code)};
  }
  if (code >= '0' && code <= '9') {
    const char digit = shift ? kShiftedDigits[code - '0'] : static_cast<char>(code);
    return {std::string(1, digit), std::string("Digit") + static_cast<char>(code)};
  }
  if (code >= 0x60 && code <= 0x69) {  // The number pad's digits.
    const char digit = static_cast<char>('0' + code - 0x60);
    return {std::string(1, digit), std::string("Numpad") + digit};
  }
  if (code >= 0x70 && code <= 0x7B)  // F1 to F12.
    return {"F" + std::to_string(code - 0x6F), "F" + std::to_string(code - 0x6F)};
  for (const PrintableKey& printable : kPrintableKeys) {
    if (printable.windows_key_code == code)
      return {std::string(1, shift ? printable.shifted : printable.plain), printable.code};
  }
  return {};
}

}  // namespace standin

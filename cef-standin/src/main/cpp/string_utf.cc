// The C string functions: UTF-8 <-> UTF-16 with U+FFFD for invalid input.
#include <cstdlib>
#include <cstring>
#include <string>

#include "string_utf.h"

#include "include/internal/cef_string_types.h"

namespace {

// SetString stores this as the string's |dtor|, so whoever clears the string later frees the
// buffer with the counterpart of the malloc that made it.
void FreeUtf8(char* str) {
  std::free(str);
}
void FreeUtf16(char16_t* str) {
  std::free(str);
}

// Both setters share this body. The old contents go first and |output| is reset, so a failed
// allocation leaves an empty string, not a stale pointer. A null |src| or zero length counts as
// success and gives a null |str|.
template <class Char, class Struct>
int SetString(const Char* src, size_t len, Struct* output, int copy, void (*dtor)(Char*)) {
  if (!output)
    return 0;
  if (output->dtor)
    output->dtor(output->str);
  *output = Struct{};
  if (!src || len == 0)
    return 1;
  // Without a copy the struct only borrows |src|: |dtor| stays null, so nothing here frees it, and
  // the caller must keep the characters alive while |output| is in use.
  if (!copy) {
    output->str = const_cast<Char*>(src);
    output->length = len;
    return 1;
  }
  // One unit more than |len| holds the terminator; |length| does not count it.
  auto* buffer = static_cast<Char*>(std::malloc((len + 1) * sizeof(Char)));
  if (!buffer)
    return 0;
  std::memcpy(buffer, src, len * sizeof(Char));
  buffer[len] = 0;
  output->str = buffer;
  output->length = len;
  output->dtor = dtor;
  return 1;
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at |i|, advancing it; invalid bytes give U+FFFD.
char32_t DecodeUtf8(const unsigned char* s, size_t len, size_t& i) {
  // The lead byte is consumed before any check, so each call advances |i| and the caller's loop
  // ends even on invalid input.
  unsigned char lead = s[i++];
  if (lead < 0x80)
    return lead;
  int extra;
  char32_t cp;
  // The smallest code point that needs this many bytes; the last check uses it to reject overlong
  // forms.
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte or a lead of 0xF8 and above: one byte is consumed for one U+FFFD.
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks the sequence is not consumed, so it is decoded on its own next: C3 41
    // gives U+FFFD and then "A".
    if (i >= len || (s[i] & 0xC0) != 0x80)
      return kReplacement;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (s[i++] & 0x3F);
  }
  // Overlong forms (C0 80 gives 0, below 0x80), values beyond Unicode and encoded surrogates
  // become a single U+FFFD for the whole sequence.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return kReplacement;
  return cp;
}

}  // namespace

namespace standin {

// Surrogates and values above 0x10FFFF are not filtered here; cef_string_utf16_to_utf8 replaces
// lone surrogates before it calls. Example: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace standin

extern "C" {

int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy) {
  return SetString(src, src_len, output, copy, FreeUtf8);
}

int cef_string_utf16_set(const char16_t* src,
                         size_t src_len,
                         cef_string_utf16_t* output,
                         int copy) {
  return SetString(src, src_len, output, copy, FreeUtf16);
}

void cef_string_utf8_clear(cef_string_utf8_t* str) {
  if (!str)
    return;
  // A null |dtor| marks borrowed or empty contents. The reset that follows makes a second clear
  // harmless.
  if (str->dtor)
    str->dtor(str->str);
  *str = cef_string_utf8_t{};
}

void cef_string_utf16_clear(cef_string_utf16_t* str) {
  if (!str)
    return;
  if (str->dtor)
    str->dtor(str->str);
  *str = cef_string_utf16_t{};
}

int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output) {
  std::u16string out;
  // Enough for any input: no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(src_len);
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  bool valid = true;
  for (size_t i = 0; i < src_len;) {
    char32_t cp = DecodeUtf8(s, src_len, i);
    valid = valid && cp != kReplacement;
    // Beyond the basic plane a pair is needed: 0x1F600 less 0x10000 is 0xF600, which splits into
    // D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  // The converted text is stored even when the input was invalid; the zero result then only tells
  // that something was replaced.
  return cef_string_utf16_set(out.data(), out.size(), output, 1) && valid;
}

int cef_string_utf16_to_utf8(const char16_t* src, size_t src_len, cef_string_utf8_t* output) {
  std::string out;
  out.reserve(src_len);
  bool valid = true;
  for (size_t i = 0; i < src_len; ++i) {
    char32_t cp = src[i];
    // A high surrogate counts only with a low one right behind it; the bounds test comes before
    // the look at |src[i + 1]|.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < src_len && src[i + 1] >= 0xDC00 &&
        src[i + 1] <= 0xDFFF) {
      // The increment inside the expression consumes the low half, so the loop does not meet it
      // again as a lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (src[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
      valid = false;
    }
    standin::AppendUtf8(out, cp);
  }
  return cef_string_utf8_set(out.data(), out.size(), output, 1) && valid;
}

}  // extern "C"

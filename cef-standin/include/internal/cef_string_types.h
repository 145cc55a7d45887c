// C string types shared by libcef and its users.
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_

#include <cstddef>

#include "include/internal/cef_export.h"

extern "C" {

// The buffer travels with the function that frees it, so whoever clears the string need not know
// its allocator. All zero is the empty string.
typedef struct _cef_string_utf8_t {
  char* str;
  size_t length;
  void (*dtor)(char* str);
} cef_string_utf8_t;

// length counts 16-bit units, not characters: U+1F600 takes two.
typedef struct _cef_string_utf16_t {
  char16_t* str;
  size_t length;
  void (*dtor)(char16_t* str);
} cef_string_utf16_t;

typedef cef_string_utf16_t cef_string_t;
// By CEF's convention the receiver of such a string must free it.
typedef cef_string_utf16_t* cef_string_userfree_t;

CEF_EXPORT int cef_string_utf8_set(const char* src, size_t src_len,
                                   cef_string_utf8_t* output, int copy);
// With copy nonzero the output gets its own buffer; with 0 it refers to src, which must then
// outlive it.
CEF_EXPORT int cef_string_utf16_set(const char16_t* src, size_t src_len,
                                    cef_string_utf16_t* output, int copy);
CEF_EXPORT void cef_string_utf8_clear(cef_string_utf8_t* str);
CEF_EXPORT void cef_string_utf16_clear(cef_string_utf16_t* str);
// Nonzero means success, which FromString turns into its bool.
CEF_EXPORT int cef_string_utf8_to_utf16(const char* src, size_t src_len,
                                        cef_string_utf16_t* output);
CEF_EXPORT int cef_string_utf16_to_utf8(const char16_t* src, size_t src_len,
                                        cef_string_utf8_t* output);

#define cef_string_set cef_string_utf16_set
#define cef_string_clear cef_string_utf16_clear
}

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_TYPES_H_

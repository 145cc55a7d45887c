// Java strings to and from CEF's and UTF-8, always through UTF-16, Java's
// own form: JNI's "UTF" functions use modified UTF-8 (NUL as two bytes,
// characters beyond the BMP as two three-byte halves), which is not UTF-8.
#ifndef ONDREL_NATIVE_JNI_JAVASTRINGS_H_
#define ONDREL_NATIVE_JNI_JAVASTRINGS_H_

#include <jni.h>

#include <string>
#include <string_view>

#include "include/internal/cef_string.h"

namespace ondrel {

// |text| as a CEF string; empty for null.
CefString cefStringOf(JNIEnv* env, jstring text);
// |text| as UTF-8; empty for null.
std::string utf8Of(JNIEnv* env, jstring text);
// UTF-8 |text| as a new local Java string.
jstring javaStringOf(JNIEnv* env, std::string_view text);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_JAVASTRINGS_H_

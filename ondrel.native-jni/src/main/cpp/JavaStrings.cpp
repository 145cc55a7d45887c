/*
 * Strings cross between Java, CEF and UTF-8 by explicit length rather than by terminator, with
 * UTF-16 as the form in the middle: utf8Of builds on cefStringOf, and javaStringOf goes the other
 * way.
 */
#include "JavaStrings.h"

namespace ondrel {

CefString cefStringOf(JNIEnv* env, jstring text) {
  CefString result;
  if (!text)
    return result;
  const jsize length = env->GetStringLength(text);
  const jchar* chars = env->GetStringChars(text, nullptr);
  if (!chars)
    return result;
  // The final 1 asks for a copy, so |result| outlives the release below.
  cef_string_utf16_set(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(length),
                       result.GetWritableStruct(), 1);
  env->ReleaseStringChars(text, chars);
  return result;
}

std::string utf8Of(JNIEnv* env, jstring text) {
  return cefStringOf(env, text).ToString();
}

jstring javaStringOf(JNIEnv* env, std::string_view text) {
  CefString utf16;
  cef_string_utf8_to_utf16(text.data(), text.size(), utf16.GetWritableStruct());
  return env->NewString(reinterpret_cast<const jchar*>(utf16.c_str()),
                        static_cast<jsize>(utf16.length()));
}

}  // namespace ondrel

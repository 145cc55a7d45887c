/*
 * Turns a pending Java exception into a C++ JavaCallFailed, whose message holds the exception's
 * toString(), or a fixed text if that fails too.
 */
#include "JavaCalls.h"

#include "JavaStrings.h"

namespace ondrel {
namespace {

// The exception's toString(), or its class name when even that fails.
std::string describe(JNIEnv* env, jthrowable exception) {
  LocalRef<jclass> throwable(env, env->FindClass("java/lang/Throwable"));
  jmethodID toString =
      throwable ? env->GetMethodID(throwable.get(), "toString", "()Ljava/lang/String;") : nullptr;
  if (!toString) {
    // A failed lookup leaves its own exception pending.
    env->ExceptionClear();
    return "a Java exception";
  }
  LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(exception, toString)));
  if (env->ExceptionCheck() || !text) {
    env->ExceptionClear();
    return "a Java exception";
  }
  return utf8Of(env, text.get());
}

}  // namespace

void throwIfJavaFailed(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck())
    return;
  LocalRef<jthrowable> exception(env, env->ExceptionOccurred());
  // Cleared before describe runs, because its lookups and calls are not allowed while an exception
  // is pending; the local reference keeps the object.
  env->ExceptionClear();
  throw JavaCallFailed(std::string(what) + " threw " + describe(env, exception.get()));
}

}  // namespace ondrel

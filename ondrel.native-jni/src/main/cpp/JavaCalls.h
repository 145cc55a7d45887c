// Calling into Java safely: local references that go with their scope, and
// a pending exception turned into a C++ error after it has been cleared, so
// no further JNI call is made with one pending.
#ifndef ONDREL_NATIVE_JNI_JAVACALLS_H_
#define ONDREL_NATIVE_JNI_JAVACALLS_H_

#include <jni.h>

#include <stdexcept>
#include <string>

namespace ondrel {

template <class T>
class LocalRef {
 public:
  LocalRef(JNIEnv* env, T ref) : env(env), ref(ref) {}
  LocalRef(LocalRef&& other) noexcept : env(other.env), ref(other.ref) { other.ref = nullptr; }
  LocalRef(const LocalRef&) = delete;
  LocalRef& operator=(const LocalRef&) = delete;
  ~LocalRef() {
    if (ref)
      env->DeleteLocalRef(ref);
  }

  T get() const { return ref; }
  explicit operator bool() const { return ref != nullptr; }

 private:
  JNIEnv* env;
  T ref;
};

// Thrown for a Java call that failed; its message says which and why.
class JavaCallFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Clears a pending exception and throws JavaCallFailed naming |what| and the
// exception (its toString()).
void throwIfJavaFailed(JNIEnv* env, const char* what);

// Throws JavaCallFailed("|what| is null") for a null |value|.
template <class T>
T requireNonNull(T value, const char* what) {
  if (!value)
    throw JavaCallFailed(std::string(what) + " is null");
  return value;
}

// Calls the object method |method| (named |name| in errors) of |target|;
// a pending exception becomes JavaCallFailed. The answer may be null.
template <class... Args>
LocalRef<jobject> callForObject(JNIEnv* env,
                                jobject target,
                                jmethodID method,
                                const char* name,
                                Args... args) {
  LocalRef<jobject> answer(env,
                           env->CallObjectMethod(target, requireNonNull(method, name), args...));
  throwIfJavaFailed(env, name);
  return answer;
}

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_JAVACALLS_H_

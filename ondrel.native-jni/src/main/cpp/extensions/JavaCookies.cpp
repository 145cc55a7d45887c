// The natives of tiberwick.cef.jni.JNICookies: the runtime's cookie store,
// each answer handed to its Java Answer once, on whichever thread CEF tells
// it (its UI thread), attached to the VM there.
#include <jni.h>

#include <exception>
#include <memory>
#include <string>

#include "Cookies.h"
#include "JNIHelper.h"
#include "JavaCalls.h"
#include "JavaMembers.h"
#include "JavaStrings.h"
#include "include/base/cef_logging.h"

namespace ondrel {
namespace {

// A global reference to the Java Answer, let go once told.
class AnswerRef {
 public:
  // A JNI argument is a local reference that dies when the native returns, while the cookie answer
  // may come later and on another thread, so a global reference is taken here.
  AnswerRef(JNIEnv* env, jobject answer) : answer_(env->NewGlobalRef(answer)) {}
  // A copy would hold the same global reference and delete it a second time.
  AnswerRef(const AnswerRef&) = delete;
  AnswerRef& operator=(const AnswerRef&) = delete;
  // Runs on whichever thread drops the last owner, hence the environment is fetched here and not
  // kept from the constructor. Destructors are noexcept, so an escaping exception would end the
  // process.
  ~AnswerRef() {
    try {
      JNIHelper::GetJNIEnv(true)->DeleteGlobalRef(answer_);
    } catch (const std::exception& e) {
      LOG(ERROR) << "releasing a cookie answer failed: " << e.what();
    }
  }

  void tell(bool ok, const std::string& value) {
    try {
      JNIEnv* env = JNIHelper::GetJNIEnv(true);
      // Looked up during the first tell and shared by later ones, for every AnswerRef. The id
      // therefore belongs to the first answer's class, which is why that class has to be final, as
      // the JVM tests check.
      static const jmethodID method = [env, this] {
        LocalRef<jclass> clazz(env, env->GetObjectClass(answer_));
        return methodOf(env, clazz.get(), java::kOnCookieResult);
      }();
      // On a natively attached thread local references last until it detaches, so the wrapper
      // releases the string with this scope.
      LocalRef<jstring> text(env, javaStringOf(env, value));
      env->CallVoidMethod(answer_, requireNonNull(method, "onCookieResult"),
                          static_cast<jboolean>(ok), text.get());
      // Checked right after the call, since hardly any JNI function may run while a Java exception
      // is pending.
      throwIfJavaFailed(env, "onCookieResult");
    } catch (const std::exception& e) {
      LOG(ERROR) << "a cookie answer failed: " << e.what();
    }
  }

 private:
  jobject answer_;
};

// |answer| told of the outcome; nothing is asked for a null one.
cookies::Done tellJava(JNIEnv* env, jobject answer) {
  // AnswerRef cannot be copied, but the callback may be. Copies of the closure share this one
  // reference, and it is released when the last copy goes.
  auto ref = std::make_shared<AnswerRef>(env, answer);
  return [ref](bool ok, const std::string& value) { ref->tell(ok, value); };
}

}  // namespace
}  // namespace ondrel

extern "C" {

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICookies_visit(JNIEnv* env,
                                                               jclass,
                                                               jstring url,
                                                               jobject answer) {
  if (answer)
    ondrel::cookies::visit(ondrel::utf8Of(env, url), ondrel::tellJava(env, answer));
}

// As with the other natives here, a null answer skips the operation itself, not just the reply: a
// caller indifferent to the outcome must still pass an Answer to have the cookie set.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICookies_set(JNIEnv* env,
                                                             jclass,
                                                             jstring url,
                                                             jstring cookieJson,
                                                             jobject answer) {
  if (answer)
    ondrel::cookies::set(ondrel::utf8Of(env, url), ondrel::utf8Of(env, cookieJson),
                         ondrel::tellJava(env, answer));
}

// The exported name follows the Java method; the C++ side says remove because delete is a keyword.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICookies_delete(JNIEnv* env,
                                                                jclass,
                                                                jstring url,
                                                                jstring name,
                                                                jobject answer) {
  if (answer)
    ondrel::cookies::remove(ondrel::utf8Of(env, url), ondrel::utf8Of(env, name),
                            ondrel::tellJava(env, answer));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICookies_flush(JNIEnv* env,
                                                               jclass,
                                                               jobject answer) {
  if (answer)
    ondrel::cookies::flush(ondrel::tellJava(env, answer));
}

}  // extern "C"

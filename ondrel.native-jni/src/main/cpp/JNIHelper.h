// Gives every thread of the library a JNI environment, attaching threads the
// VM does not know (CEF's) as daemon threads, and resolves classes, methods
// and fields, logging every failure.
#ifndef ONDREL_NATIVE_JNI_JNIHELPER_H_
#define ONDREL_NATIVE_JNI_JNIHELPER_H_

#include <jni.h>

#include <atomic>

class JNIHelper {
 public:
  JNIHelper() = delete;

  // The process's VM: set once by JNI_OnLoad, before any native or callback
  // can run, and never reset.
  static std::atomic<JavaVM*> jvm;

  static void Initialize(JavaVM* vm);
  static bool IsThreadAttached();
  // Throws std::runtime_error("Could not attach thread to jvm!") when the VM
  // refuses.
  static void AttachThread();
  static void ReleaseThread();
  static JNIEnv* GetJNIEnv(bool autoAttach);

  // Return what the VM returned, null included, and leave its exception
  // pending; a failure is logged at ERROR.
  static jclass ResolveClass(JNIEnv* env, const char* name);
  static jmethodID ResolveMethod(JNIEnv* env,
                                 jclass clazz,
                                 const char* name,
                                 const char* descriptor);
  static jfieldID ResolveField(JNIEnv* env, jclass clazz, const char* name, const char* descriptor);
};

#endif  // ONDREL_NATIVE_JNI_JNIHELPER_H_

/*
 * Stores the process's one VM pointer and caches in each thread the environment the VM gave it.
 * GetJNIEnv is the usual way in: it checks the cache, asks the VM, and attaches the thread if the
 * VM does not know it. Initialize must come first, since the functions that need the VM abort
 * without it. The Resolve functions use only the environment they are given.
 */
#include "JNIHelper.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "include/base/cef_logging.h"

namespace {

constexpr jint kJniVersion = 0x10006;  // JNI 1.6

// This thread's environment, once it has asked or been attached.
thread_local JNIEnv* jniEnv = nullptr;

// Without a VM there is no Java to throw to, so the process ends here.
JavaVM* requireVm() {
  JavaVM* vm = JNIHelper::jvm.load();
  if (!vm) {
    LOG(ERROR) << "JNIHelper not initialized";
    std::abort();
  }
  return vm;
}

// std::thread::id has no conversion to a string, only a stream operator.
std::string threadId() {
  std::ostringstream id;
  id << std::this_thread::get_id();
  return id.str();
}

}  // namespace

std::atomic<JavaVM*> JNIHelper::jvm{nullptr};

void JNIHelper::Initialize(JavaVM* vm) {
  VLOG(1) << "jvm = " << vm;
  JavaVM* expected = nullptr;
  // Stores the VM only while the pointer is still null. A second call changes nothing and logs the
  // warning, even for the same VM.
  if (!jvm.compare_exchange_strong(expected, vm))
    LOG(WARNING) << "JNIHelper already initialized";
}

bool JNIHelper::IsThreadAttached() {
  JavaVM* vm = requireVm();
  if (jniEnv)
    return true;
  // Fills the cache as a side effect; for a detached thread GetEnv sets it to null.
  const jint status = vm->GetEnv(reinterpret_cast<void**>(&jniEnv), kJniVersion);
  VLOG(1) << "stat " << status;
  return status != JNI_EDETACHED;
}

void JNIHelper::AttachThread() {
  JavaVM* vm = requireVm();
  if (jniEnv)
    return;
  // If the thread was attached elsewhere, this call has just cached its environment and nothing is
  // left to do.
  if (vm->GetEnv(reinterpret_cast<void**>(&jniEnv), kJniVersion) != JNI_EDETACHED)
    return;

  // The args point into this string, so it must outlive the attach call.
  std::string name = "C++ Thread id: " + threadId();
  JavaVMAttachArgs args{kJniVersion, name.data(), nullptr};
  // A daemon thread does not keep the VM from exiting.
  if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&jniEnv), &args) != 0) {
    jniEnv = nullptr;
    throw std::runtime_error("Could not attach thread to jvm!");
  }
  LOG(INFO) << "Thread '" << name << "' sucessfully attached to JVM.";
}

void JNIHelper::ReleaseThread() {
  JavaVM* vm = requireVm();
  // The cache is cleared only after a real detach, since the environment dies with it.
  if (vm->DetachCurrentThread() == 0)
    jniEnv = nullptr;
}

// Without autoAttach this returns just the cached value: null on a thread that has not asked
// before, even if it is attached.
JNIEnv* JNIHelper::GetJNIEnv(bool autoAttach) {
  requireVm();
  if (autoAttach && !IsThreadAttached()) {
    LOG(INFO) << "Thread " << threadId() << " was automatically attached to JVM!";
    AttachThread();
  }
  return jniEnv;
}

jclass JNIHelper::ResolveClass(JNIEnv* env, const char* name) {
  jclass clazz = env->FindClass(name);
  if (!clazz)
    LOG(ERROR) << "Failed to resolve class " << name;
  return clazz;
}

jmethodID JNIHelper::ResolveMethod(JNIEnv* env,
                                   jclass clazz,
                                   const char* name,
                                   const char* descriptor) {
  jmethodID method = env->GetMethodID(clazz, name, descriptor);
  if (!method)
    LOG(ERROR) << "Failed to resolve Method " << name << " ( " << descriptor << ")";
  return method;
}

jfieldID JNIHelper::ResolveField(JNIEnv* env,
                                 jclass clazz,
                                 const char* name,
                                 const char* descriptor) {
  jfieldID field = env->GetFieldID(clazz, name, descriptor);
  if (!field)
    LOG(ERROR) << "Failed to resolve Field " << name << " ( " << descriptor << " )";
  return field;
}

// Placeholder until the JNI natives land.
#include <jni.h>

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM*, void*) {
  return JNI_VERSION_1_6;
}

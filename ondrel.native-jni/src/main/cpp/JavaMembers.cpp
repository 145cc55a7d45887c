/*
 * Looks members up through JNIHelper, then clears the failed lookup's exception so that the caller
 * can go on making JNI calls with a null ID.
 */
#include "JavaMembers.h"

#include "JNIHelper.h"

namespace ondrel {

jmethodID methodOf(JNIEnv* env, jclass clazz, const JavaMember& member) {
  jmethodID method = JNIHelper::ResolveMethod(env, clazz, member.name, member.descriptor);
  env->ExceptionClear();
  return method;
}

jfieldID fieldOf(JNIEnv* env, jclass clazz, const JavaMember& member) {
  jfieldID field = JNIHelper::ResolveField(env, clazz, member.name, member.descriptor);
  env->ExceptionClear();
  return field;
}

}  // namespace ondrel

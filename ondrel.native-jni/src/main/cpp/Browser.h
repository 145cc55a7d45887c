// The browser handle of the JNI natives: a Java long holding the address of
// a BrowserClient and owning one reference to it.
#ifndef ONDREL_NATIVE_JNI_BROWSER_H_
#define ONDREL_NATIVE_JNI_BROWSER_H_

#include <jni.h>

#include "BrowserClient.h"

namespace ondrel {

// The client named by |browser|'s nativeBrowserHandle, or null for 0. Takes
// no reference: valid for the native call only.
BrowserClient* getBrowserClientFromHandle(JNIEnv* env, jobject browser);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_BROWSER_H_

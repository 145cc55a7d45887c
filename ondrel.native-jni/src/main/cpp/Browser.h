// The browser handle of the JNI natives: a Java long holding the address of
// a browser client and owning one reference to it. Every client the library
// makes is the extensions' (extensions/BrowserExtensions.h), so that the
// natives of both Java classes reach the same browser.
#ifndef ONDREL_NATIVE_JNI_BROWSER_H_
#define ONDREL_NATIVE_JNI_BROWSER_H_

#include <jni.h>

#include "BrowserClient.h"

namespace ondrel {

// The client named by |browser|'s nativeBrowserHandle, or null for 0. Takes
// no reference: valid for the native call only.
BrowserClient* getBrowserClientFromHandle(JNIEnv* env, jobject browser);

// createBrowser's work: |client| asked of CEF for |url|, and its handle.
// When CEF refuses the browser, 0 if |zeroWhenRefused|; else the handle
// all the same, of a client that never gets a browser.
jlong createBrowserHandle(JNIEnv* env,
                          jstring url,
                          CefRefPtr<BrowserClient> client,
                          bool zeroWhenRefused = false);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_BROWSER_H_

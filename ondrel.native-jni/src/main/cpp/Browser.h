// The browser handle of the JNI natives: a Java long holding the address of
// a BrowserClient and owning one reference to it.
#ifndef ONDREL_NATIVE_JNI_BROWSER_H_
#define ONDREL_NATIVE_JNI_BROWSER_H_

#include <jni.h>

#include <memory>

#include "BrowserClient.h"
#include "BrowserEvents.h"

namespace ondrel {

// The client named by |browser|'s nativeBrowserHandle, or null for 0. Takes
// no reference: valid for the native call only.
BrowserClient* getBrowserClientFromHandle(JNIEnv* env, jobject browser);

// createBrowser's work: a client with a render handler for |renderCallback|
// (which must not be null) asked of CEF, and its handle. |events|, when
// given, hears the page from the start, and |composePopups| draws popups
// into the view's frame.
jlong createBrowserHandle(JNIEnv* env, jstring url, jobject renderCallback,
                          std::shared_ptr<BrowserEvents> events, bool composePopups);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_BROWSER_H_

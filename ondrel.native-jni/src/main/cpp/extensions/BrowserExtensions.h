// The JNI library's browsers beyond the core: the client that every handle
// holds, its render handler wrapped to compose popups, and the way from a
// handle to them. A new native of JNIBrowserExtensions joins
// BrowserExtensions.cpp; a new event, JavaEvents.
#ifndef ONDREL_NATIVE_JNI_EXTENSIONS_BROWSEREXTENSIONS_H_
#define ONDREL_NATIVE_JNI_EXTENSIONS_BROWSEREXTENSIONS_H_

#include <jni.h>

#include "ExtendedBrowserClient.h"
#include "RenderHandler.h"

namespace ondrel {

// A client whose browser paints through |view|, composing popups when asked.
CefRefPtr<ExtendedBrowserClient> newBrowserClient(CefRefPtr<RenderHandler> view);

// The client named by |browser|'s handle, or null for 0. Valid for the
// native call only.
ExtendedBrowserClient* extendedClientFromHandle(JNIEnv* env, jobject browser);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_EXTENSIONS_BROWSEREXTENSIONS_H_

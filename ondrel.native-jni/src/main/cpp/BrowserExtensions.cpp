// The native methods of tiberwick.cef.jni.JNIBrowserExtensions: what a
// browser does beyond the core's natives, on the browser named by a
// JNIBrowser's handle. Like the core's, each runs on the calling Java
// thread, does nothing for a zero handle, and only hands work to CEF.
#include <jni.h>

#include <memory>
#include <string>

#include "Browser.h"
#include "JavaEvents.h"
#include "JavaStrings.h"
#include "RenderHandler.h"
#include "include/base/cef_logging.h"

namespace ondrel {
namespace {

// Only the value 1 is true, as in Browser.cpp. Both copies sit in unnamed namespaces, so they do
// not clash when linked.
bool isTrue(jboolean flag) {
  return flag == JNI_TRUE;
}

}  // namespace
}  // namespace ondrel

using ondrel::BrowserClient;
using ondrel::getBrowserClientFromHandle;

extern "C" {

// Refuses a null callback with 0, the handle value that the other natives treat as no browser. The
// listener, unlike the callback, may be null.
JNIEXPORT jlong JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_createBrowser(
    JNIEnv* env, jclass, jstring url, jobject renderCallback, jobject listener, jint groups) {
  if (!renderCallback) {
    LOG(ERROR) << "createBrowser: the render callback object is null; no browser created";
    return 0;
  }
  // The conditional has the type of its shared_ptr branch, so a null listener gives an empty
  // pointer and no JavaEvents is made.
  auto events = listener ? std::make_shared<ondrel::JavaEvents>(env, listener, groups) : nullptr;
  return ondrel::createBrowserHandle(env, url, renderCallback, std::move(events),
                                     listener && (groups & ondrel::kPopupComposition));
}

// These natives are static in Java: the second parameter is the class, and the browser comes as an
// argument of its own. In Browser.cpp the browser is the object the method was called on. The
// handle is read from the same field either way.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_sendMouseClickEvent(
    JNIEnv* env, jclass, jobject browser, jint x, jint y, jint button, jboolean mouseUp,
    jint clickCount, jint modifiers) {
  // Checked before the cast, so that no number outside the enum reaches CEF. The buttons run from
  // MBT_LEFT, 0, to MBT_RIGHT, 2: a 3 or a -1 is logged and dropped, and Java gets no exception.
  if (button < MBT_LEFT || button > MBT_RIGHT) {
    LOG(ERROR) << "sendMouseClickEvent: no mouse button " << button;
    return;
  }
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->sendMouseClickEvent(x, y, static_cast<cef_mouse_button_type_t>(button),
                                ondrel::isTrue(mouseUp), clickCount,
                                static_cast<uint32_t>(modifiers));
}

// Java has no unsigned int, so the modifier bits come as a jint. The cast keeps all 32 of them: -1
// becomes 0xFFFFFFFF.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_sendMouseMoveEvent(
    JNIEnv* env, jclass, jobject browser, jint x, jint y, jboolean mouseLeave, jint modifiers) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->sendMouseMoveEvent(x, y, ondrel::isTrue(mouseLeave), static_cast<uint32_t>(modifiers));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_sendMouseWheelEvent(
    JNIEnv* env, jclass, jobject browser, jint x, jint y, jint deltaX, jint deltaY,
    jint modifiers) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->sendMouseWheelEvent(x, y, deltaX, deltaY, static_cast<uint32_t>(modifiers));
}

// Sends one event for each call; a key press that types a character takes several calls, such as
// raw key down, character and key up.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_sendKeyEvent(
    JNIEnv* env, jclass, jobject browser, jint type, jint modifiers, jint windowsKeyCode,
    jchar character) {
  // Only these three types pass. CEF's enum also has KEYEVENT_KEYDOWN, which is refused here like
  // any unknown number, so Java must send the raw form for a key going down.
  if (type != KEYEVENT_RAWKEYDOWN && type != KEYEVENT_KEYUP && type != KEYEVENT_CHAR) {
    LOG(ERROR) << "sendKeyEvent: no key event type " << type;
    return;
  }
  // A jchar is one UTF-16 unit and fits char16_t exactly. A character beyond U+FFFF, such as an
  // emoji, is two units and does not fit in one call; commitText takes a whole string.
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->sendKeyEvent(static_cast<cef_key_event_type_t>(type), static_cast<uint32_t>(modifiers),
                         windowsKeyCode, static_cast<char16_t>(character));
}

// The text is converted before the handle is read, as in loadURL, so the conversion also takes
// place for a zero handle and its result is then dropped.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_commitText(
    JNIEnv* env, jclass, jobject browser, jstring text) {
  const CefString cefText = ondrel::cefStringOf(env, text);
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->commitText(cefText);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_setFocus(
    JNIEnv* env, jclass, jobject browser, jboolean focus) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->setFocus(ondrel::isTrue(focus));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_goBack(JNIEnv* env, jclass,
                                                                         jobject browser) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->goBack();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_goForward(JNIEnv* env, jclass,
                                                                            jobject browser) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->goForward();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_stopLoad(JNIEnv* env, jclass,
                                                                           jobject browser) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->stopLoad();
}

// Returns nothing to Java, not even whether the script ran. The evaluate native takes an ID along
// with its code.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_executeJavaScript(
    JNIEnv* env, jclass, jobject browser, jstring script) {
  const CefString code = ondrel::cefStringOf(env, script);
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->executeJavaScript(code);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_invalidate(JNIEnv* env,
                                                                             jclass,
                                                                             jobject browser) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->invalidate();
}

// The number goes to the client as it came; no range is checked at this level.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_setFrameRate(
    JNIEnv* env, jclass, jobject browser, jint framesPerSecond) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->setFrameRate(framesPerSecond);
}

// The level is passed on as a double, unrounded and unchecked. CEF's zoom levels are steps and not
// percentages, with 0.0 as the default size.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_setZoomLevel(
    JNIEnv* env, jclass, jobject browser, jdouble zoomLevel) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->setZoomLevel(zoomLevel);
}

// Replaces the listener and the popup setting together, so that both follow the latest call. A
// null listener removes the old one and turns popup composition off, whatever the groups say.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_subscribe(
    JNIEnv* env, jclass, jobject browser, jobject listener, jint groups) {
  BrowserClient* client = getBrowserClientFromHandle(env, browser);
  if (!client)
    return;
  // JavaEvents is built on this thread, where the env and the listener's local reference are
  // valid; both are tied to this native call.
  client->setEventListener(listener ? std::make_shared<ondrel::JavaEvents>(env, listener, groups)
                                    : nullptr);
  // The CefRefPtr holds the handler for the length of the block, so the raw pointer from get()
  // stays valid during the call.
  if (CefRefPtr<CefRenderHandler> handler = client->GetRenderHandler()) {
    // The JNI library hands every client a render handler of its own kind.
    static_cast<ondrel::RenderHandler*>(handler.get())
        ->composePopups(listener && (groups & ondrel::kPopupComposition));
  }
}

// Both strings become UTF-8 std::string copies that do not depend on the Java objects, and they
// are made before the handle is read.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_evaluate(
    JNIEnv* env, jclass, jobject browser, jstring evalId, jstring expression) {
  const std::string id = ondrel::cefStringOf(env, evalId).ToString();
  const std::string code = ondrel::cefStringOf(env, expression).ToString();
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->evaluate(id, code);
}

// Only passes the answer on: the number must be that of the dialog being answered, and nothing
// here checks it. The input is converted and handed over even when accept is false.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_replyToDialog(
    JNIEnv* env, jclass, jobject browser, jint dialogId, jboolean accept, jstring userInput) {
  const CefString input = ondrel::cefStringOf(env, userInput);
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->replyToDialog(dialogId, ondrel::isTrue(accept), input);
}

}  // extern "C"

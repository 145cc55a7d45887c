// The native methods of tiberwick.cef.jni.JNICef and JNIBrowser. Each runs
// wholly on the calling Java thread; the thread that initialises CEF is its
// UI thread and must also run the loop and shut down.
#include "Browser.h"

#include <exception>
#include <string>
#include <string_view>

#include "BrowserExtensions.h"
#include "CefUtil.h"
#include "Cookies.h"
#include "JNIHelper.h"
#include "JavaMembers.h"
#include "JavaStrings.h"
#include "RenderHandler.h"
#include "RuntimeStart.h"
#include "include/base/cef_logging.h"
#include "include/cef_browser.h"

namespace ondrel {
namespace {

// JNI_OnLoad answers with this number; a VM that does not support the version it names refuses to
// load the library.
constexpr jint kJniVersion = 0x10006;

// Only the exact value JNI_TRUE, which is 1, counts as true; a jboolean of 2 would come out false.
bool isTrue(jboolean flag) {
  return flag == JNI_TRUE;
}

// Built from UTF-8 through UTF-16: ThrowNew would take modified UTF-8.
void throwIllegalState(JNIEnv* env, std::string_view message) {
  jclass type = env->FindClass("java/lang/IllegalStateException");
  if (!type)
    return;  // Its NoClassDefFoundError is pending instead.
  jmethodID constructor = env->GetMethodID(type, "<init>", "(Ljava/lang/String;)V");
  jstring text = javaStringOf(env, message);
  if (constructor && text) {
    // NewObject returns null when it fails, with its own exception pending, and then there is
    // nothing to throw. After Throw the exception is only pending: the native must still return
    // before Java sees it.
    if (auto error = static_cast<jthrowable>(env->NewObject(type, constructor, text)))
      env->Throw(error);
  }
}

}  // namespace

BrowserClient* getBrowserClientFromHandle(JNIEnv* env, jobject browser) {
  // The lambda runs once, for the first browser passed in, and its result serves every later call
  // on any thread. A failed lookup is kept too: the field stays null and each native then treats
  // its browser as having no client.
  static const jfieldID handleFieldId = [env, browser] {
    jclass clazz = env->GetObjectClass(browser);
    jfieldID field = fieldOf(env, clazz, java::kBrowserHandle);
    env->DeleteLocalRef(clazz);
    return field;
  }();
  if (!handleFieldId)
    return nullptr;
  // A field of 0 becomes a null pointer, which the natives below test for before they touch the
  // client.
  return reinterpret_cast<BrowserClient*>(env->GetLongField(browser, handleFieldId));
}

// The |client| parameter holds a reference of its own while this runs. On the refused path that is
// the only one added here, so it goes with the parameter; on the other path a second reference
// outlives the call inside the returned handle.
jlong createBrowserHandle(JNIEnv* env,
                          jstring url,
                          CefRefPtr<BrowserClient> client,
                          bool zeroWhenRefused) {
  const CefString cefUrl = cefStringOf(env, url);
  CefWindowInfo windowInfo;
  // The 0 is the parent window: the browser is given none and draws through the render handler.
  windowInfo.SetAsWindowless(0);
  CefBrowserSettings settings;
  // Asynchronous: isReady tells Java when the browser exists. Without CEF
  // none ever does, and CEF is not asked: it would take that for a fault.
  const bool asked =
      CefUtil::isRunning() &&
      CefBrowserHost::CreateBrowser(windowInfo, client, cefUrl, settings, nullptr, nullptr);
  // With |zeroWhenRefused| left at false, as createBrowser leaves it, a refusal falls through and
  // Java still gets a handle that is not 0.
  if (!asked && zeroWhenRefused) {
    return 0;
  }

  // The handle's own reference, given back by closeBrowser.
  client->AddRef();
  // The address is taken after AddRef, so the handle can outlive |client|. Java must keep the
  // number unchanged, since getBrowserClientFromHandle casts it straight back to a pointer.
  return reinterpret_cast<jlong>(client.get());
}

}  // namespace ondrel

using ondrel::BrowserClient;
using ondrel::getBrowserClientFromHandle;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  // JNIHelper needs the VM before CEF's threads can ask it for an environment, and the VM calls
  // JNI_OnLoad before any native of the library.
  JNIHelper::Initialize(vm);
  return ondrel::kJniVersion;
}

JNIEXPORT jboolean JNICALL Java_tiberwick_cef_jni_JNICef_initializeNative(JNIEnv* env,
                                                                          jclass,
                                                                          jstring extractionDir) {
  if (!extractionDir)
    return JNI_FALSE;
  // A C++ exception must not unwind into the VM's frames, so it is caught here and becomes a Java
  // one.
  try {
    return ondrel::startCefAsAsked(ondrel::utf8Of(env, extractionDir),
                                   ondrel::Embedding::kInsideJvm)
               ? JNI_TRUE
               : JNI_FALSE;
  } catch (const std::exception& e) {
    ondrel::throwIllegalState(env, e.what());
    // Java does not see this value: the pending IllegalStateException is thrown as soon as the
    // native returns.
    return JNI_FALSE;
  }
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICef_runMessageLoop(JNIEnv*, jclass) {
  ondrel::CefUtil::runMessageLoop();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICef_doMessageLoopWork(JNIEnv*, jclass) {
  ondrel::CefUtil::doMessageLoopWork();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICef_shutdownNative(JNIEnv*, jclass) {
  // Cookie answers are stopped before CEF goes down, not after; keep the two calls in this order.
  ondrel::cookies::stopAnswering();
  ondrel::CefUtil::shutdown();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNICef_quitMessageLoop(JNIEnv*, jclass) {
  ondrel::CefUtil::quitMessageLoop();
}

JNIEXPORT jlong JNICALL Java_tiberwick_cef_jni_JNIBrowser_createBrowser(JNIEnv* env,
                                                                        jclass,
                                                                        jstring url,
                                                                        jobject renderCallback) {
  // Its class is looked up at the first callback: a null would crash the VM.
  if (!renderCallback) {
    LOG(ERROR) << "createBrowser: the render callback object is null; no browser created";
    return 0;
  }
  // |renderCallback| is a local reference that ends with this native, so RenderHandler takes a
  // global one in its constructor. A CEF refusal is not reported from here: the caller learns from
  // isReady whether a browser came to exist.
  return ondrel::createBrowserHandle(
      env, url, ondrel::newBrowserClient(new ondrel::RenderHandler(env, renderCallback)));
}

// Gives back the one reference the handle owns, so it may run once for each handle. After it, the
// number in the Java field no longer keeps the client alive and must not be passed to the other
// natives.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowser_closeBrowser(JNIEnv* env,
                                                                      jobject browser) {
  BrowserClient* client = getBrowserClientFromHandle(env, browser);
  if (!client)
    return;
  LOG(INFO) << "closing Browser";
  client->closeBrowser();
  // Last, because this may be the final reference and destroy the client; closeBrowser above still
  // needs it.
  client->Release();
}

JNIEXPORT jboolean JNICALL Java_tiberwick_cef_jni_JNIBrowser_isReady(JNIEnv* env, jobject browser) {
  BrowserClient* client = getBrowserClientFromHandle(env, browser);
  // False both for a handle of 0 and for a client whose browser is not available, so Java can poll
  // this without telling the two apart.
  return client && client->isBrowserAvailable() ? JNI_TRUE : JNI_FALSE;
}

// Like the natives below, does nothing for a browser whose handle is 0: Java gets neither an
// exception nor a log line from here.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowser_wasResized(JNIEnv* env, jobject browser) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->wasResized();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowser_sendMouseMoveEvent(JNIEnv* env,
                                                                            jobject browser,
                                                                            jint x,
                                                                            jint y,
                                                                            jboolean mouseLeave) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->sendMouseMoveEvent(x, y, ondrel::isTrue(mouseLeave));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowser_sendMouseWheelEvent(JNIEnv* env,
                                                                             jobject browser,
                                                                             jint x,
                                                                             jint y,
                                                                             jint deltaX,
                                                                             jint deltaY) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->sendMouseWheelEvent(x, y, deltaX, deltaY);
}

// One call reports one half of a click: a press has |mouseUp| false, its release has it true, so a
// full click takes two calls.
JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowser_sendMouseClickEvent(JNIEnv* env,
                                                                             jobject browser,
                                                                             jint x,
                                                                             jint y,
                                                                             jboolean mouseUp,
                                                                             jint clickCount) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->sendMouseClickEvent(x, y, ondrel::isTrue(mouseUp), clickCount);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowser_reload(JNIEnv* env,
                                                                jobject browser,
                                                                jboolean ignoreCache) {
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->reload(ondrel::isTrue(ignoreCache));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowser_loadURL(JNIEnv* env,
                                                                 jobject browser,
                                                                 jstring url) {
  // Converted and released before the handle is read.
  const CefString cefUrl = ondrel::cefStringOf(env, url);
  if (BrowserClient* client = getBrowserClientFromHandle(env, browser))
    client->loadURL(cefUrl);
}

}  // extern "C"

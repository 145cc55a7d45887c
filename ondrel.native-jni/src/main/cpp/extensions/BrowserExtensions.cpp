// The native methods of tiberwick.cef.jni.JNIBrowserExtensions: what a
// browser does beyond the core's natives, on the browser named by a
// JNIBrowser's handle. Like the core's, each runs on the calling Java
// thread, does nothing for a zero handle, and only hands work to CEF.
#include <jni.h>

#include <memory>
#include <string>
#include <vector>

#include "BrowserExtensions.h"

#include "Browser.h"
#include "JavaEvents.h"
#include "JavaStrings.h"
#include "PdfSettings.h"
#include "PopupCompositingRenderHandler.h"
#include "SubscribedEvents.h"
#include "include/base/cef_logging.h"

namespace ondrel {
namespace {

// A jboolean is a whole byte; only the value 1 counts as true, and anything else is false.
bool isTrue(jboolean flag) {
  return flag == JNI_TRUE;
}

// The wrapper newBrowserClient gave |client|.
PopupCompositingRenderHandler& popupsOf(ExtendedBrowserClient& client) {
  // The cast is unchecked and relies on newBrowserClient having built the client. The result stays
  // usable after the temporary pointer is gone because the client holds the handler itself.
  return static_cast<PopupCompositingRenderHandler&>(*client.GetRenderHandler());
}

// The events |listener| subscribed to, null for none; popups composed with
// the popup group.
void subscribe(JNIEnv* env, ExtendedBrowserClient& client, jobject listener, jint groups) {
  const auto subscribed =
      std::make_shared<EventGroups>(listener ? static_cast<unsigned>(groups) : 0);
  client.setEventListener(listener ? std::make_shared<SubscribedEvents>(
                                         std::make_shared<JavaEvents>(env, listener), subscribed)
                                   : nullptr);
  client.closeUnwanted();
  popupsOf(client).compose(subscribed->has(EventGroup::kPopup));
}

}  // namespace

// Builds the chain from the inside out: |view| talks to Java, the compositor wraps it, and the
// client holds the compositor. popupsOf and extendedClientFromHandle cast to exactly these two
// types without a check, so a client put together in another way must not reach them.
CefRefPtr<ExtendedBrowserClient> newBrowserClient(CefRefPtr<RenderHandler> view) {
  return new ExtendedBrowserClient(new PopupCompositingRenderHandler(view));
}

// A null pointer stays null through the cast, which is why the natives below test the result
// before using it.
ExtendedBrowserClient* extendedClientFromHandle(JNIEnv* env, jobject browser) {
  // Every handle holds a client of newBrowserClient.
  return static_cast<ExtendedBrowserClient*>(getBrowserClientFromHandle(env, browser));
}

}  // namespace ondrel

using ondrel::ExtendedBrowserClient;
using ondrel::extendedClientFromHandle;

extern "C" {

JNIEXPORT jlong JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_createBrowser(JNIEnv* env,
                                                          jclass,
                                                          jstring url,
                                                          jobject renderCallback,
                                                          jobject listener,
                                                          jint groups) {
  if (!renderCallback) {
    LOG(ERROR) << "createBrowser: the render callback object is null; no browser created";
    return 0;
  }
  CefRefPtr<ExtendedBrowserClient> client = ondrel::newBrowserClient(
      new ondrel::RenderHandler(env, renderCallback, ondrel::FrameBuffers::kReused));
  ondrel::subscribe(env, *client, listener, groups);
  return ondrel::createBrowserHandle(env, url, client, true);
}

JNIEXPORT void JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_sendMouseClickEvent(JNIEnv* env,
                                                                jclass,
                                                                jobject browser,
                                                                jint x,
                                                                jint y,
                                                                jint button,
                                                                jboolean mouseUp,
                                                                jint clickCount,
                                                                jint modifiers) {
  // Java passes a plain int, so the range is tested before the cast to CEF's enum. Left, middle
  // and right are 0, 1 and 2; a 3 is logged and dropped before the handle is even looked at.
  if (button < MBT_LEFT || button > MBT_RIGHT) {
    LOG(ERROR) << "sendMouseClickEvent: no mouse button " << button;
    return;
  }
  // The pointer is borrowed from the handle and nothing is released here. The cast of |modifiers|
  // keeps the bits as they are, so a flag in the top bit survives although the jint is negative.
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->sendMouseClickEvent(x, y, static_cast<cef_mouse_button_type_t>(button),
                                ondrel::isTrue(mouseUp), clickCount,
                                static_cast<uint32_t>(modifiers));
}

JNIEXPORT void JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_sendMouseMoveEvent(JNIEnv* env,
                                                               jclass,
                                                               jobject browser,
                                                               jint x,
                                                               jint y,
                                                               jboolean mouseLeave,
                                                               jint modifiers) {
  // Coordinates go on unchanged, without a check against the view's size, so a position outside
  // the view reaches the client too.
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->sendMouseMoveEvent(x, y, ondrel::isTrue(mouseLeave), static_cast<uint32_t>(modifiers));
}

JNIEXPORT void JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_sendMouseWheelEvent(JNIEnv* env,
                                                                jclass,
                                                                jobject browser,
                                                                jint x,
                                                                jint y,
                                                                jint deltaX,
                                                                jint deltaY,
                                                                jint modifiers) {
  // The deltas are signed and passed without scaling; the sign carries the direction.
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->sendMouseWheelEvent(x, y, deltaX, deltaY, static_cast<uint32_t>(modifiers));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_sendKeyEvent(JNIEnv* env,
                                                                                jclass,
                                                                                jobject browser,
                                                                                jint type,
                                                                                jint modifiers,
                                                                                jint windowsKeyCode,
                                                                                jchar character) {
  // Named one by one because the accepted values do not form a range: CEF numbers them 0, 2 and 3,
  // and the 1 between them, KEYEVENT_KEYDOWN, is refused like any unknown number.
  if (type != KEYEVENT_RAWKEYDOWN && type != KEYEVENT_KEYUP && type != KEYEVENT_CHAR) {
    LOG(ERROR) << "sendKeyEvent: no key event type " << type;
    return;
  }
  // A jchar is one UTF-16 unit, so a character beyond the BMP does not fit in a single event;
  // commitText takes whole strings.
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->sendKeyEvent(static_cast<cef_key_event_type_t>(type), static_cast<uint32_t>(modifiers),
                         windowsKeyCode, static_cast<char16_t>(character));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_commitText(JNIEnv* env,
                                                                              jclass,
                                                                              jobject browser,
                                                                              jstring text) {
  // A null |text| becomes an empty string, and the client is still called with it.
  const CefString cefText = ondrel::cefStringOf(env, text);
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->commitText(cefText);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_setFocus(JNIEnv* env,
                                                                            jclass,
                                                                            jobject browser,
                                                                            jboolean focus) {
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->setFocus(ondrel::isTrue(focus));
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_goBack(JNIEnv* env,
                                                                          jclass,
                                                                          jobject browser) {
  // Nothing is returned, so Java cannot tell a zero handle from a browser that has no page to go
  // back to; the same holds for goForward below.
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->goBack();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_goForward(JNIEnv* env,
                                                                             jclass,
                                                                             jobject browser) {
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->goForward();
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_stopLoad(JNIEnv* env,
                                                                            jclass,
                                                                            jobject browser) {
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->stopLoad();
}

JNIEXPORT void JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_executeJavaScript(JNIEnv* env,
                                                              jclass,
                                                              jobject browser,
                                                              jstring script) {
  // Converted straight to CEF's UTF-16 form, with no detour through UTF-8. A null script is passed
  // on as an empty one.
  const CefString code = ondrel::cefStringOf(env, script);
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->executeJavaScript(code);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_loadUrlTold(JNIEnv* env,
                                                                               jclass,
                                                                               jobject browser,
                                                                               jstring loadId,
                                                                               jstring url) {
  const std::string id = ondrel::cefStringOf(env, loadId).ToString();
  const CefString address = ondrel::cefStringOf(env, url);
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->loadURLTold(id, address);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_invalidate(JNIEnv* env,
                                                                              jclass,
                                                                              jobject browser) {
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->invalidate();
}

JNIEXPORT void JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_setFrameRate(JNIEnv* env,
                                                         jclass,
                                                         jobject browser,
                                                         jint framesPerSecond) {
  // No limit is applied here: zero and negative rates reach the client just as Java gave them.
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->setFrameRate(framesPerSecond);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_setZoomLevel(JNIEnv* env,
                                                                                jclass,
                                                                                jobject browser,
                                                                                jdouble zoomLevel) {
  // A zoom level, not a factor: in CEF 0 is the default size and negative levels make the page
  // smaller, so 1.0 does not mean 100 percent.
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->setZoomLevel(zoomLevel);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_subscribe(JNIEnv* env,
                                                                             jclass,
                                                                             jobject browser,
                                                                             jobject listener,
                                                                             jint groups) {
  // Tested up front because the helper takes the client by reference. A null |listener| is not an
  // error: it ends the subscription and popup composing with it.
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  if (!client)
    return;
  ondrel::subscribe(env, *client, listener, groups);
}

JNIEXPORT void JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_evaluate(JNIEnv* env,
                                                                            jclass,
                                                                            jobject browser,
                                                                            jstring evalId,
                                                                            jstring expression) {
  // Both strings are copied into UTF-8 that belongs to this call, so nothing depends on the Java
  // strings afterwards. The ID is passed through without being parsed; null becomes an empty one.
  const std::string id = ondrel::cefStringOf(env, evalId).ToString();
  const std::string code = ondrel::cefStringOf(env, expression).ToString();
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->evaluate(id, code);
}

JNIEXPORT void JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_replyToDialog(JNIEnv* env,
                                                          jclass,
                                                          jobject browser,
                                                          jint dialogId,
                                                          jboolean accept,
                                                          jstring userInput) {
  // Null and empty input look the same from here on, so the client cannot tell a dialog answered
  // without text from one answered with an empty line.
  const CefString input = ondrel::cefStringOf(env, userInput);
  if (ExtendedBrowserClient* client = extendedClientFromHandle(env, browser))
    client->replyToDialog(dialogId, ondrel::isTrue(accept), input);
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_answerAuth(JNIEnv* env,
                                                       jclass,
                                                       jobject browser,
                                                       jlong authId,
                                                       jboolean ok,
                                                       jstring username,
                                                       jstring password) {
  // Both are converted even when |ok| is false, so Java may pass null for them when it declines;
  // they arrive as empty strings.
  const CefString user = ondrel::cefStringOf(env, username);
  const CefString secret = ondrel::cefStringOf(env, password);
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // JNI_FALSE covers two cases: the handle has no client, in which case the call is never made, or
  // the client returned false for this |authId|.
  return client && client->answerAuth(authId, ondrel::isTrue(ok), user, secret) ? JNI_TRUE
                                                                                : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_answerCertificate(JNIEnv* env,
                                                              jclass,
                                                              jobject browser,
                                                              jlong certificateId,
                                                              jboolean allow) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // As in answerAuth, the result says whether the answer was accepted, not what it was: a refusal
  // (|allow| false) that the client accepts still returns JNI_TRUE.
  return client && client->answerCertificate(certificateId, ondrel::isTrue(allow)) ? JNI_TRUE
                                                                                   : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_answerPermission(JNIEnv* env,
                                                             jclass,
                                                             jobject browser,
                                                             jlong permissionId,
                                                             jboolean allow) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // Two outcomes share JNI_FALSE here as well; |allow| goes to the client and does not shape the
  // result directly.
  return client && client->answerPermission(permissionId, ondrel::isTrue(allow)) ? JNI_TRUE
                                                                                 : JNI_FALSE;
}

JNIEXPORT jstring JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_exposeFunction(JNIEnv* env,
                                                           jclass,
                                                           jobject browser,
                                                           jstring name,
                                                           jobjectArray origins) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // These cases return null, as success does below. A returned text is therefore the only sign of
  // a refusal, and the caller has to rule out null arguments and a zero handle itself.
  if (!client || !name || !origins)
    return nullptr;
  std::vector<std::string> allowed;
  const jsize count = env->GetArrayLength(origins);
  // An empty array skips the loop, and the client gets an empty list to judge.
  for (jsize i = 0; i < count; ++i) {
    auto origin = static_cast<jstring>(env->GetObjectArrayElement(origins, i));
    // One null element ends the call before the client hears of it: with two good origins and a
    // null third, the function is exposed to none of them.
    if (!origin)
      return ondrel::javaStringOf(env, std::string("origins must not hold null"));
    allowed.push_back(ondrel::cefStringOf(env, origin).ToString());
    // Local references would otherwise pile up until the native returns, and JNI promises room for
    // only 16 unless more is asked for; a long list could exceed that.
    env->DeleteLocalRef(origin);
  }
  const std::string why =
      client->exposeFunction(ondrel::cefStringOf(env, name).ToString(), allowed);
  // The client reports a refusal as text and success as an empty string, which becomes null for
  // Java.
  return why.empty() ? nullptr : ondrel::javaStringOf(env, why);
}

JNIEXPORT jstring JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_serveFolder(JNIEnv* env,
                                                                                  jclass,
                                                                                  jobject browser,
                                                                                  jstring origin,
                                                                                  jstring folder) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // Null arguments are stopped here because the conversion would turn them into empty strings,
  // which the client would take for a given origin or folder.
  if (!client || !origin || !folder)
    return nullptr;
  const std::string why = client->serveFolder(ondrel::cefStringOf(env, origin).ToString(),
                                              ondrel::cefStringOf(env, folder).ToString());
  // Same convention as exposeFunction: text means refused, null means there is no complaint.
  return why.empty() ? nullptr : ondrel::javaStringOf(env, why);
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_answerRequest(JNIEnv* env,
                                                          jclass,
                                                          jobject browser,
                                                          jlong requestId,
                                                          jint kind,
                                                          jint status,
                                                          jobjectArray headers) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // |kind| is cast to the enum below, so just its values 0 to 2 are let through; a 3 returns
  // JNI_FALSE and the request stays unanswered by this call.
  if (!client || kind < 0 || kind > 2)
    return JNI_FALSE;
  ondrel::RequestAnswer answer;
  answer.kind = static_cast<ondrel::RequestAnswer::Kind>(kind);
  answer.status = status;
  // A null array stands for no headers.
  const jsize count = headers ? env->GetArrayLength(headers) : 0;
  // The array is flat: name, value, name, value. Testing i + 1 keeps the read of the value inside
  // it, so with 5 elements the pairs (0, 1) and (2, 3) are taken and the last element is ignored.
  for (jsize i = 0; i + 1 < count; i += 2) {
    auto name = static_cast<jstring>(env->GetObjectArrayElement(headers, i));
    auto value = static_cast<jstring>(env->GetObjectArrayElement(headers, i + 1));
    // Pairs are appended in the order given, so a name that occurs twice keeps both values. A null
    // name or value is stored as an empty string.
    answer.headers.emplace_back(ondrel::cefStringOf(env, name).ToString(),
                                ondrel::cefStringOf(env, value).ToString());
    // Each pair makes two local references; freeing them here keeps the number constant, where 20
    // pairs would otherwise leave 40.
    env->DeleteLocalRef(name);
    env->DeleteLocalRef(value);
  }
  // Kind, status and headers are all that is set here; body bytes go separately through
  // appendRequestBody under the same |requestId|.
  return client->answerRequest(requestId, answer) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jint JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_appendRequestBody(JNIEnv* env,
                                                              jclass,
                                                              jobject browser,
                                                              jlong requestId,
                                                              jbyteArray bytes,
                                                              jint length) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // |length| may be less than the array, so Java can reuse one large buffer and send the part it
  // filled. The upper limit keeps GetByteArrayRegion from raising an exception on a range outside
  // the array. Zero is allowed and gives an empty piece.
  if (!client || !bytes || length < 0 || length > env->GetArrayLength(bytes))
    return 0;
  // The bytes are copied into a string of exactly |length|, NULs included, so Java may overwrite
  // its array as soon as this returns.
  std::string piece(static_cast<size_t>(length), '\0');
  env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(piece.data()));
  // Java sees three codes: 1 for a piece taken, 2 for full, and 0 for the rest. Zero merges a
  // request that is gone, an overflow and the bad arguments refused above, so Java cannot tell
  // these apart.
  switch (client->appendRequestBody(requestId, piece)) {
    case ondrel::BodyPiece::kTaken:
      return 1;
    case ondrel::BodyPiece::kFull:
      return 2;
    case ondrel::BodyPiece::kGone:
    case ondrel::BodyPiece::kOverflow:
      break;
  }
  return 0;
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_endRequestBody(JNIEnv* env,
                                                           jclass,
                                                           jobject browser,
                                                           jlong requestId,
                                                           jboolean ok) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // |ok| tells the client how the body ended, while the returned value tells Java whether the
  // client accepted that; ending with |ok| false can still return JNI_TRUE.
  return client && client->endRequestBody(requestId, ondrel::isTrue(ok)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_replyToCall(JNIEnv* env,
                                                                                   jclass,
                                                                                   jobject browser,
                                                                                   jlong callId,
                                                                                   jboolean ok,
                                                                                   jstring value) {
  // A null |value| becomes empty text, so a call without a result can still be answered.
  const std::string text = ondrel::cefStringOf(env, value).ToString();
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // JNI_FALSE again means no client or a |callId| the client did not accept; |ok| does not decide
  // it.
  return client && client->replyToCall(callId, ondrel::isTrue(ok), text) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_postToPage(JNIEnv* env,
                                                       jclass,
                                                       jobject browser,
                                                       jstring type,
                                                       jstring detailJson) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  // Only the handle is tested: unlike in serveFolder, a null |type| or |detailJson| goes on as an
  // empty string, and it is left to the client to accept or refuse it.
  if (!client)
    return nullptr;
  const std::string why = client->postToPage(ondrel::cefStringOf(env, type).ToString(),
                                             ondrel::cefStringOf(env, detailJson).ToString());
  // A text is the client's reason for not posting; null means it gave none, or that there was no
  // client.
  return why.empty() ? nullptr : ondrel::javaStringOf(env, why);
}

JNIEXPORT jboolean JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_edit(JNIEnv* env,
                                                                            jclass,
                                                                            jobject browser,
                                                                            jstring command) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  const auto named = ondrel::editCommandNamed(ondrel::cefStringOf(env, command).ToString());
  if (!client || !named)
    return JNI_FALSE;
  client->edit(*named);
  return JNI_TRUE;
}

JNIEXPORT jint JNICALL Java_tiberwick_cef_jni_JNIBrowserExtensions_find(JNIEnv* env,
                                                                        jclass,
                                                                        jobject browser,
                                                                        jstring text,
                                                                        jboolean forward,
                                                                        jboolean matchCase,
                                                                        jboolean findNext) {
  const CefString searched = ondrel::cefStringOf(env, text);
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  if (!client)
    return 0;
  return client->find(searched, ondrel::isTrue(forward), ondrel::isTrue(matchCase),
                      ondrel::isTrue(findNext));
}

JNIEXPORT jint JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_stopFinding(JNIEnv* env,
                                                        jclass,
                                                        jobject browser,
                                                        jboolean clearSelection) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  return client ? client->stopFinding(ondrel::isTrue(clearSelection)) : 0;
}

JNIEXPORT jstring JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_printToPdf(JNIEnv* env,
                                                       jclass,
                                                       jobject browser,
                                                       jstring pdfId,
                                                       jstring path,
                                                       jstring settingsJson) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  if (!client)
    return nullptr;
  CefPdfPrintSettings settings;
  std::string why =
      ondrel::readPdfSettings(ondrel::cefStringOf(env, settingsJson).ToString(), settings);
  const std::string id = ondrel::cefStringOf(env, pdfId).ToString();
  const CefString target = ondrel::cefStringOf(env, path);
  if (why.empty())
    why = ondrel::checkPdfFolder(target.ToString());
  if (why.empty() && !client->printToPdf(id, target, settings))
    why = "PDF " + id + " is printing already";
  return why.empty() ? nullptr : ondrel::javaStringOf(env, why);
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_answerDownload(JNIEnv* env,
                                                           jclass,
                                                           jobject browser,
                                                           jlong downloadId,
                                                           jint answer,
                                                           jstring path) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  if (!client || answer < 0 || answer > 2 || downloadId < 1 || downloadId > UINT32_MAX)
    return JNI_FALSE;
  return client->answerDownload(static_cast<uint32_t>(downloadId),
                                static_cast<ondrel::DownloadAnswer>(answer),
                                ondrel::cefStringOf(env, path))
             ? JNI_TRUE
             : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_controlDownload(JNIEnv* env,
                                                            jclass,
                                                            jobject browser,
                                                            jlong downloadId,
                                                            jint control) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  if (!client || control < 0 || control > 2 || downloadId < 1 || downloadId > UINT32_MAX)
    return JNI_FALSE;
  return client->controlDownload(static_cast<uint32_t>(downloadId),
                                 static_cast<ondrel::DownloadControl>(control))
             ? JNI_TRUE
             : JNI_FALSE;
}

JNIEXPORT jstring JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_answerFileDialog(JNIEnv* env,
                                                             jclass,
                                                             jobject browser,
                                                             jlong dialogId,
                                                             jobjectArray paths) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  if (!client)
    return nullptr;
  std::vector<CefString> files;
  const jsize count = paths ? env->GetArrayLength(paths) : 0;
  for (jsize i = 0; i < count; ++i) {
    auto path = static_cast<jstring>(env->GetObjectArrayElement(paths, i));
    if (!path)
      return ondrel::javaStringOf(env, std::string("paths must not hold null"));
    files.push_back(ondrel::cefStringOf(env, path));
    env->DeleteLocalRef(path);
  }
  const std::string why = client->answerFileDialog(dialogId, files);
  return why.empty() ? nullptr : ondrel::javaStringOf(env, why);
}

JNIEXPORT jboolean JNICALL
Java_tiberwick_cef_jni_JNIBrowserExtensions_answerContextMenu(JNIEnv* env,
                                                              jclass,
                                                              jobject browser,
                                                              jlong menuId,
                                                              jint commandId,
                                                              jint eventFlags) {
  ExtendedBrowserClient* client = extendedClientFromHandle(env, browser);
  return client && client->answerContextMenu(menuId, commandId, static_cast<uint32_t>(eventFlags))
             ? JNI_TRUE
             : JNI_FALSE;
}

}  // extern "C"

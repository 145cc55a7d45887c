/*
 * Passes browser events on to a Java listener object through JNI. The constructor takes a global
 * reference to the listener and looks up one method id for each event; both are only read after
 * that. Each event method casts its numbers and flags to the JNI types and hands them to call
 * together with its method id. call gets the current thread's environment, makes Java strings of
 * the texts, invokes the listener's void method and logs what goes wrong. Since call returns
 * nothing, an event method cannot tell whether the listener took the event.
 */
#include "JavaEvents.h"

#include <exception>
#include <vector>

#include "EventLines.h"
#include "JNIHelper.h"
#include "JavaCalls.h"
#include "JavaMembers.h"
#include "JavaStrings.h"
#include "include/base/cef_logging.h"
#include "include/internal/cef_string.h"

namespace ondrel {

// The parameter hides the field of the same name, here and in the body. The parameter is a
// reference good only for the caller's native call, while the field gets a global one that any
// thread may use later.
JavaEvents::JavaEvents(JNIEnv* env, jobject listener) : listener(env->NewGlobalRef(listener)) {
  LocalRef<jclass> clazz(env, env->GetObjectClass(listener));
  // Method ids hold as long as their class stays loaded, which the global reference to an instance
  // of it ensures. They are tied to this listener's class, so they must not be used on an object
  // of an unrelated class.
  const auto method = [&](const JavaMember& member) { return methodOf(env, clazz.get(), member); };
  onLoadingStateMID = method(java::kOnLoadingState);
  onLoadAskedMID = method(java::kOnLoadAsked);
  onLoadStartMID = method(java::kOnLoadStart);
  onLoadEndMID = method(java::kOnLoadEnd);
  onLoadErrorMID = method(java::kOnLoadError);
  onAddressMID = method(java::kOnAddress);
  onTitleMID = method(java::kOnTitle);
  onCursorMID = method(java::kOnCursor);
  onConsoleMID = method(java::kOnConsole);
  onJsDialogMID = method(java::kOnJsDialog);
  onJsDialogClosedMID = method(java::kOnJsDialogClosed);
  onEvalResultMID = method(java::kOnEvalResult);
  onPageCallMID = method(java::kOnPageCall);
  onRequestMID = method(java::kOnRequest);
  onRequestBodyWantedMID = method(java::kOnRequestBodyWanted);
  onNewWindowMID = method(java::kOnNewWindow);
  onRenderProcessTerminatedMID = method(java::kOnRenderProcessTerminated);
  onAuthRequestMID = method(java::kOnAuthRequest);
  onCertificateErrorMID = method(java::kOnCertificateError);
  onAuthDismissedMID = method(java::kOnAuthDismissed);
  onCertificateDismissedMID = method(java::kOnCertificateDismissed);
  onPermissionRequestMID = method(java::kOnPermissionRequest);
  onPermissionDismissedMID = method(java::kOnPermissionDismissed);
  onDownloadStartMID = method(java::kOnDownloadStart);
  onDownloadUpdatedMID = method(java::kOnDownloadUpdated);
  onFileDialogMID = method(java::kOnFileDialog);
  onContextMenuMID = method(java::kOnContextMenu);
  onFindResultMID = method(java::kOnFindResult);
  onPdfResultMID = method(java::kOnPdfResult);
}

// Deleting a global reference needs the environment of the thread that does it, so none is kept
// from the constructor, which may have run on another thread.
JavaEvents::~JavaEvents() {
  try {
    // The last reference may go on a CEF thread the VM does not know yet.
    JNIHelper::GetJNIEnv(true)->DeleteGlobalRef(listener);
  } catch (const std::exception& e) {
    // An exception that left a destructor would end the process, so it stops here as a log line.
    LOG(ERROR) << "releasing the events listener failed: " << e.what();
  }
}

// The Java method is called through C varargs, where the compiler checks neither number nor type
// of the arguments. Callers must therefore cast to exactly the type the Java signature has: a jint
// handed over for a Java long would be misread. |name| only serves messages; |method| picks what
// is called.
template <class... Args>
void JavaEvents::call(jmethodID method, const char* name, const Args&... args) {
  // The try spans everything from getting the environment to the check for a Java exception, so a
  // failed event is logged and the calling event method goes on normally.
  try {
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    // Strings are made here and go with this call.
    std::vector<jobject> made;
    // Runs once for each argument while the call's argument list is built. The order in which that
    // happens does not matter, because |made| is used only to release the strings afterwards.
    const auto convert = [&](const auto& value) {
      using Value = std::decay_t<decltype(value)>;
      // Only these two types become Java strings. A const char* would fall through to the other
      // branch and reach Java as a raw pointer in place of an object, which is why callers wrap
      // such text in std::string.
      if constexpr (std::is_same_v<Value, std::string> || std::is_same_v<Value, std::string_view>) {
        jstring text = javaStringOf(env, value);
        made.push_back(text);
        return text;
      } else {
        return value;
      }
    };
    // The id is checked first because JNI does not define what happens when a method is called
    // through a null id.
    env->CallVoidMethod(listener, requireNonNull(method, name), convert(args)...);
    // A native thread attached to the VM does not return to Java after each event, so its local
    // references would pile up until it detaches. DeleteLocalRef is one of the few JNI functions
    // allowed while a Java exception is pending, so this may run before the check.
    for (jobject text : made)
      env->DeleteLocalRef(text);
    // Comes after the loop so that an exception from the listener does not skip the release of the
    // strings.
    throwIfJavaFailed(env, name);
  } catch (const std::exception& e) {
    LOG(ERROR) << "the events listener failed: " << e.what();
  }
}

void JavaEvents::onLoadingState(bool isLoading, bool canGoBack, bool canGoForward) {
  call(onLoadingStateMID, "onLoadingState", static_cast<jboolean>(isLoading),
       static_cast<jboolean>(canGoBack), static_cast<jboolean>(canGoForward));
}

void JavaEvents::onLoadAsked(const std::string& loadId) {
  call(onLoadAskedMID, "onLoadAsked", loadId);
}

void JavaEvents::onLoadStart(int transitionType) {
  call(onLoadStartMID, "onLoadStart", static_cast<jint>(transitionType));
}

void JavaEvents::onLoadEnd(int httpStatusCode) {
  call(onLoadEndMID, "onLoadEnd", static_cast<jint>(httpStatusCode));
}

void JavaEvents::onLoadError(int errorCode,
                             const std::string& errorText,
                             const std::string& failedUrl) {
  call(onLoadErrorMID, "onLoadError", static_cast<jint>(errorCode), errorText, failedUrl);
}

void JavaEvents::onAddress(const std::string& url) {
  call(onAddressMID, "onAddress", url);
}

void JavaEvents::onTitle(const std::string& title) {
  call(onTitleMID, "onTitle", title);
}

void JavaEvents::onCursor(int cursorType) {
  call(onCursorMID, "onCursor", static_cast<jint>(cursorType));
}

void JavaEvents::onConsole(int level,
                           const std::string& source,
                           int line,
                           const std::string& message) {
  call(onConsoleMID, "onConsole", static_cast<jint>(level), source, static_cast<jint>(line),
       message);
}

// The type travels as its name, not as the enum's number, so Java does not depend on the order of
// the C++ constants.
bool JavaEvents::onJsDialog(int dialogId,
                            JsDialogType type,
                            const std::string& defaultPromptText,
                            const std::string& message) {
  call(onJsDialogMID, "onJsDialog", static_cast<jint>(dialogId), std::string(nameOf(type)),
       defaultPromptText, message);
  // True does not depend on the listener: it is returned even if call has just logged a failure.
  return true;
}

void JavaEvents::onJsDialogClosed(int dialogId) {
  call(onJsDialogClosedMID, "onJsDialogClosed", static_cast<jint>(dialogId));
}

// |value| need only live until this returns, since call copies it into a Java string before Java
// runs.
void JavaEvents::onEvalResult(const std::string& evalId, bool ok, std::string_view value) {
  call(onEvalResultMID, "onEvalResult", evalId, static_cast<jboolean>(ok), value);
}

void JavaEvents::onPageCall(int64_t callId,
                            const std::string& name,
                            const std::string& origin,
                            const std::string& argsJson) {
  call(onPageCallMID, "onPageCall", static_cast<jlong>(callId), name, origin, argsJson);
}

void JavaEvents::onRequest(int64_t requestId,
                           const std::string& method,
                           const std::string& url,
                           const std::string& headers) {
  call(onRequestMID, "onRequest", static_cast<jlong>(requestId), method, url, headers);
}

void JavaEvents::onRequestBodyWanted(int64_t requestId) {
  call(onRequestBodyWantedMID, "onRequestBodyWanted", static_cast<jlong>(requestId));
}

// |disposition| must not be null, because a std::string is built from it.
bool JavaEvents::onNewWindow(const std::string& url, const char* disposition, bool userGesture) {
  call(onNewWindowMID, "onNewWindow", url, std::string(disposition),
       static_cast<jboolean>(userGesture));
  return true;
}

void JavaEvents::onRenderProcessTerminated(int status,
                                           int errorCode,
                                           const std::string& errorText) {
  call(onRenderProcessTerminatedMID, "onRenderProcessTerminated", static_cast<jint>(status),
       static_cast<jint>(errorCode), errorText);
}

void JavaEvents::onPermissionRequest(int64_t permissionId,
                                     const std::string& origin,
                                     const std::string& permissions) {
  call(onPermissionRequestMID, "onPermissionRequest", static_cast<jlong>(permissionId), origin,
       permissions);
}

void JavaEvents::onPermissionDismissed(int64_t permissionId) {
  call(onPermissionDismissedMID, "onPermissionDismissed", static_cast<jlong>(permissionId));
}

void JavaEvents::onCertificateError(int64_t certificateId,
                                    int error,
                                    const std::string& url,
                                    const std::string& subject,
                                    const std::string& issuer) {
  call(onCertificateErrorMID, "onCertificateError", static_cast<jlong>(certificateId),
       static_cast<jint>(error), url, subject, issuer);
}

void JavaEvents::onAuthDismissed(int64_t authId) {
  call(onAuthDismissedMID, "onAuthDismissed", static_cast<jlong>(authId));
}

void JavaEvents::onCertificateDismissed(int64_t certificateId) {
  call(onCertificateDismissedMID, "onCertificateDismissed", static_cast<jlong>(certificateId));
}

// Several neighbours share a type, such as |scheme| and |realm|. Swapping them would still compile
// and still fit the Java signature, so the order has to be kept by hand.
void JavaEvents::onAuthRequest(int64_t authId,
                               bool isProxy,
                               const std::string& host,
                               int port,
                               const std::string& scheme,
                               const std::string& realm,
                               int attempt,
                               const std::string& originUrl) {
  call(onAuthRequestMID, "onAuthRequest", static_cast<jlong>(authId),
       static_cast<jboolean>(isProxy), host, static_cast<jint>(port), scheme, realm,
       static_cast<jint>(attempt), originUrl);
}

// The id is unsigned and Java's int is not, so it is widened to a long: 3000000000 arrives as
// 3000000000, where a jint would show -1294967296.
void JavaEvents::onDownloadStart(uint32_t downloadId,
                                 const std::string& url,
                                 const std::string& suggestedName,
                                 const std::string& mimeType,
                                 int64_t totalBytes) {
  call(onDownloadStartMID, "onDownloadStart", static_cast<jlong>(downloadId), url, suggestedName,
       mimeType, static_cast<jlong>(totalBytes));
}

// Takes the progress struct apart, since call can pass only single values and text. The byte
// counts go as longs because a Java int ends at 2147483647, just under 2 GiB.
void JavaEvents::onDownloadUpdated(const DownloadProgress& progress) {
  call(onDownloadUpdatedMID, "onDownloadUpdated", static_cast<jlong>(progress.downloadId),
       std::string(nameOf(progress.state)), static_cast<jlong>(progress.receivedBytes),
       static_cast<jlong>(progress.totalBytes), static_cast<jlong>(progress.bytesPerSecond),
       static_cast<jint>(progress.percentComplete), static_cast<jint>(progress.interruptReason),
       progress.fullPath);
}

// The list of types is flattened into one string, which spares building a Java array and its
// elements. The mode is sent as a name, as the dialog type is in onJsDialog.
void JavaEvents::onFileDialog(int64_t dialogId,
                              int mode,
                              const std::string& title,
                              const std::string& defaultPath,
                              const std::vector<AcceptedType>& accepted) {
  call(onFileDialogMID, "onFileDialog", static_cast<jlong>(dialogId),
       std::string(fileDialogModeName(mode)), title, defaultPath, acceptedTypeLines(accepted));
}

// |target| is spread into six ints and six strings, followed by the items as one string. With the
// menu id in front that makes fourteen arguments, and a field added to the struct needs a change
// here, in the Java method and in its descriptor.
void JavaEvents::onContextMenu(int64_t menuId,
                               const ContextMenuTarget& target,
                               const std::vector<ContextMenuItem>& items) {
  call(onContextMenuMID, "onContextMenu", static_cast<jlong>(menuId), static_cast<jint>(target.x),
       static_cast<jint>(target.y), static_cast<jint>(target.typeFlags),
       static_cast<jint>(target.mediaType), static_cast<jint>(target.mediaFlags),
       static_cast<jint>(target.editFlags), target.linkUrl, target.sourceUrl, target.pageUrl,
       target.frameUrl, target.titleText, target.selectionText, menuItemLines(items));
}

// Apart from |finalUpdate| every argument is a jint, so only their order tells Java which is
// which.
void JavaEvents::onFindResult(int identifier,
                              int count,
                              int activeOrdinal,
                              int x,
                              int y,
                              int width,
                              int height,
                              bool finalUpdate,
                              int find) {
  call(onFindResultMID, "onFindResult", static_cast<jint>(identifier), static_cast<jint>(count),
       static_cast<jint>(activeOrdinal), static_cast<jint>(x), static_cast<jint>(y),
       static_cast<jint>(width), static_cast<jint>(height), static_cast<jboolean>(finalUpdate),
       static_cast<jint>(find));
}

void JavaEvents::onPdfResult(const std::string& pdfId, bool ok, const std::string& path) {
  call(onPdfResultMID, "onPdfResult", pdfId, static_cast<jboolean>(ok), path);
}

}  // namespace ondrel

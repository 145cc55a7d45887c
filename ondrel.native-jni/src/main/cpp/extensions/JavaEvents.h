// What a page did, told to a Java listener object (SubscribedEvents chooses
// which). The listener's methods, found on its class (JavaMembers.h):
//
//   void onLoadingState(boolean isLoading, boolean canGoBack, boolean canGoForward)
//   void onLoadAsked(String loadId)
//   void onLoadStart(int transitionType)
//   void onLoadEnd(int httpStatusCode)
//   void onLoadError(int errorCode, String errorText, String failedUrl)
//   void onAddress(String url)
//   void onTitle(String title)
//   void onCursor(int cursorType)
//   void onConsole(int level, String source, int line, String message)
//   void onJsDialog(int dialogId, String type, String defaultPromptText, String message)
//   void onJsDialogClosed(int dialogId)
//   void onEvalResult(String evalId, boolean ok, String value)
//   void onPageCall(long callId, String name, String origin, String argsJson)
//   void onRequest(long requestId, String method, String url, String headers)
//   void onRequestBodyWanted(long requestId)
//   void onNewWindow(String url, String disposition, boolean userGesture)
//   void onRenderProcessTerminated(int status, int errorCode, String errorText)
//   void onPermissionRequest(long permissionId, String origin, String permissions)
//   void onPermissionDismissed(long permissionId)
//   void onCertificateError(long certificateId, int error, String url, String subject,
//                           String issuer)
//   void onAuthRequest(long authId, boolean isProxy, String host, int port, String scheme,
//                      String realm, int attempt, String originUrl)
//   void onAuthDismissed(long authId)
//   void onCertificateDismissed(long certificateId)
//   void onDownloadStart(long downloadId, String url, String suggestedName, String mimeType,
//                        long totalBytes)
//   void onDownloadUpdated(long downloadId, String state, long receivedBytes, long totalBytes,
//                          long bytesPerSecond, int percent, int interruptReason,
//                          String fullPath)
//   void onFileDialog(long dialogId, String mode, String title, String defaultPath,
//                     String acceptedLines)
//   void onContextMenu(long menuId, int x, int y, int typeFlags, int mediaType,
//                      int mediaFlags, int editFlags, String linkUrl, String sourceUrl,
//                      String pageUrl, String frameUrl, String titleText,
//                      String selectionText, String itemLines)
//   void onFindResult(int identifier, int count, int activeOrdinal, int x, int y, int width,
//                     int height, boolean finalUpdate, int find)
//   void onPdfResult(String pdfId, boolean ok, String path)
//
// The lines of a file dialog's types and of a menu's items are those the
// line protocol carries (EventLines.h).
//
// Called on CEF's UI thread; an exception a method throws is logged and
// cleared.
#ifndef ONDREL_NATIVE_JNI_JAVAEVENTS_H_
#define ONDREL_NATIVE_JNI_JAVAEVENTS_H_

#include <jni.h>

#include "BrowserEvents.h"

namespace ondrel {

class JavaEvents : public BrowserEvents {
 public:
  // On a Java thread, with its environment.
  JavaEvents(JNIEnv* env, jobject listener);
  JavaEvents(const JavaEvents&) = delete;
  JavaEvents& operator=(const JavaEvents&) = delete;
  ~JavaEvents() override;

  void onLoadingState(bool isLoading, bool canGoBack, bool canGoForward) override;
  void onLoadAsked(const std::string& loadId) override;
  void onLoadStart(int transitionType) override;
  void onLoadEnd(int httpStatusCode) override;
  void onLoadError(int errorCode,
                   const std::string& errorText,
                   const std::string& failedUrl) override;
  void onAddress(const std::string& url) override;
  void onTitle(const std::string& title) override;
  void onCursor(int cursorType) override;
  void onConsole(int level,
                 const std::string& source,
                 int line,
                 const std::string& message) override;
  bool onJsDialog(int dialogId,
                  JsDialogType type,
                  const std::string& defaultPromptText,
                  const std::string& message) override;
  void onJsDialogClosed(int dialogId) override;
  void onEvalResult(const std::string& evalId, bool ok, std::string_view value) override;
  void onPageCall(int64_t callId,
                  const std::string& name,
                  const std::string& origin,
                  const std::string& argsJson) override;
  void onRequest(int64_t requestId,
                 const std::string& method,
                 const std::string& url,
                 const std::string& headers) override;
  void onRequestBodyWanted(int64_t requestId) override;
  // Java decides: it subscribed to new windows.
  bool onNewWindow(const std::string& url, const char* disposition, bool userGesture) override;
  void onRenderProcessTerminated(int status, int errorCode, const std::string& errorText) override;
  // Java decides: it subscribed to permissions.
  void onPermissionRequest(int64_t permissionId,
                           const std::string& origin,
                           const std::string& permissions) override;
  void onPermissionDismissed(int64_t permissionId) override;
  // Java decides: it subscribed to certificates.
  void onCertificateError(int64_t certificateId,
                          int error,
                          const std::string& url,
                          const std::string& subject,
                          const std::string& issuer) override;
  // Java answers: it subscribed to credentials.
  void onAuthRequest(int64_t authId,
                     bool isProxy,
                     const std::string& host,
                     int port,
                     const std::string& scheme,
                     const std::string& realm,
                     int attempt,
                     const std::string& originUrl) override;
  void onAuthDismissed(int64_t authId) override;
  void onCertificateDismissed(int64_t certificateId) override;
  // Java decides: it subscribed to downloads.
  void onDownloadStart(uint32_t downloadId,
                       const std::string& url,
                       const std::string& suggestedName,
                       const std::string& mimeType,
                       int64_t totalBytes) override;
  void onDownloadUpdated(const DownloadProgress& progress) override;
  // Java answers: it subscribed to file dialogs.
  void onFileDialog(int64_t dialogId,
                    int mode,
                    const std::string& title,
                    const std::string& defaultPath,
                    const std::vector<AcceptedType>& accepted) override;
  // Java shows it: it subscribed to context menus.
  void onContextMenu(int64_t menuId,
                     const ContextMenuTarget& target,
                     const std::vector<ContextMenuItem>& items) override;
  void onFindResult(int identifier,
                    int count,
                    int activeOrdinal,
                    int x,
                    int y,
                    int width,
                    int height,
                    bool finalUpdate,
                    int find) override;
  void onPdfResult(const std::string& pdfId, bool ok, const std::string& path) override;

 private:
  template <class... Args>
  void call(jmethodID method, const char* name, const Args&... args);

  jobject listener;  // Global reference.
  jmethodID onLoadingStateMID;
  jmethodID onLoadAskedMID;
  jmethodID onLoadStartMID;
  jmethodID onLoadEndMID;
  jmethodID onLoadErrorMID;
  jmethodID onAddressMID;
  jmethodID onTitleMID;
  jmethodID onCursorMID;
  jmethodID onConsoleMID;
  jmethodID onJsDialogMID;
  jmethodID onJsDialogClosedMID;
  jmethodID onEvalResultMID;
  jmethodID onPageCallMID;
  jmethodID onRequestMID;
  jmethodID onRequestBodyWantedMID;
  jmethodID onNewWindowMID;
  jmethodID onRenderProcessTerminatedMID;
  jmethodID onAuthRequestMID;
  jmethodID onCertificateErrorMID;
  jmethodID onAuthDismissedMID;
  jmethodID onCertificateDismissedMID;
  jmethodID onPermissionRequestMID;
  jmethodID onPermissionDismissedMID;
  jmethodID onDownloadStartMID;
  jmethodID onDownloadUpdatedMID;
  jmethodID onFileDialogMID;
  jmethodID onContextMenuMID;
  jmethodID onFindResultMID;
  jmethodID onPdfResultMID;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_JAVAEVENTS_H_

// Tells the peer what one browser's page did, as event lines
// ("browser_onLoadEnd_" + id, ...); SubscribedEvents chooses which. Called
// on CEF's UI thread; writes without waiting for an answer.
#ifndef ONDREL_NATIVE_STANDALONE_BROWSEREVENTWRITER_H_
#define ONDREL_NATIVE_STANDALONE_BROWSEREVENTWRITER_H_

#include <string>

#include "BrowserEvents.h"
#include "IPCHandler.h"

namespace ondrel {

// Turns one browser's callbacks into event lines on the IPC channel. openExtendedBrowser makes one
// writer for the browser and wraps it in SubscribedEvents together with the browser's event
// groups. Where the page needs an answer, the event carries an id, and the peer brings that id
// back later in a command of its own, such as "browser_call-reply_" or
// "browser_permission-reply_". What the writer holds is fixed at construction: the channel by
// reference, the browser's id by value.
class BrowserEventWriter : public BrowserEvents {
 public:
  // Keeps a reference to the channel but copies the id, so the caller's string may go away once
  // this returns, while the channel may not.
  BrowserEventWriter(IPCHandler& channel, const std::string& browserId);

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
  // The peer answers with "browser_js-dialog-reply_" and this dialogId, which
  // payloads::dialogReply reads as an int from 1 to INT32_MAX. The ids of requests and calls are
  // int64_t instead.
  bool onJsDialog(int dialogId,
                  JsDialogType type,
                  const std::string& defaultPromptText,
                  const std::string& message) override;
  void onJsDialogClosed(int dialogId) override;
  // evalId is the string the peer chose in "browser_eval-js_". payloads::evaluation has already
  // refused line breaks in it.
  void onEvalResult(const std::string& evalId, bool ok, std::string_view value) override;
  void onPageCall(int64_t callId,
                  const std::string& name,
                  const std::string& origin,
                  const std::string& argsJson) override;
  // Settled by "browser_request-reply_" with this requestId. After a "respond" answer the body
  // comes separately, in "browser_request-body_" pieces, until "browser_request-end_".
  void onRequest(int64_t requestId,
                 const std::string& method,
                 const std::string& url,
                 const std::string& headers) override;
  // Tells the peer it may send more of a body. It waits for this event after a piece was refused
  // because the body was full.
  void onRequestBodyWanted(int64_t requestId) override;
  // The peer decides: it subscribed to new windows.
  bool onNewWindow(const std::string& url, const char* disposition, bool userGesture) override;
  void onRenderProcessTerminated(int status, int errorCode, const std::string& errorText) override;
  void onPermissionRequest(int64_t permissionId,
                           const std::string& origin,
                           const std::string& permissions) override;
  void onPermissionDismissed(int64_t permissionId) override;
  void onCertificateError(int64_t certificateId,
                          int error,
                          const std::string& url,
                          const std::string& subject,
                          const std::string& issuer) override;
  void onCertificateDismissed(int64_t certificateId) override;
  void onAuthRequest(int64_t authId,
                     bool isProxy,
                     const std::string& host,
                     int port,
                     const std::string& scheme,
                     const std::string& realm,
                     int attempt,
                     const std::string& originUrl) override;
  void onAuthDismissed(int64_t authId) override;
  // Download ids are 32 bits wide, and payloads::downloadReply and downloadAct take them back only
  // from 1 to INT32_MAX.
  void onDownloadStart(uint32_t downloadId,
                       const std::string& url,
                       const std::string& suggestedName,
                       const std::string& mimeType,
                       int64_t totalBytes) override;
  void onDownloadUpdated(const DownloadProgress& progress) override;
  void onFileDialog(int64_t dialogId,
                    int mode,
                    const std::string& title,
                    const std::string& defaultPath,
                    const std::vector<AcceptedType>& accepted) override;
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
  void write(const char* prefix, const std::string& payload);

  IPCHandler& channel;  // Not owned; outlives CEF.
  const std::string browserId;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_BROWSEREVENTWRITER_H_

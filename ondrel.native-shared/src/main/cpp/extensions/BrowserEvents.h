// What a page did, as the browser client tells it to its embedding layer:
// loads, address and title, cursor, console, dialogs and script results.
// Texts are UTF-8. Called on CEF's UI thread, except where a method says.
#ifndef ONDREL_NATIVE_SHARED_BROWSEREVENTS_H_
#define ONDREL_NATIVE_SHARED_BROWSEREVENTS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ondrel {

enum class JsDialogType { kAlert, kConfirm, kPrompt, kBeforeUnload };

// As events name it: "alert", "confirm", "prompt" or "beforeunload".
inline const char* nameOf(JsDialogType type) {
  switch (type) {
    case JsDialogType::kConfirm:
      return "confirm";
    case JsDialogType::kPrompt:
      return "prompt";
    case JsDialogType::kBeforeUnload:
      return "beforeunload";
    case JsDialogType::kAlert:
      break;
  }
  return "alert";
}

// A download's state as events tell it.
enum class DownloadState { kInProgress, kPaused, kComplete, kCancelled, kInterrupted };

// As events name it: "in-progress", "paused", "complete", "cancelled" or "interrupted".
inline const char* nameOf(DownloadState state) {
  switch (state) {
    case DownloadState::kPaused:
      return "paused";
    case DownloadState::kComplete:
      return "complete";
    case DownloadState::kCancelled:
      return "cancelled";
    case DownloadState::kInterrupted:
      return "interrupted";
    case DownloadState::kInProgress:
      break;
  }
  return "in-progress";
}

struct DownloadProgress {
  uint32_t downloadId = 0;
  DownloadState state = DownloadState::kInProgress;
  int64_t receivedBytes = 0;
  int64_t totalBytes = 0;  // 0 while unknown.
  int64_t bytesPerSecond = 0;
  int percentComplete = -1;  // -1 while unknown.
  int interruptReason = 0;   // cef_download_interrupt_reason_t
  std::string fullPath;      // Empty until chosen.
};

// What a context menu was opened on, as CEF's params tell it.
struct ContextMenuTarget {
  int x = 0;
  int y = 0;
  int typeFlags = 0;   // cef_context_menu_type_flags_t
  int mediaType = 0;   // cef_context_menu_media_type_t
  int mediaFlags = 0;  // cef_context_menu_media_state_flags_t
  int editFlags = 0;   // cef_context_menu_edit_state_flags_t
  std::string linkUrl;
  std::string sourceUrl;
  std::string pageUrl;
  std::string frameUrl;
  std::string selectionText;
  std::string titleText;
};

// One item of a context menu as CEF made it.
struct ContextMenuItem {
  int commandId = 0;
  int type = 0;  // cef_menu_item_type_t
  bool enabled = true;
  bool checked = false;
  std::string label;
};

// One type a file dialog accepts: CEF's filter ("image/*", ".txt"), its
// extensions joined by ";", and a description, all possibly empty.
struct AcceptedType {
  std::string filter;
  std::string extensions;
  std::string description;
};

class BrowserEvents {
 public:
  virtual ~BrowserEvents() = default;

  virtual void onLoadingState(bool isLoading, bool canGoBack, bool canGoForward) = 0;
  // CEF is asked now for load |loadId| of ExtendedBrowserClient::loadURLTold:
  // what is told before this belongs to earlier loads.
  virtual void onLoadAsked(const std::string& /*loadId*/) {}
  // The main frame's loads only.
  virtual void onLoadStart(int transitionType) = 0;
  virtual void onLoadEnd(int httpStatusCode) = 0;
  virtual void onLoadError(int errorCode,
                           const std::string& errorText,
                           const std::string& failedUrl) = 0;
  virtual void onAddress(const std::string& url) = 0;
  virtual void onTitle(const std::string& title) = 0;
  virtual void onCursor(int cursorType) = 0;
  // |level| is CEF's log severity.
  virtual void onConsole(int level,
                         const std::string& source,
                         int line,
                         const std::string& message) = 0;
  // A dialog. True: the embedder answers it later with
  // ExtendedBrowserClient::replyToDialog(dialogId, ...). False: CEF's
  // default, which dismisses it.
  virtual bool onJsDialog(int dialogId,
                          JsDialogType type,
                          const std::string& defaultPromptText,
                          const std::string& message) = 0;
  // Dialog |dialogId| of onJsDialog went before it was answered: the page
  // closed it (a navigation). Answers to it do nothing now.
  virtual void onJsDialogClosed(int dialogId) = 0;
  // The answer to BrowserClient::evaluate: |value| is the result as JSON
  // when |ok|, the error's text when not.
  virtual void onEvalResult(const std::string& evalId, bool ok, std::string_view value) = 0;
  // The main frame's page called exposed function |name| from |origin|
  // with |argsJson|, a JSON array. The embedder answers, now or later, with
  // ExtendedBrowserClient::replyToCall(callId, ...).
  virtual void onPageCall(int64_t callId,
                          const std::string& name,
                          const std::string& origin,
                          const std::string& argsJson) = 0;
  // Whether the embedder answers the pages' requests (onRequest). Any thread.
  virtual bool asksRequests() const { return false; }
  // A request of the browser's pages waits for the embedder's answer
  // (ExtendedBrowserClient::answerRequest): |headers| are "Name: value"
  // lines, each ended by "\n".
  virtual void onRequest(int64_t /*requestId*/,
                         const std::string& /*method*/,
                         const std::string& /*url*/,
                         const std::string& /*headers*/) {}
  // The body of request |requestId|, full before, takes more now; or
  // nobody wants it any more, which the next piece handed over learns.
  virtual void onRequestBodyWanted(int64_t /*requestId*/) {}
  // Whether the embedder decides where a new window's page goes
  // (onNewWindow); otherwise it loads in this browser. Any thread.
  virtual bool decidesNewWindows() const { return false; }
  // The page asked for a new window on |url| as |disposition|
  // (dispositionName), by a user's gesture or not. True: the embedder
  // decides, and nothing opens unless it does; false: it loads in this
  // browser.
  virtual bool onNewWindow(const std::string& /*url*/,
                           const char* /*disposition*/,
                           bool /*userGesture*/) {
    return false;
  }
  // Whether the embedder answers servers' and proxies' requests for
  // credentials (onAuthRequest); otherwise they are cancelled. Any thread.
  virtual bool answersAuth() const { return false; }
  // On CEF's IO thread: |host|:|port| (a proxy when |isProxy|) asks for
  // credentials for |realm| by |scheme| ("basic", "digest"); |attempt| is 1,
  // or the try after credentials given were refused (AuthAttempts). The
  // embedder answers, now or later, with
  // ExtendedBrowserClient::answerAuth(authId, ...).
  virtual void onAuthRequest(int64_t /*authId*/,
                             bool /*isProxy*/,
                             const std::string& /*host*/,
                             int /*port*/,
                             const std::string& /*scheme*/,
                             const std::string& /*realm*/,
                             int /*attempt*/,
                             const std::string& /*originUrl*/) {}
  // Request |authId| of onAuthRequest went with the document that asked (a
  // new document in the main frame): answers to it are refused now.
  virtual void onAuthDismissed(int64_t /*authId*/) {}
  // Whether the embedder decides about bad certificates
  // (onCertificateError); otherwise CEF's default, Chrome's own handling,
  // refuses them. Any thread.
  virtual bool decidesCertificates() const { return false; }
  // A secure connection to |url| has a bad certificate (|error|, one of
  // CEF's ERR_CERT_ codes), of |subject| issued by |issuer|: its request
  // waits for ExtendedBrowserClient::answerCertificate(certificateId, ...).
  virtual void onCertificateError(int64_t /*certificateId*/,
                                  int /*error*/,
                                  const std::string& /*url*/,
                                  const std::string& /*subject*/,
                                  const std::string& /*issuer*/) {}
  // The navigation of certificate |certificateId| went before it was
  // decided (it failed, or another document took the main frame): answers
  // to it are refused now.
  virtual void onCertificateDismissed(int64_t /*certificateId*/) {}
  // Whether the embedder decides what the pages may use (onPermissionRequest);
  // otherwise CEF's own handling refuses them. Any thread.
  virtual bool decidesPermissions() const { return false; }
  // A page of |origin| asks for |permissions| (permissionNames): the
  // embedder grants or denies all of them, now or later, with
  // ExtendedBrowserClient::answerPermission(permissionId, ...).
  virtual void onPermissionRequest(int64_t /*permissionId*/,
                                   const std::string& /*origin*/,
                                   const std::string& /*permissions*/) {}
  // Request |permissionId| of onPermissionRequest went before it was
  // decided: CEF took a prompt away, or the document that asked for a
  // camera, microphone or screen went. Answers to it are refused now.
  virtual void onPermissionDismissed(int64_t /*permissionId*/) {}
  // Whether the embedder decides where downloads go (onDownloadStart);
  // otherwise they never start (CanDownload refuses them) and nothing is
  // written. Any thread.
  virtual bool decidesDownloads() const { return false; }
  // A download begins: the embedder answers, now or later, with
  // ExtendedBrowserClient::answerDownload(downloadId, ...). |totalBytes| is 0
  // while unknown.
  virtual void onDownloadStart(uint32_t /*downloadId*/,
                               const std::string& /*url*/,
                               const std::string& /*suggestedName*/,
                               const std::string& /*mimeType*/,
                               int64_t /*totalBytes*/) {}
  // A download's progress or end; ExtendedBrowserClient::controlDownload
  // cancels, pauses and resumes it.
  virtual void onDownloadUpdated(const DownloadProgress& /*progress*/) {}
  // Whether the embedder answers file dialogs (onFileDialog); otherwise they
  // are cancelled. Any thread.
  virtual bool answersFileDialogs() const { return false; }
  // A page's file input or a download's "Save as" asks for files in |mode|
  // (cef_file_dialog_mode_t): the embedder answers, now or later, with
  // ExtendedBrowserClient::answerFileDialog(dialogId, ...).
  virtual void onFileDialog(int64_t /*dialogId*/,
                            int /*mode*/,
                            const std::string& /*title*/,
                            const std::string& /*defaultPath*/,
                            const std::vector<AcceptedType>& /*accepted*/) {}
  // Whether the embedder shows context menus (onContextMenu); otherwise
  // none is shown, as in windowless CEF. Any thread.
  virtual bool showsContextMenus() const { return false; }
  // The page's context menu, of CEF's items: the embedder answers, now or
  // later, with ExtendedBrowserClient::answerContextMenu(menuId, ...).
  virtual void onContextMenu(int64_t /*menuId*/,
                             const ContextMenuTarget& /*target*/,
                             const std::vector<ContextMenuItem>& /*items*/) {}
  // What ExtendedBrowserClient::find found: |identifier| is CEF's; the
  // active match counts from 1 and lies at x, y, width, height; |find| is
  // the number find returned for the find this answers (one overtaken by a
  // later find before its result gets none).
  virtual void onFindResult(int /*identifier*/,
                            int /*count*/,
                            int /*activeOrdinal*/,
                            int /*x*/,
                            int /*y*/,
                            int /*width*/,
                            int /*height*/,
                            bool /*finalUpdate*/,
                            int /*find*/) {}
  // The PDF of ExtendedBrowserClient::printToPdf(pdfId, ...) is written at
  // |path|, or failed.
  virtual void onPdfResult(const std::string& /*pdfId*/, bool /*ok*/, const std::string& /*path*/) {
  }
  // Whether the embedder hears of the renderer process ending. Any thread.
  virtual bool watchesRenderProcess() const { return false; }
  // The page's renderer process ended: |status| is CEF's
  // cef_termination_status_t. The browser loads again when asked to.
  virtual void onRenderProcessTerminated(int /*status*/,
                                         int /*errorCode*/,
                                         const std::string& /*errorText*/) {}
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_BROWSEREVENTS_H_

// What a page did, as the browser client tells it to its embedding layer:
// loads, address and title, cursor, console, dialogs and script results.
// Texts are UTF-8. Called on CEF's UI thread, except where a method says.
#ifndef ONDREL_NATIVE_SHARED_BROWSEREVENTS_H_
#define ONDREL_NATIVE_SHARED_BROWSEREVENTS_H_

#include <cstdint>
#include <string>
#include <string_view>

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

class BrowserEvents {
 public:
  virtual ~BrowserEvents() = default;

  virtual void onLoadingState(bool isLoading, bool canGoBack, bool canGoForward) = 0;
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
  // credentials for |realm| by |scheme| ("basic", "digest"). The embedder
  // answers, now or later, with ExtendedBrowserClient::answerAuth(authId, ...).
  virtual void onAuthRequest(int64_t /*authId*/,
                             bool /*isProxy*/,
                             const std::string& /*host*/,
                             int /*port*/,
                             const std::string& /*scheme*/,
                             const std::string& /*realm*/,
                             const std::string& /*originUrl*/) {}
  // Whether the embedder decides about bad certificates
  // (onCertificateError); otherwise they are refused. Any thread.
  virtual bool decidesCertificates() const { return false; }
  // A secure connection to |url| has a bad certificate (|error|, one of
  // CEF's ERR_CERT_ codes), of |subject| issued by |issuer|: its request
  // waits for ExtendedBrowserClient::answerCertificate(certificateId, ...).
  virtual void onCertificateError(int64_t /*certificateId*/,
                                  int /*error*/,
                                  const std::string& /*url*/,
                                  const std::string& /*subject*/,
                                  const std::string& /*issuer*/) {}
  // Whether the embedder decides what the pages may use (onPermissionRequest);
  // otherwise every request is denied. Any thread.
  virtual bool decidesPermissions() const { return false; }
  // A page of |origin| asks for |permissions| (permissionNames): the
  // embedder grants or denies all of them, now or later, with
  // ExtendedBrowserClient::answerPermission(permissionId, ...).
  virtual void onPermissionRequest(int64_t /*permissionId*/,
                                   const std::string& /*origin*/,
                                   const std::string& /*permissions*/) {}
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

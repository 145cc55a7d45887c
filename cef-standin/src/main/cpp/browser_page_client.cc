// BrowserImpl as its page's client: what a page (Chromium's or a simulated
// one) reports, told to the embedder's handlers as CEF tells it.
#include <atomic>
#include <functional>
#include <optional>

#include "browser_impl.h"
#include "include/cef_display_handler.h"
#include "include/cef_jsdialog_handler.h"
#include "log.h"
#include "png_frame.h"
#include "probe_record.h"
#include "runtime.h"

namespace standin {
namespace {

// A page's dialog answered later through CEF's callback, from any thread:
// the first answer goes to the page on the UI thread, later ones are
// ignored, and a callback let go unanswered cancels the dialog
// (CefJSDialogCallbackImpl, javascript_dialog_manager.cc).
class DialogCallback : public CefJSDialogCallback {
 public:
  // The answer function is run through PostUi, never directly by this class, so it may touch page
  // state that belongs to the UI thread.
  explicit DialogCallback(std::function<void(bool, const std::string&)> answer)
      : answer_(std::move(answer)) {}
  // Runs when the embedder drops its last reference. The lambda copies answer_ because the posted
  // task outlives this object.
  ~DialogCallback() override {
    if (!answered_.exchange(true))
      Runtime::Get().PostUi([answer = answer_] { answer(false, ""); });
  }

  // CefJSDialogCallback methods:
  void Continue(bool success, const CefString& user_input) override {
    // The exchange tests and sets in one step, so of two threads answering at once exactly one
    // sees false and posts. A plain check followed by a store could let both through.
    if (answered_.exchange(true))
      return;
    Runtime::Get().PostUi(
        [answer = answer_, success, input = user_input.ToString()] { answer(success, input); });
  }

 private:
  // The function holds the browser and the dialog's shared state by reference count, so both last
  // as long as the embedder keeps this callback.
  const std::function<void(bool, const std::string&)> answer_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(DialogCallback);
};
// Any type other than "confirm" and "prompt" becomes an alert. OnPageDialog sends "beforeunload"
// to a different handler method, so that type does not get here.
cef_jsdialog_type_t DialogType(const std::string& type) {
  return type == "confirm"  ? JSDIALOGTYPE_CONFIRM
         : type == "prompt" ? JSDIALOGTYPE_PROMPT
                            : JSDIALOGTYPE_ALERT;
}
}  // namespace

void BrowserImpl::OnPageLoading(bool loading) {
  ReportLoading(loading);
}

void BrowserImpl::DocumentReplaced() {
  // CEF's own dialog for the page's input goes with the document that
  // asked (SelectFileListenerDestroyed, file_dialog_manager.cc): nothing of
  // it reaches the next one.
  if (native_file_dialog_ && native_file_dialog_->from_page) {
    native_file_dialog_->callback->Disconnect();
    native_file_dialog_.reset();
  }
}

void BrowserImpl::OnPageCommitted(const std::string& url) {
  prompts_.DismissAll();  // Chrome's PermissionRequestManager::DidFinishNavigation.
  DocumentReplaced();
  history_.Commit(url);
  FollowZoomOf(url);
  can_go_back_ = history_.CanGoBack();
  can_go_forward_ = history_.CanGoForward();
  // The frame has its new URL when the load starts, and the address is
  // told after (browser_contents_delegate.cc).
  CommitUrl(url);
  if (CefRefPtr<CefLoadHandler> load = LoadHandler())
    load->OnLoadStart(this, GetMainFrame(), TT_EXPLICIT);
  SetUrl(url);
}

void BrowserImpl::OnPageLoadEnd(int http_status) {
  if (CefRefPtr<CefLoadHandler> load = LoadHandler())
    load->OnLoadEnd(this, GetMainFrame(), http_status);
}

void BrowserImpl::OnPageErrorPage(const std::string& url) {
  prompts_.DismissAll();
  DocumentReplaced();
  history_.Commit(url);
  CommitUrl(url);
}

void BrowserImpl::OnPageNavigatedInDocument(const std::string& url) {
  history_.CommitInDocument(url);
  SetUrl(url);
  // No load comes for it; the history's change must still be told.
  ReportLoading(loading_);
}

namespace {

// Answered once; a callback let go unanswered cancels, as CEF's does.
class AuthCallback : public CefAuthCallback {
 public:
  // Holds a reference to the browser, so the browser outlives a login that the embedder answers
  // late. The request id tells the page which challenge the answer belongs to.
  AuthCallback(CefRefPtr<BrowserImpl> browser, std::string request_id)
      : browser_(std::move(browser)), request_id_(std::move(request_id)) {}
  ~AuthCallback() override { Answer(false, {}, {}); }

  // CefAuthCallback methods:
  void Continue(const CefString& username, const CefString& password) override {
    Answer(true, username.ToString(), password.ToString());
  }
  void Cancel() override { Answer(false, {}, {}); }

 private:
  // Continue, Cancel and the destructor all end here, and the first to arrive wins. The
  // destructor's call is therefore a no-op once the embedder has answered. The strings are taken
  // by value so they can be moved into the posted task.
  void Answer(bool provide, std::string username, std::string password) {
    if (answered_.exchange(true))
      return;
    Runtime::Get().PostUi(
        [browser = browser_, id = request_id_, provide, username = std::move(username),
         password = std::move(password)] { browser->AnswerAuth(id, provide, username, password); });
  }

  const CefRefPtr<BrowserImpl> browser_;
  const std::string request_id_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(AuthCallback);
};

// Continue or Cancel once; a callback let go unanswered refuses.
class CertificateCallback : public CefCallback {
 public:
  CertificateCallback(CefRefPtr<BrowserImpl> browser, int event_id)
      : browser_(std::move(browser)), event_id_(event_id) {}
  ~CertificateCallback() override { Answer(false); }

  // CefCallback methods:
  void Continue() override { Answer(true); }
  void Cancel() override { Answer(false); }

  bool Answered() const { return answered_; }

 private:
  // The same first-answer-wins rule as in AuthCallback. The task carries its own browser reference
  // and event id, since this object may be gone when it runs.
  void Answer(bool allow) {
    if (answered_.exchange(true))
      return;
    Runtime::Get().PostUi([browser = browser_, id = event_id_, allow] {
      browser->AnswerCertificateError(id, allow);
    });
  }

  const CefRefPtr<BrowserImpl> browser_;
  const int event_id_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(CertificateCallback);
};

// One name from a certificate, either subject or issuer. It keeps its own copy, so the embedder
// may hold it after the page's report has returned.
class Principal : public CefX509CertPrincipal {
 public:
  explicit Principal(X509Name name) : name_(std::move(name)) {}

  // CefX509CertPrincipal methods:
  CefString GetDisplayName() override { return name_.DisplayName(); }
  CefString GetCommonName() override { return name_.common_name; }
  void GetOrganizationNames(std::vector<CefString>& names) override {
    // Replaces whatever the caller's vector held; it does not append.
    names.assign(name_.organizations.begin(), name_.organizations.end());
  }

 private:
  const X509Name name_;

  IMPLEMENT_REFCOUNTING(Principal);
};

// Both principals are built once, in the constructor, so repeated calls to GetSubject or GetIssuer
// return the same object.
class Certificate : public CefX509Certificate {
 public:
  Certificate(X509Name subject, X509Name issuer)
      : subject_(new Principal(std::move(subject))), issuer_(new Principal(std::move(issuer))) {}

  // CefX509Certificate methods:
  CefRefPtr<CefX509CertPrincipal> GetSubject() override { return subject_; }
  CefRefPtr<CefX509CertPrincipal> GetIssuer() override { return issuer_; }

 private:
  const CefRefPtr<CefX509CertPrincipal> subject_;
  const CefRefPtr<CefX509CertPrincipal> issuer_;

  IMPLEMENT_REFCOUNTING(Certificate);
};

class SSLInfo : public CefSSLInfo {
 public:
  SSLInfo(cef_cert_status_t status, CefRefPtr<CefX509Certificate> certificate)
      : status_(status), certificate_(std::move(certificate)) {}

  // CefSSLInfo methods:
  cef_cert_status_t GetCertStatus() override { return status_; }
  CefRefPtr<CefX509Certificate> GetX509Certificate() override { return certificate_; }

 private:
  const cef_cert_status_t status_;
  const CefRefPtr<CefX509Certificate> certificate_;

  IMPLEMENT_REFCOUNTING(SSLInfo);
};

// As Chromium maps a certificate error to its status bit.
cef_cert_status_t CertStatusOf(cef_errorcode_t error) {
  switch (error) {
    case ERR_CERT_COMMON_NAME_INVALID:
      return CERT_STATUS_COMMON_NAME_INVALID;
    case ERR_CERT_DATE_INVALID:
      return CERT_STATUS_DATE_INVALID;
    case ERR_CERT_AUTHORITY_INVALID:
      return CERT_STATUS_AUTHORITY_INVALID;
    default:
      return CERT_STATUS_INVALID;
  }
}

}  // namespace

void BrowserImpl::OnPageCertificateError(int event_id,
                                         cef_errorcode_t error,
                                         const std::string& url,
                                         const X509Name& subject,
                                         const X509Name& issuer) {
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  CefRefPtr<CertificateCallback> callback = new CertificateCallback(this, event_id);
  CefRefPtr<CefSSLInfo> info =
      handler ? new SSLInfo(CertStatusOf(error), new Certificate(subject, issuer)) : nullptr;
  if (handler && handler->OnCertificateError(this, error, url, info, callback.get()))
    return;
  // Undecided, the error goes to Chrome's own handling, which denies a main
  // frame's document as Cancel does (certificate_query.cc,
  // chrome_content_browser_client_cef.cc); a callback run before false was
  // returned has decided already.
  if (callback->Answered())
    SLOG_ERROR << "Should return true from OnCertificateError when executing the callback";
  callback->Cancel();
}

void BrowserImpl::OnPageLeaveInterstitial(const std::string& url, bool proceed) {
  if (proceed) {
    // Chrome reloads the page it warned of (its SSLErrorControllerClient).
    history_.ExpectReload();
    Show(url);
  } else if (history_.CanGoBack()) {
    GoTo(-1);
  } else {
    // Where Chrome opens its new-tab page, which the stand-in has not.
    Navigate("about:blank");
  }
}

void BrowserImpl::AnswerCertificateError(int event_id, bool allow) {
  if (chromium_)
    chromium_->AnswerCertificateError(event_id, allow);
}

void BrowserImpl::OnPageAuthRequired(const std::string& request_id,
                                     const std::string& url,
                                     bool is_proxy,
                                     const std::string& origin,
                                     const std::string& scheme,
                                     const std::string& realm) {
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  CefRefPtr<CefAuthCallback> callback = new AuthCallback(this, request_id);
  // Without the switch CEF leaves the challenge to Chrome's own login
  // prompt, which a windowless browser never shows: the handler is not asked.
  CefRefPtr<CefCommandLine> command_line = Runtime::Get().GlobalCommandLine();
  if (!handler || !command_line || !command_line->HasSwitch("disable-chrome-login-prompt"))
    return;  // The callback, let go, cancels.
  // "scheme://host:port", as Chromium writes the challenger.
  const size_t colon = origin.rfind(':');
  const std::string host(HostOf(origin));
  const int port = colon != std::string::npos && colon > origin.find("://") + 2
                       ? std::atoi(origin.c_str() + colon + 1)
                       : (origin.rfind("https", 0) == 0 ? 443 : 80);
  CefRefPtr<BrowserImpl> self(this);
  // CEF's origin_url is the whole URL of the request that was challenged,
  // whatever its header says (CreateLoginDelegate in
  // chrome_content_browser_client_cef.cc, net_service/login_delegate.cc).
  Runtime::Get().PostIo([self, handler, callback, url, is_proxy, host, port, realm, scheme] {
    if (!handler->GetAuthCredentials(self, url, is_proxy, host, port, realm, scheme, callback))
      callback->Cancel();
  });
}

void BrowserImpl::AnswerAuth(const std::string& request_id,
                             bool provide,
                             const std::string& username,
                             const std::string& password) {
  if (chromium_)
    chromium_->AnswerAuth(request_id, provide, username, password);
}

void BrowserImpl::OnPageRendererGone(cef_termination_status_t status, int error_code) {
  TellRendererGone(status, error_code);
}

void BrowserImpl::TellRendererGone(cef_termination_status_t status, int error_code) {
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefRequestHandler> handler = client ? client->GetRequestHandler() : nullptr;
  if (!handler || !valid_)
    return;
  // CEF's text is SadTabView::ErrorToString(error_code)
  // (browser_contents_delegate.cc), what Chrome's "Aw, Snap!" page shows:
  // on Linux a signal's or exit code's number.
  handler->OnRenderProcessTerminated(this, status, error_code, std::to_string(error_code));
}

void BrowserImpl::OnPageTitle(const std::string& title) {
  if (CefRefPtr<CefDisplayHandler> display = DisplayHandler())
    display->OnTitleChange(this, title);
}

void BrowserImpl::OnPageConsole(cef_log_severity_t level,
                                const std::string& message,
                                const std::string& source,
                                int line) {
  if (CefRefPtr<CefDisplayHandler> display = DisplayHandler())
    display->OnConsoleMessage(this, level, message, source, line);
}

void BrowserImpl::OnPageCursor(cef_cursor_type_t type) {
  // No native cursor handle or custom image is supplied, so the embedder has to choose the cursor
  // from the type alone.
  if (CefRefPtr<CefDisplayHandler> display = DisplayHandler())
    display->OnCursorChange(this, 0, type, CefCursorInfo());
}

void BrowserImpl::OnPageDialog(const std::string& type,
                               const std::string& message,
                               const std::string& default_prompt,
                               const std::string& url,
                               bool reload) {
  const bool leaving = type == "beforeunload";
  auto dialog = std::make_shared<OpenDialog>();
  dialog_ = dialog;
  std::weak_ptr<ChromiumPage> page = chromium_;
  CefRefPtr<BrowserImpl> self(this);
  CefRefPtr<DialogCallback> callback =
      new DialogCallback([self, page, dialog, leaving](bool accept, const std::string& input) {
        if (!dialog->open)
          return;  // The page closed it already.
        dialog->open = false;
        // CEF's DialogClosed: the handler hears of it before the page goes on.
        if (dialog->handler && self->valid_) {
          dialog->handler->OnDialogClosed(self);
          dialog->handler->OnResetDialogState(self);
        }
        if (leaving && self->valid_)
          accept = self->BeforeUnloadFired(accept);
        if (auto alive = page.lock())
          alive->AnswerDialog(accept, input);
      });
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefJSDialogHandler> handler = client ? client->GetJSDialogHandler() : nullptr;
  bool handled = false;
  if (handler && leaving) {
    // CEF's own text, whatever the page set (javascript_dialog_manager.cc
    // RunBeforeUnloadDialog).
    handled = handler->OnBeforeUnloadDialog(this, "Is it OK to leave/reload this page?", reload,
                                            callback.get());
  } else if (handler) {
    bool suppress = false;
    handled = handler->OnJSDialog(this, url, DialogType(type), message, default_prompt,
                                  callback.get(), suppress);
  }
  if (handled) {
    dialog->handler = handler;
    return;
  }
  // As windowless CEF without a handler: a dialog is cancelled, a page
  // asking before it unloads is left (javascript_dialog_manager.cc).
  SLOG_ERROR << "Default dialog implementation requires a parent window handle; "
                "canceling the JS dialog";
  callback->Continue(leaving, "");
}

void BrowserImpl::CancelDialog() {
  // Moving the pointer out empties dialog_, so a later OnPageDialogClosed for the same dialog
  // finds nothing to do.
  std::shared_ptr<OpenDialog> dialog = std::move(dialog_);
  if (!dialog || !dialog->open)
    return;
  // A navigation cancels the page's dialog: the handler's state is reset
  // (content's CancelDialogs, javascript_dialog_manager.cc) and the page gets
  // no for an answer.
  dialog->open = false;
  if (dialog->handler)
    dialog->handler->OnResetDialogState(this);
  // The page is still waiting on its dialog, so it must be answered here; the embedder's callback
  // can no longer do it, now that the open flag is cleared.
  if (chromium_)
    chromium_->AnswerDialog(false, "");
}

// Unlike CancelDialog, this sends the page no answer, because the page itself has ended the
// dialog.
void BrowserImpl::OnPageDialogClosed() {
  std::shared_ptr<OpenDialog> dialog = std::move(dialog_);
  if (!dialog || !dialog->open)
    return;  // Answered through its callback.
  // The page closed it (a navigation): CEF resets the handler's dialogs and
  // its callback no longer reaches the page.
  dialog->open = false;
  if (dialog->handler)
    dialog->handler->OnResetDialogState(this);
}

// Only tells the handler; the history and the URL are left alone. OnPageErrorPage is what commits
// the error page.
void BrowserImpl::OnPageLoadError(cef_errorcode_t code,
                                  const std::string& text,
                                  const std::string& url) {
  if (CefRefPtr<CefLoadHandler> load = LoadHandler())
    load->OnLoadError(this, GetMainFrame(), code, text, url);
}

void BrowserImpl::OnPageFrame(const std::string& base64_png) {
  // Drops frames that arrive while a simulated page is shown, and those that come before the view
  // has a size, since the decoder needs the pixel dimensions.
  if (!showing_chromium_ || pixel_width_ <= 0 || pixel_height_ <= 0)
    return;
  // A frame that cannot be decoded is skipped with a warning and nothing is painted for it.
  if (!DecodePngFrame(base64_png, frame_, pixel_width_, pixel_height_)) {
    SLOG_WARNING << "browser " << id_ << ": a Chromium frame could not be decoded";
    return;
  }
  PaintView();
}

}  // namespace standin

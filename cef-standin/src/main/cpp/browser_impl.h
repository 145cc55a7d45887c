// One windowless browser of the simulated engine. Its CefBrowser and
// CefBrowserHost methods may be called from any thread: they record the call
// and queue the work for the UI thread, where all page state lives and every
// client handler is called, in call order.
#ifndef CEF_STANDIN_SRC_BROWSER_IMPL_H_
#define CEF_STANDIN_SRC_BROWSER_IMPL_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chromium_page.h"
#include "file_dialog_callback.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_devtools_message_observer.h"
#include "include/cef_jsdialog_handler.h"
#include "navigation_history.h"
#include "page.h"
#include "permission_prompts.h"
#include "task_queue.h"

namespace standin {

// What joins a DevTools observer to its browser. As CEF's registration does
// (libcef/browser/devtools/devtools_protocol_manager.cc), the registration
// holds the observer, and the browser reaches it only while both live.
// UI thread only.
struct DevToolsLink {
  CefRefPtr<CefDevToolsMessageObserver> observer;  // Null once the registration has gone.
};

class BrowserImpl : public CefBrowser, public CefBrowserHost, private PageClient {
 public:
  // UI thread: the answer to OnPagePermissionRequest, as the page sees it:
  // "granted", "denied", or "default" for a prompt nobody decided.
  void AnswerPermission(const PermissionRequest& request, const std::string& outcome);
  // UI thread: the prompts CEF shows for the page's permission requests.
  PermissionPrompts& Prompts() { return prompts_; }
  // UI thread: the answer to OnPageCertificateError.
  void AnswerCertificateError(int event_id, bool allow);
  // UI thread: the answer to OnPageAuthRequired.
  void AnswerAuth(const std::string& request_id,
                  bool provide,
                  const std::string& username,
                  const std::string& password);
  // Any thread: validates and queues the creation. False (logged) when the
  // browser cannot be created.
  static bool Create(const CefWindowInfo& window_info,
                     CefRefPtr<CefClient> client,
                     const std::string& url,
                     const CefBrowserSettings& settings);

  BrowserImpl(const BrowserImpl&) = delete;
  BrowserImpl& operator=(const BrowserImpl&) = delete;

  // CefBrowser methods:
  bool IsValid() override { return valid_; }
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool IsLoading() override { return loading_; }
  void Reload() override;
  void ReloadIgnoreCache() override;
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  bool CanGoBack() override { return can_go_back_; }
  void GoBack() override;
  bool CanGoForward() override { return can_go_forward_; }
  void GoForward() override;
  void StopLoad() override;

  // CefBrowserHost methods:
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  CefRefPtr<CefClient> GetClient() override;
  void WasResized() override;
  void Invalidate(PaintElementType type) override;
  void SendMouseClickEvent(const CefMouseEvent& event,
                           MouseButtonType type,
                           bool mouseUp,
                           int clickCount) override;
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
  void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override;
  void SendKeyEvent(const CefKeyEvent& event) override;
  void ImeSetComposition(const CefString& text,
                         const std::vector<CefCompositionUnderline>& underlines,
                         const CefRange& replacement_range,
                         const CefRange& selection_range) override;
  void ImeCommitText(const CefString& text,
                     const CefRange& replacement_range,
                     int relative_cursor_pos) override;
  void ImeFinishComposingText(bool keep_selection) override;
  void ImeCancelComposition() override;
  void SetFocus(bool focus) override;
  void SendCaptureLostEvent() override;
  double GetZoomLevel() override { return zoom_level_; }
  void SetZoomLevel(double zoomLevel) override;
  int GetWindowlessFrameRate() override;
  void SetWindowlessFrameRate(int frame_rate) override;
  bool SendDevToolsMessage(const void* message, size_t message_size) override;
  CefRefPtr<CefRegistration> AddDevToolsMessageObserver(
      CefRefPtr<CefDevToolsMessageObserver> observer) override;
  void PrintToPDF(const CefString& path,
                  const CefPdfPrintSettings& settings,
                  CefRefPtr<CefPdfPrintCallback> callback) override;
  void Find(const CefString& searchText, bool forward, bool matchCase, bool findNext) override;
  void StopFinding(bool clearSelection) override;

  // For the main frame's editing commands ("undo", "selectAll", ...); any thread.
  void Edit(const std::string& command);

  // For the main frame; any thread.
  void LoadURL(const std::string& url);
  std::string GetURL();
  void ExecuteJavaScript(const std::string& code);

  // UI thread: the browser goes at once, as CEF's DestroyBrowser (also
  // CefShutdown's, browser_info_manager.cc DestroyAllBrowsers): OnBeforeClose,
  // then it drops its client and acts on nothing more. Nothing is asked.
  void Destroy();

  // UI thread: the zoom level of |key| changed; a browser showing it follows.
  void ZoomChanged(const std::string& key);

  // UI thread: Chromium has gone with the browser's renderer (runtime.cc).
  void ChromiumGone(cef_termination_status_t status, int error_code);
  // UI thread: CEF's own file dialog, for one no dialog handler took
  // (file_dialog_manager.cc RunSelectFile: on Linux ui::SelectFileDialog,
  // GTK's chooser or the desktop portal, owned by no window; only with
  // multi_threaded_message_loop, which the stand-in refuses, is it
  // cancelled). The stand-in can show none: the dialog stays open as CEF's
  // does while nobody chooses, so |callback| is never answered (a page's
  // input waits, with no change event) until the browser closes or, for a
  // page's, its document goes. A second while one is open is cancelled, as
  // CEF's is. |from_page| for a page's input, not a download's "Save as".
  void RunNativeFileDialog(CefRefPtr<FileDialogCallback> callback, bool from_page);

 private:
  BrowserImpl(int id, CefRefPtr<CefClient> client, int frame_rate);

  // Records |call| for the probe; false once CEF has shut down.
  bool Record(const std::string& call);
  // Records |call| and runs |work| on the UI thread while the browser lives.
  void Queue(const std::string& call, std::function<void()> work);
  // The same, but at once when called on the UI thread, as CEF runs the
  // methods whose effect a later callback depends on.
  void RunOrQueue(const std::string& call, std::function<void()> work);

  // PageClient methods (UI thread); the simulated pages report
  // their loads through them too:
  void OnPageLoading(bool loading) override;
  void OnPageCommitted(const std::string& url) override;
  void OnPageLoadEnd(int http_status) override;
  void OnPageLoadError(cef_errorcode_t code,
                       const std::string& text,
                       const std::string& url) override;
  void OnPageErrorPage(const std::string& url) override;
  void OnPageFrame(const std::string& base64_png) override;
  void OnPageNavigatedInDocument(const std::string& url) override;
  void OnPageTitle(const std::string& title) override;
  void OnPageConsole(cef_log_severity_t level,
                     const std::string& message,
                     const std::string& source,
                     int line) override;
  void OnPageCursor(cef_cursor_type_t type) override;
  void OnPageDialog(const std::string& type,
                    const std::string& message,
                    const std::string& default_prompt,
                    const std::string& url,
                    bool reload) override;
  void OnPageDialogClosed() override;
  void OnPagePopupRequest(const std::string& url,
                          const std::string& name,
                          cef_window_open_disposition_t disposition,
                          bool user_gesture,
                          bool from_tab) override;
  void OnPagePopupShow(bool show) override;
  void OnPagePopupSize(const CefRect& rect) override;
  void OnPagePopupFrame(const std::string& base64_png) override;
  void OnPageDevToolsEvent(const std::string& method, const std::string& params) override;
  void OnPageRequest(PausedRequest request) override;
  void OnPageRendererGone(cef_termination_status_t status, int error_code) override;
  void OnPagePermissionRequest(const PermissionRequest& request) override;
  void OnPageCertificateError(int event_id,
                              cef_errorcode_t error,
                              const std::string& url,
                              const X509Name& subject,
                              const X509Name& issuer) override;
  void OnPageLeaveInterstitial(const std::string& url, bool proceed) override;
  void OnPageAuthRequired(const std::string& request_id,
                          const std::string& url,
                          bool is_proxy,
                          const std::string& origin,
                          const std::string& scheme,
                          const std::string& realm) override;
  void OnPageFileChooser(const FileChooser& chooser) override;
  void OnPageFilePicker(const FileChooser& chooser);
  void OnPageContextMenu(const ContextMenuInfo& menu) override;
  void OnPageDownload(DownloadStart start) override;
  // Carries out a context menu's command as CEF's menu manager does
  // (ExecuteDefaultCommand).
  void RunMenuCommand(int command_id);
  // Requests go to the client's request handler while it has one.
  void InterceptIfAsked();

  // UI thread only from here on.
  void OnCreated(const std::string& url);
  // CEF's close (AlloyBrowserHostImpl::CloseBrowser, CloseContents,
  // BeforeUnloadFired in libcef/browser/alloy/alloy_browser_host_impl.cc):
  // the page's before-unload handler runs first, then DoClose is asked, a
  // forced close included, and only its false lets the browser go.
  void StartClose(bool force);
  void CloseContents();
  // A before-unload dialog's answer |proceed| as the page gets it while a
  // close waits: a forced close goes on whatever the answer, an unforced
  // one answered no is called off.
  bool BeforeUnloadFired(bool proceed);
  // A new entry in the history, then shown.
  void Navigate(const std::string& url);
  // The history's entry |offset| from the current one, shown again.
  void GoTo(int offset);
  void Show(const std::string& url);
  // The main frame's URL, told (SetUrl) or not (CommitUrl: an error page).
  void SetUrl(const std::string& url);
  void CommitUrl(const std::string& url);
  // A navigation closes the page's dialog, if one is open.
  void CancelDialog();
  // A new document replaced the page's.
  void DocumentReplaced();
  // CEF's loading state, with the history's, when it changed.
  void ReportLoading(bool loading);
  // The page shown is at |url|: its host's zoom level applies.
  void FollowZoomOf(const std::string& url);
  void ApplyZoom();
  // Answers DevTools method |id| to the observers with Chromium's answer.
  void AnswerDevTools(int id, ChromiumEngine::RawAnswer answer);
  void NavigateChromium(const std::string& url);
  // DevTools methods sent before the first page: to its Chromium page, or
  // answered as a simulated page answers them.
  void SendEarlyDevToolsMethods();
  void ReloadPage(bool ignore_cache);
  // The whole failed-load sequence of a simulated page: its error, then
  // the error page shown in its place.
  void FailLoad(cef_errorcode_t error, const std::string& url);
  // A load that fails with |error| showing nothing (aborted, or refused
  // once Chromium has gone): the page shown stays.
  void RefuseLoad(cef_errorcode_t error, const std::string& url);
  // CEF's OnRenderProcessTerminated, with its text.
  void TellRendererGone(cef_termination_status_t status, int error_code);
  ViewGeometry Geometry() const;
  bool UpdateGeometry();
  void RenderContent();
  void PaintView();
  void PressAt(int x, int y, cef_mouse_button_type_t button);
  void TogglePopup();
  void PaintPopup();
  void AnimationFrame(uint64_t generation);
  CefRefPtr<CefRenderHandler> RenderHandler();
  CefRefPtr<CefLoadHandler> LoadHandler();
  CefRefPtr<CefDisplayHandler> DisplayHandler();

  const int id_;
  // CefBrowserSettings.windowless_frame_rate, as SetWindowlessFrameRate
  // leaves it. UI thread only.
  int windowless_frame_rate_;
  std::atomic<bool> valid_{true};
  std::atomic<bool> loading_{false};
  std::atomic<bool> can_go_back_{false};
  std::atomic<bool> can_go_forward_{false};
  std::atomic<double> zoom_level_{0.0};
  // Set by SetWindowlessFrameRate: the most frames a second of a simulated
  // page, 0 for none. UI thread only.
  int frame_rate_limit_ = 0;

  // Guards |client_| and |url_|, which other threads read.
  std::mutex mutex_;
  CefRefPtr<CefClient> client_;
  std::string url_;

  // UI thread only.
  Page page_;
  bool page_loaded_ = false;
  bool geometry_known_ = false;
  float scale_ = 1.0f;
  int pixel_width_ = 0;
  int pixel_height_ = 0;
  int view_width_ = 0;
  int view_height_ = 0;
  std::vector<uint32_t> frame_;
  bool popup_shown_ = false;
  CefRect popup_rect_;  // View coordinates.
  std::vector<uint32_t> popup_frame_;
  int popup_pixel_width_ = 0;
  int popup_pixel_height_ = 0;
  // CEF's destruction state: none, a close waiting for the page
  // (pending), or one that goes on whatever the page says (accepted).
  enum class Destruction { kNone, kPending, kAccepted };
  Destruction destruction_ = Destruction::kNone;
  uint64_t generation_ = 0;                 // Bumped by navigation and close.
  std::shared_ptr<ChromiumPage> chromium_;  // Opened on the first Chromium URL.
  bool shown_any_ = false;                  // A first page was asked for.
  std::optional<std::string> initial_url_;  // The address created with, until it loads.
  struct EarlyDevToolsMethod {
    int id;
    std::string method;
    Json params;
  };
  std::vector<EarlyDevToolsMethod> devtools_early_;
  bool showing_chromium_ = false;
  uint32_t frame_counter_ = 0;
  TaskQueue::Clock::time_point next_frame_due_{};
  NavigationHistory history_;
  std::string zoom_key_;  // Whose zoom level the page shows.
  int next_popup_id_ = 1;
  // The page's dialog waiting for its answer, if any.
  struct OpenDialog {
    bool open = true;
    CefRefPtr<CefJSDialogHandler> handler;  // The one that took it.
  };
  std::shared_ptr<OpenDialog> dialog_;
  std::array<bool, 3> told_loading_ = {false, false, false};  // loading, back, forward
  // The registrations of DevTools observers, while this browser lives.
  std::vector<std::shared_ptr<DevToolsLink>> devtools_links_;
  bool devtools_attached_ = false;  // A DevTools message was sent.

  PermissionPrompts prompts_{*this};  // UI thread.
  int find_id_ = 0;                   // UI thread: the last Find's request id.
  bool find_stopped_ = false;         // UI thread: StopFinding came after the last Find.
  std::string find_text_;             // UI thread: what the last Find searched for.
  bool find_match_case_ = false;
  // The context menu the client shows, until it is answered.
  struct OpenMenu {
    bool open = true;
    ContextMenuInfo info;
    CefRefPtr<CefContextMenuHandler> handler;
  };
  std::shared_ptr<OpenMenu> menu_;  // UI thread.
  struct NativeFileDialog {
    CefRefPtr<FileDialogCallback> callback;
    bool from_page = false;
  };
  std::optional<NativeFileDialog> native_file_dialog_;  // UI thread.

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_BROWSER_IMPL_H_

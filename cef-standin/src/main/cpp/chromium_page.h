// One browser's page in Chromium: a target with its own session. Turns the
// browser's geometry, input and navigation into DevTools commands and
// Chromium's events and frames back into the browser's callbacks. The page
// renders a frame only when sent one (begin-frame control), at the browser's
// frame rate, as CEF's compositor runs at it. UI thread only.
#ifndef CEF_STANDIN_SRC_CHROMIUM_PAGE_H_
#define CEF_STANDIN_SRC_CHROMIUM_PAGE_H_

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chromium_engine.h"
#include "download_start.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"
#include "ordered_sender.h"
#include "resource_request.h"
#include "select_popup.h"
#include "x509_names.h"

namespace standin {

// What a page reports to its browser, in the order CEF tells it
// (libcef/browser/browser_contents_delegate.cc): a Chromium page and a
// simulated one alike.
// A page asks permission: its kind ("geolocation", "notifications",
// "clipboard", or "media" with audio and video) and the origin of the
// context that asks.
struct PermissionRequest {
  int context_id = 0;
  int64_t id = 0;
  std::string kind;
  bool audio = false;
  bool video = false;
  std::string origin;
};

// A page's right click, as Chromium's ContextMenuParams hold it: where (in
// view coordinates), on what, and what may be edited there.
struct ContextMenuInfo {
  int x = 0;
  int y = 0;
  std::string frame_url;  // Empty for the main frame.
  std::string link_url;
  std::string unfiltered_link_url;
  std::string source_url;
  int media_type = 0;  // cef_context_menu_media_type_t
  int media_flags = 0;
  bool has_image_contents = false;
  std::string title_text;
  std::string selection_text;
  bool editable = false;
  int edit_flags = 0;  // cef_context_menu_edit_state_flags_t
  std::string frame_charset;
  bool spellcheck = false;
};

// A page's file input asks for files, in one of CEF's dialog modes, with
// what its accept attribute lists; or a page's file system picker does
// (|picker_id| not 0), its types each with its extensions (no dot) and its
// description, and a save picker's suggested name.
struct FileChooser {
  int backend_node_id = 0;
  cef_file_dialog_mode_t mode = FILE_DIALOG_OPEN;
  std::vector<std::string> accept;
  int64_t picker_id = 0;
  int context_id = 0;
  bool folder_picker = false;
  std::string suggested_name;
  std::vector<std::vector<std::string>> picker_extensions;
  std::vector<std::string> picker_descriptions;
};

// What finding found: matches, the active one (from 1), and its box in view
// coordinates.
struct FindResult {
  int count = 0;
  int active = 0;
  CefRect rect;
};

class PageClient {
 public:
  // The main frame started or stopped loading a document.
  virtual void OnPageLoading(bool loading) = 0;
  // A new document committed at |url|: its load starts, its address changes.
  virtual void OnPageCommitted(const std::string& url) = 0;
  // The committed document loaded, with its HTTP status.
  virtual void OnPageLoadEnd(int http_status) = 0;
  // A load failed: its document never committed (no start, no address
  // change), or it was cancelled. |text| is Chromium's short name,
  // "ERR_NAME_NOT_RESOLVED".
  virtual void OnPageLoadError(cef_errorcode_t code,
                               const std::string& text,
                               const std::string& url) = 0;
  // Chromium's error page stands for |url|, which failed: it is the main
  // frame's URL and an entry of the history, but no address change. Its
  // load ends as a document's does, with no HTTP status.
  virtual void OnPageErrorPage(const std::string& url) = 0;
  // Returns once the frame has been painted: Chromium is acknowledged then.
  virtual void OnPageFrame(const std::string& base64_png) = 0;
  // A fragment or history.pushState moved the main frame's address: no load.
  virtual void OnPageNavigatedInDocument(const std::string& url) = 0;
  virtual void OnPageTitle(const std::string& title) = 0;
  virtual void OnPageConsole(cef_log_severity_t level,
                             const std::string& message,
                             const std::string& source,
                             int line) = 0;
  virtual void OnPageCursor(cef_cursor_type_t type) = 0;
  // A dialog opened: |type| "alert", "confirm", "prompt" or "beforeunload"
  // (|reload| when a reload asks to leave).
  // The client answers it, now or later, with ChromiumPage::AnswerDialog.
  virtual void OnPageDialog(const std::string& type,
                            const std::string& message,
                            const std::string& default_prompt,
                            const std::string& url,
                            bool reload) = 0;
  // The dialog is gone: answered, or closed by the page (a navigation).
  virtual void OnPageDialogClosed() = 0;
  // The page asks for a new window on |url| (empty when none), named
  // |name|, as CEF's |disposition|, by a user's gesture or not; |from_tab|
  // for a link clicked with the middle button or a modifier.
  virtual void OnPagePopupRequest(const std::string& url,
                                  const std::string& name,
                                  cef_window_open_disposition_t disposition,
                                  bool user_gesture,
                                  bool from_tab) = 0;
  // A <select>'s list: shown or hidden, placed (view coordinates), drawn.
  virtual void OnPagePopupShow(bool show) = 0;
  virtual void OnPagePopupSize(const CefRect& rect) = 0;
  virtual void OnPagePopupFrame(const std::string& base64_png) = 0;
  // An event of the embedder's own DevTools session, as Chromium wrote it.
  virtual void OnPageDevToolsEvent(const std::string& method, const std::string& params) = 0;
  // A request waits for the client's outcome (ChromiumPage::AnswerRequest),
  // once InterceptRequests was asked for.
  virtual void OnPageRequest(PausedRequest request) = 0;
  // Answered by ChromiumPage::AnswerPermission.
  virtual void OnPagePermissionRequest(const PermissionRequest& request) = 0;
  // A secure connection's certificate is bad: answered by
  // ChromiumPage::AnswerCertificateError, the request waiting meanwhile.
  virtual void OnPageCertificateError(int event_id,
                                      cef_errorcode_t error,
                                      const std::string& url,
                                      const X509Name& subject,
                                      const X509Name& issuer) = 0;
  // The user chose on Chrome's warning page for a certificate it refused
  // (|url|'s): to go on to |url| (its certificate is trusted now), or back
  // to safety.
  virtual void OnPageLeaveInterstitial(const std::string& url, bool proceed) = 0;
  // The request for |url| needs credentials for |origin| (a proxy's, or a
  // server's): answered by ChromiumPage::AnswerAuth.
  virtual void OnPageAuthRequired(const std::string& request_id,
                                  const std::string& url,
                                  bool is_proxy,
                                  const std::string& origin,
                                  const std::string& scheme,
                                  const std::string& realm) = 0;
  // Answered by ChromiumPage::AnswerFileChooser.
  virtual void OnPageFileChooser(const FileChooser& chooser) = 0;
  virtual void OnPageContextMenu(const ContextMenuInfo& menu) = 0;
  // A page of this browser began a download.
  virtual void OnPageDownload(DownloadStart start) = 0;
  // The page's renderer process ended, as CEF tells it.
  virtual void OnPageRendererGone(cef_termination_status_t status, int error_code) = 0;

 protected:
  ~PageClient() = default;
};

struct ViewGeometry {
  int width = 0;  // view size, in view coordinates
  int height = 0;
  float scale = 1.0f;
  int pixel_width = 0;  // the frame's size
  int pixel_height = 0;
};

class ChromiumPage : public std::enable_shared_from_this<ChromiumPage>,
                     private SelectPopup::Delegate {
 public:
  // Opens a target sized to |geometry|, rendering |frame_rate| frames a
  // second; navigations wait until it is there.
  static std::shared_ptr<ChromiumPage> Open(ChromiumEngine& engine,
                                            PageClient& client,
                                            const ViewGeometry& geometry,
                                            int frame_rate);
  ChromiumPage(const ChromiumPage&) = delete;
  ChromiumPage& operator=(const ChromiumPage&) = delete;
  ~ChromiumPage();

  void Navigate(const std::string& url);
  void Reload(bool ignore_cache);
  void StopLoad();
  void Resize(const ViewGeometry& geometry);
  // CEF's zoom factor: 1.2 to the power of the zoom level.
  void SetZoom(double factor);
  // The page renders at most |fps| (1 or more) frames a second.
  void SetFrameRate(int fps);
  // CEF's mouse event: |type| "mousePressed", "mouseReleased" or "mouseMoved".
  void Mouse(const char* type,
             int x,
             int y,
             uint32_t modifiers,
             cef_mouse_button_type_t button,
             int click_count);
  void Wheel(int x, int y, uint32_t modifiers, int delta_x, int delta_y);
  void Key(cef_key_event_type_t type,
           uint32_t modifiers,
           int windows_key_code,
           int native_key_code,
           char16_t character);
  void InsertText(const std::string& text);
  void SetFocus(bool focus);
  // Runs |code| in the main frame; its result is dropped.
  void ExecuteScript(const std::string& code);
  // Any DevTools method, in a session of the embedder's own (as CEF
  // attaches its own client), so that the domains it enables and the
  // bindings it adds are its own, and their events go to it alone.
  void SendMethod(const std::string& method, Json params, ChromiumEngine::RawReply reply);
  void AnswerDialog(bool accept, const std::string& prompt_text);
  // From now on every request of the page waits for OnPageRequest's
  // answer; navigations asked for meanwhile wait until that is in place.
  void InterceptRequests();
  void AnswerRequest(const std::string& request_id, const RequestOutcome& outcome);
  // Answers the page's request of OnPagePermissionRequest as |outcome|
  // says: "granted", "denied", or "default" for a prompt nobody decided.
  void AnswerPermission(const PermissionRequest& request, const std::string& outcome);
  // |origin| ("https://a.test") decided |kind| as |state|, "granted" or
  // "denied": its documents, open and to come, know it.
  void PermissionKnown(const std::string& origin,
                       const std::string& kind,
                       const std::string& state);
  // Goes on despite the certificate of OnPageCertificateError, or is
  // denied: the document then fails with the error and Chrome's warning
  // page stands for it.
  void AnswerCertificateError(int event_id, bool allow);
  // Credentials for a request of OnPageAuthRequired, or its cancellation.
  void AnswerAuth(const std::string& request_id,
                  bool provide,
                  const std::string& username,
                  const std::string& password);
  // Blink's editing command ("copy", "selectAll", ...) where the page's
  // focus is, as a key binding runs it; the desktop's clipboard takes part.
  void Edit(const std::string& command);
  // Finds |text| in the main frame, as CefBrowserHost::Find does.
  void Find(const std::string& text,
            bool forward,
            bool match_case,
            bool find_next,
            std::function<void(const FindResult&)> found);
  void StopFinding(bool clear_selection);
  // The page as a PDF (Page.printToPDF's |options|): its bytes, or empty
  // with an error.
  void PrintToPdf(Json options, std::function<void(std::string pdf, std::string error)> done);
  // The files of OnPageFileChooser, or none to cancel.
  void AnswerFileChooser(int backend_node_id, const std::vector<std::string>& files);
  // A file system picker of OnPageFileChooser ends as cancelled.
  void AnswerPicker(int context_id, int64_t picker_id);
  // Paints the view again, whether or not it changed
  // (CefBrowserHost::Invalidate(PET_VIEW)); the select's list likewise.
  void Invalidate();
  void InvalidatePopup();
  // Shows no more frames until the next Navigate.
  void Hide();
  // Closes the page as a browser's close does: its before-unload handler
  // runs (a dialog it asks for comes through OnPageDialog; answered no, the
  // close is called off and the page stays), then its unload handlers, and
  // the target goes. |closed| runs then, or at once when there is no page
  // to ask, or once Chromium has gone.
  void CloseAskingPage(std::function<void()> closed);
  // The close asked for is called off: |closed| will not run.
  void KeepOpen();
  // Closes the target; nothing is reported to the client afterwards.
  void Close();
  // Chromium has gone: a load not yet committed fails (its network went
  // with it), one under way ends, then the page closes.
  void Abandon();

 private:
  ChromiumPage(ChromiumEngine& engine,
               PageClient& client,
               const ViewGeometry& geometry,
               int frame_rate);
  void Attach();
  void OnEvent(const std::string& method, const Json& params);
  void AttachEmbedderSession();
  // The target could not be made: what waited for it is answered.
  void FailEarlyMethods();
  // The session is set up and requests are intercepted when asked for.
  bool Ready() const;
  // Once set up: enables interception when wanted, else sends what waited.
  void OnReady();
  // Sends what waits for the embedder's session, or fails it.
  void SendEmbedderMethods();
  // Chromium's screencast sends every frame drawn.
  void OnScreencastFrame(const Json& params);
  // A point of the view as DevTools' input takes it: in the pixels of the
  // view the page is drawn into (ApplyGeometry).
  double InputPoint(int view_coordinate) const { return view_coordinate * geometry_.scale; }
  // The next frame, when due and none is on its way (CEF's
  // begin_frame_pending_): one HeadlessExperimental.beginFrame.
  void ScheduleFrame();
  void BeginFrame();
  void OnFrameDone(uint64_t frame, const Json& result, const std::string& error);
  void Present(std::string base64_png);
  void OnBinding(const std::string& name, const std::string& payload);
  void OnConsole(const Json& params);
  void OnCertificateError(int event_id, const std::string& error, const std::string& url);
  void DecideCertificate(int event_id,
                         cef_errorcode_t error,
                         const std::string& url,
                         bool main_frame,
                         const std::string& key,
                         const X509Name& subject,
                         const X509Name& issuer);
  // The refused document failed: its error is told, and Chrome's warning
  // page loads in its place.
  void ShowInterstitial();
  void OnInterstitialCommand(const std::string& command);
  // Whether |url| is the interstitial's, as Chromium writes URLs.
  bool RefusedForItsCertificate(const std::string& url) const;
  void OnPermissionAsked(int context_id, const std::string& payload);
  void OnPickerAsked(int context_id, const std::string& payload);
  // From now on the page hears of every decision; the script of its
  // documents that asks for permissions, with those decided so far.
  std::string WatchPermissions();
  void OnFileChooserOpened(const Json& params);
  void OnContextMenu(const std::string& payload);
  void OnDownloadWillBegin(const Json& params);
  // Input through the desktop's clipboard: synced before a paste, told
  // after a copy.
  void SyncClipboard(bool before_paste);
  // Whether a key down is a shortcut that pastes (|before|) or copies.
  static bool UsesClipboard(cef_key_event_type_t type,
                            int windows_key_code,
                            uint32_t modifiers,
                            bool before);
  void OnRequestPaused(const Json& params);
  void ApplyGeometry();
  void RestartScreencast();
  // Unordered: the stand-in's own questions and acknowledgements.
  void Send(const std::string& method, Json params, ChromiumEngine::Reply reply = nullptr);
  // The embedder's calls, in the order it made them.
  void SendInOrder(OrderedSender::Kind kind,
                   bool settles,
                   const std::string& method,
                   Json params,
                   ChromiumEngine::Reply reply = nullptr);
  // Wraps |reply| so it does nothing once this page is gone.
  ChromiumEngine::Reply Guarded(
      std::function<void(ChromiumPage&, const Json&, const std::string&)> reply);
  // A new document's load begins: CEF's loading state.
  void BeginLoad();
  // The load of |url| failed with Chromium's error |text| ("net::ERR_..."):
  // told once.
  void ReportFailure(const std::string& text, const std::string& url);
  // The URL CEF tells for the navigation |answer| ends: where its redirects
  // led, or |asked| as Chromium writes it.
  std::string NavigationUrl(const Json& answer, const std::string& asked);
  // The cursor over the element under the mouse; one question at a time.
  void AskCursor();

  // SelectPopup::Delegate methods:
  void OnSelectPopupShow(bool show) override;
  void OnSelectPopupSize(const CefRect& rect) override;
  void OnSelectPopupFrame(const std::string& base64_png) override;
  void OnSelectOptionChosen(int index) override;

  ChromiumEngine& engine_;
  PageClient* client_;  // Null once closed.
  ViewGeometry geometry_;
  double zoom_ = 1.0;
  std::string target_id_;
  // Certificate errors told to the client, by event.
  struct CertificateAsked {
    std::string url;
    cef_errorcode_t error;
    std::string key;  // The certificate's, as Runtime keeps those let through.
  };
  std::map<int, CertificateAsked> certificate_errors_;
  // The main frame's document refused for its certificate, and Chrome's
  // warning page standing for it: from the refusal until the document
  // fails, while the page loads, and once it is shown.
  struct Interstitial {
    enum class Stage { kRefused, kLoading, kShown };
    CertificateAsked refused;
    Stage stage = Stage::kRefused;
  };
  std::optional<Interstitial> interstitial_;
  std::string interstitial_page_;  // The warning page's data: URL, once loaded.
  // The origin of each of the page's script contexts, as Chromium tells it.
  std::map<int, std::string> context_origins_;
  std::string session_;
  // The embedder's session: attached on its first method; methods sent
  // before that wait for it, in order.
  enum class EmbedderSession { kNone, kAttaching, kAttached, kFailed };
  EmbedderSession embedder_state_ = EmbedderSession::kNone;
  std::string embedder_session_;
  struct EmbedderMethod {
    std::string method;
    Json params;
    ChromiumEngine::RawReply reply;
  };
  std::deque<EmbedderMethod> embedder_waiting_;
  std::deque<EmbedderMethod> early_methods_;  // Sent before the target was there.
  size_t setup_done_ = 0;                     // Steps answered of the session's setup.
  enum class Interception { kOff, kWanted, kEnabling, kOn };
  Interception interception_ = Interception::kOff;
  bool reload_waiting_ = false;  // With ignore_cache_waiting_, until interception is on.
  bool ignore_cache_waiting_ = false;
  std::optional<std::string> waiting_url_;  // Navigation before that.
  std::string url_;
  bool shown_ = false;
  bool reloading_ = false;  // See OnEvent.
  bool loading_ = false;
  bool committed_ = false;   // The load's document committed.
  uint64_t documents_ = 0;   // The main frame's documents so far.
  bool failed_ = false;      // The load's failure was told.
  bool error_page_ = false;  // What committed is Chrome's page for that failure.
  // The main frame's document request: its DevTools id and URL.
  std::string document_request_;
  std::string document_url_;
  // Where a navigation's redirects led, by its loader id, until it is answered.
  std::deque<std::pair<std::string, std::string>> redirected_;
  int http_status_ = 0;
  std::string title_;
  // Begin frames: one every |frame_interval_|, the next due at |next_frame_|.
  std::chrono::steady_clock::duration frame_interval_{};
  std::chrono::steady_clock::time_point next_frame_{};
  std::chrono::steady_clock::time_point last_frame_{};  // When the latest was sent.
  uint64_t frames_sent_ = 0;                            // The latest one's number.
  bool frame_out_ = false;                              // It is not answered yet.
  bool frame_shoots_ = false;                           // It asked for a screenshot.
  uint64_t frame_scheduled_ = 0;    // The scheduled task that may send the next.
  bool screenshot_wanted_ = false;  // The next frame comes with a screenshot.
  int drawn_unsent_ = 0;            // Frames drawn since the screencast's last.
  bool after_shot_ = false;         // The last frame came with a screenshot.
  OrderedSender ordered_;
  std::shared_ptr<SelectPopup> select_;  // Made at the first select opened.
  // The cursor: the mouse position still to ask about, and whether a
  // question is out.
  std::optional<std::pair<int, int>> cursor_at_;
  bool cursor_asked_ = false;
  int copies_told_ = 0;  // By the page's copy events (the clipboard script).
  std::optional<cef_cursor_type_t> cursor_;
  char16_t high_surrogate_ = 0;  // The first half of a character, when split.
  // What the latest documents were asked and answered with, by URL: a
  // download begun from one tells its method, type and disposition.
  struct DocumentSeen {
    std::string method;
    std::string mime_type;
    std::string content_disposition;
  };
  std::deque<std::pair<std::string, DocumentSeen>> documents_seen_;
  DocumentSeen& SeenDocument(const std::string& url);
  // The documents' requests waiting for the client's outcome, by id: one
  // answered here is a response no Network domain sees, which a download
  // begun from it tells.
  std::map<std::string, std::string> paused_documents_;
  void AnsweredDocument(const std::string& url, const RequestOutcome& outcome);
  // The types of the latest blobs given an address, by address: a download
  // of one tells it.
  std::deque<std::pair<std::string, std::string>> blob_types_;
  void OnBlobAddress(const std::string& payload);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_PAGE_H_

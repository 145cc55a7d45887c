// BrowserImpl as CEF's browser and host: the embedder's calls queued for
// the UI thread in order, and what they do; loads and history.
#include "browser_impl.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "include/cef_display_handler.h"

#include "log.h"
#include "net_errors.h"
#include "probe_record.h"
#include "runtime.h"

namespace standin {
namespace {

// CEF's windowless frame rate (libcef/browser/osr/osr_util.cc): what is
// below 1 is the default, 30; nothing above is cut.
int ClampFrameRate(int frame_rate) {
  return frame_rate < 1 ? 30 : frame_rate;
}

// The main frame: a view on its browser, made fresh for each caller.
class MainFrame : public CefFrame {
 public:
  explicit MainFrame(CefRefPtr<BrowserImpl> browser) : browser_(std::move(browser)) {}

  // CefFrame methods:
  bool IsValid() override { return browser_->IsValid(); }
  void LoadURL(const CefString& url) override { browser_->LoadURL(url.ToString()); }
  bool IsMain() override { return true; }
  CefString GetURL() override { return browser_->GetURL(); }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
  void ExecuteJavaScript(const CefString& code, const CefString&, int) override {
    browser_->ExecuteJavaScript(code.ToString());
  }
  void Undo() override { browser_->Edit("undo"); }
  void Redo() override { browser_->Edit("redo"); }
  void Cut() override { browser_->Edit("cut"); }
  void Copy() override { browser_->Edit("copy"); }
  void Paste() override { browser_->Edit("paste"); }
  void PasteAndMatchStyle() override { browser_->Edit("pasteAndMatchStyle"); }
  void Delete() override { browser_->Edit("delete"); }
  void SelectAll() override { browser_->Edit("selectAll"); }

 private:
  // Keeps the BrowserImpl object alive for as long as someone holds the frame.
  CefRefPtr<BrowserImpl> browser_;

  IMPLEMENT_REFCOUNTING(MainFrame);
};

// The mouse part of a recorded call, such as "x=10 y=20 modifiers=16"; readers of the probe
// records depend on this form.
std::string MouseText(const CefMouseEvent& e) {
  return "x=" + std::to_string(e.x) + " y=" + std::to_string(e.y) +
         " modifiers=" + std::to_string(e.modifiers);
}

// While it lives, its observer hears the browser's DevTools messages.
class DevToolsRegistration : public CefRegistration {
 public:
  // The link is shared with the browser's devtools_links_. Clearing its observer ends the
  // registration; the empty link is erased from the list later, after an answer or event has gone
  // round.
  explicit DevToolsRegistration(std::shared_ptr<DevToolsLink> link) : link_(std::move(link)) {}
  ~DevToolsRegistration() override {
    // The observer is let go on the UI thread, where CEF deletes its
    // registrations; there it can no longer be called.
    std::shared_ptr<DevToolsLink> link = std::move(link_);
    // When the post is refused, no UI task will clear the observer, so it is cleared on this
    // thread after all.
    if (Runtime::Get().CurrentlyOn(TID_UI) ||
        !Runtime::Get().PostUi([link] { link->observer = nullptr; }))
      link->observer = nullptr;
  }

 private:
  std::shared_ptr<DevToolsLink> link_;

  IMPLEMENT_REFCOUNTING(DevToolsRegistration);
};

std::string Utf8(const CefString& text) {
  return text.ToString();
}

}  // namespace

bool BrowserImpl::Create(const CefWindowInfo& window_info,
                         CefRefPtr<CefClient> client,
                         const std::string& url,
                         const CefBrowserSettings& settings) {
  Runtime& runtime = Runtime::Get();
  runtime.CheckContextValid("CefBrowserHost::CreateBrowser");
  if (!client) {
    SLOG_ERROR << "CreateBrowser: the client is null";
    return false;
  }
  if (!window_info.windowless_rendering_enabled || !runtime.WindowlessRenderingEnabled()) {
    SLOG_ERROR << "CreateBrowser: windowless rendering is off (the stand-in "
                  "creates windowless browsers only)";
    return false;
  }
  if (runtime.ChromiumHasGone()) {
    SLOG_ERROR << "CreateBrowser: Chromium, CEF's browser process here, has gone";
    return false;
  }
  probe::RecordCreate(window_info, settings, url);
  const int frame_rate = settings.windowless_frame_rate;
  return runtime.PostUi([client, url, frame_rate] {
    Runtime& runtime = Runtime::Get();
    CefRefPtr<BrowserImpl> browser = new BrowserImpl(runtime.NextBrowserId(), client, frame_rate);
    runtime.AddBrowser(browser);
    browser->OnCreated(url);
    // Asked for before Chromium went, made after: it is told at once.
    if (runtime.ChromiumHasGone())
      browser->ChromiumGone(runtime.ChromiumEnd().first, runtime.ChromiumEnd().second);
  });
}

BrowserImpl::BrowserImpl(int id, CefRefPtr<CefClient> client, int frame_rate)
    : id_(id), windowless_frame_rate_(frame_rate), client_(std::move(client)) {}

bool BrowserImpl::Record(const std::string& call) {
  if (!Runtime::Get().CheckNotShutDown(call.substr(0, call.find(' ')).c_str()))
    return false;
  probe::RecordCall(id_, call);
  return true;
}

void BrowserImpl::Queue(const std::string& call, std::function<void()> work) {
  if (!Record(call))
    return;
  CefRefPtr<BrowserImpl> self(this);
  Runtime::Get().PostUi([self, work = std::move(work)] {
    if (self->valid_)
      work();
  });
}

void BrowserImpl::RunOrQueue(const std::string& call, std::function<void()> work) {
  if (!Runtime::Get().CurrentlyOn(TID_UI))
    Queue(call, std::move(work));
  else if (Record(call) && valid_)
    work();
}

void BrowserImpl::Reload() {
  Queue("Reload", [this] { ReloadPage(false); });
}

void BrowserImpl::ReloadIgnoreCache() {
  Queue("ReloadIgnoreCache", [this] { ReloadPage(true); });
}

void BrowserImpl::ReloadPage(bool ignore_cache) {
  if (Runtime::Get().ChromiumHasGone()) {
    RefuseLoad(ERR_FAILED, GetURL());
    return;
  }
  history_.ExpectReload();
  if (showing_chromium_ && chromium_) {
    InterceptIfAsked();
    chromium_->Reload(ignore_cache);
  } else
    Show(GetURL());
}

// Frames and callers may hold different references, so identifiers are compared; null is never the
// same.
bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  return that && that->GetIdentifier() == id_;
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  return new MainFrame(this);
}

void BrowserImpl::CloseBrowser(bool force_close) {
  Queue("CloseBrowser force=" + std::to_string(force_close),
        [this, force_close] { StartClose(force_close); });
}

void BrowserImpl::StartClose(bool force) {
  if (destruction_ != Destruction::kNone) {
    // A close already waits for the page; a forced one makes it go on.
    if (force)
      destruction_ = Destruction::kAccepted;
    return;
  }
  destruction_ = force ? Destruction::kAccepted : Destruction::kPending;
  // A simulated page has no unload handlers; Chromium's page runs its own.
  if (!showing_chromium_ || !chromium_) {
    CloseContents();
    return;
  }
  CefRefPtr<BrowserImpl> self(this);
  // Held: the page may be let go of while it closes.
  const std::shared_ptr<ChromiumPage> page = chromium_;
  page->CloseAskingPage([self] {
    if (!self->valid_)
      return;
    // The page has gone; a browser DoClose keeps shows none until it loads again.
    self->showing_chromium_ = false;
    if (self->chromium_) {
      self->chromium_->Close();
      self->chromium_.reset();
    }
    self->CloseContents();
  });
}

bool BrowserImpl::BeforeUnloadFired(bool proceed) {
  if (destruction_ == Destruction::kNone)
    return proceed;  // A navigation's: the page's user decides.
  if (proceed || destruction_ == Destruction::kAccepted)
    return true;
  destruction_ = Destruction::kNone;
  if (chromium_)
    chromium_->KeepOpen();
  return false;
}

void BrowserImpl::CloseContents() {
  if (!valid_)
    return;
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr;
  // Windowless, there is no window whose close could come later: true
  // leaves the browser open, and the embedder has to close it again.
  if (life_span && life_span->DoClose(this)) {
    destruction_ = Destruction::kNone;
    return;
  }
  Destroy();
}

bool BrowserImpl::TryCloseBrowser() {
  // CEF's (AlloyBrowserHostImpl::TryCloseBrowser): on the UI thread only
  // (a DCHECK); the first call asks the page and the client, as an unforced
  // close does, and answers false; later calls answer false while that
  // close waits for the page, true once it was accepted, and never close
  // again. A close the page or DoClose called off may be asked again.
  if (!Runtime::Get().CurrentlyOn(TID_UI)) {
    SLOG_ERROR << "TryCloseBrowser called on invalid thread";
    return false;
  }
  if (!valid_ || destruction_ == Destruction::kAccepted)
    return true;
  if (destruction_ == Destruction::kNone && Record("TryCloseBrowser"))
    StartClose(false);
  return false;
}

// Null once CloseNow has dropped the client, so callers check it. The reference returned keeps the
// client alive after the lock is released.
CefRefPtr<CefClient> BrowserImpl::GetClient() {
  std::lock_guard<std::mutex> lock(mutex_);
  return client_;
}

void BrowserImpl::WasResized() {
  Queue("WasResized", [this] {
    if (!UpdateGeometry())
      return;
    // Resized even while hidden, so that it has the right size when it is shown again.
    if (chromium_)
      chromium_->Resize(Geometry());
    // A simulated page has to be drawn afresh for the new size before it is painted.
    if (page_loaded_ && !showing_chromium_) {
      RenderContent();
      PaintView();
    }
  });
}

// A repaint only: nothing is drawn anew for a simulated page, and its popup is painted only while
// shown.
void BrowserImpl::Invalidate(PaintElementType type) {
  Queue(std::string("Invalidate type=") + (type == PET_POPUP ? "popup" : "view"), [this, type] {
    if (showing_chromium_) {
      if (type == PET_POPUP)
        chromium_->InvalidatePopup();
      else
        chromium_->Invalidate();
    } else if (type == PET_POPUP) {
      if (popup_shown_)
        PaintPopup();
    } else if (page_loaded_) {
      PaintView();
    }
  });
}

// A simulated page acts on the press alone; the release and the click count reach Chromium only.
void BrowserImpl::SendMouseClickEvent(const CefMouseEvent& event,
                                      MouseButtonType type,
                                      bool mouseUp,
                                      int clickCount) {
  Queue("SendMouseClickEvent " + MouseText(event) + " button=" + std::to_string(type) +
            " up=" + std::to_string(mouseUp) + " count=" + std::to_string(clickCount),
        [this, event, type, mouseUp, clickCount] {
          if (showing_chromium_) {
            chromium_->Mouse(mouseUp ? "mouseReleased" : "mousePressed", event.x, event.y,
                             event.modifiers, type, clickCount);
          } else if (!mouseUp) {
            PressAt(event.x, event.y, type);
          }
        });
}

void BrowserImpl::SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) {
  Queue("SendMouseMoveEvent " + MouseText(event) + " leave=" + std::to_string(mouseLeave),
        [this, event, mouseLeave] {
          // Leaving is a move outside the view.
          if (showing_chromium_) {
            chromium_->Mouse("mouseMoved", mouseLeave ? -1 : event.x, mouseLeave ? -1 : event.y,
                             event.modifiers, MBT_LEFT, 0);
          }
        });
}

// Simulated pages do not scroll: there the call is recorded and has no other effect.
void BrowserImpl::SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) {
  Queue("SendMouseWheelEvent " + MouseText(event) + " dx=" + std::to_string(deltaX) +
            " dy=" + std::to_string(deltaY),
        [this, event, deltaX, deltaY] {
          if (showing_chromium_)
            chromium_->Wheel(event.x, event.y, event.modifiers, deltaX, deltaY);
        });
}

void BrowserImpl::LoadURL(const std::string& url) {
  Queue("LoadURL url=" + url, [this, url] { Navigate(url); });
}

void BrowserImpl::GoBack() {
  Queue("GoBack", [this] { GoTo(-1); });
}

void BrowserImpl::GoForward() {
  Queue("GoForward", [this] { GoTo(1); });
}

void BrowserImpl::StopLoad() {
  // Simulated pages load at once: only Chromium's can be stopped.
  Queue("StopLoad", [this] {
    if (showing_chromium_)
      chromium_->StopLoad();
  });
}

// Keys go to Chromium's page only; a simulated page ignores them.
void BrowserImpl::SendKeyEvent(const CefKeyEvent& event) {
  Queue("SendKeyEvent type=" + std::to_string(event.type) + " modifiers=" +
            std::to_string(event.modifiers) + " code=" + std::to_string(event.windows_key_code) +
            " native=" + std::to_string(event.native_key_code) +
            " char=" + std::to_string(static_cast<int>(event.character)),
        [this, event] {
          if (showing_chromium_)
            chromium_->Key(event.type, event.modifiers, event.windows_key_code,
                           event.native_key_code, event.character);
        });
}

// Compositions are recorded and not shown: text reaches the page only through ImeCommitText.
void BrowserImpl::ImeSetComposition(const CefString& text,
                                    const std::vector<CefCompositionUnderline>&,
                                    const CefRange&,
                                    const CefRange&) {
  Queue("ImeSetComposition text=" + Utf8(text), [] {});
}

// Converted once, before queuing, so the record and the page get the same UTF-8 text.
void BrowserImpl::ImeCommitText(const CefString& text, const CefRange&, int) {
  const std::string utf8 = Utf8(text);
  Queue("ImeCommitText text=" + utf8, [this, utf8] {
    if (showing_chromium_)
      chromium_->InsertText(utf8);
  });
}

void BrowserImpl::ImeFinishComposingText(bool keep_selection) {
  Queue("ImeFinishComposingText keep_selection=" + std::to_string(keep_selection), [] {});
}

void BrowserImpl::ImeCancelComposition() {
  Queue("ImeCancelComposition", [] {});
}

// Passed on even while a simulated page is shown, unlike keys and clicks.
void BrowserImpl::SetFocus(bool focus) {
  Queue("SetFocus focus=" + std::to_string(focus), [this, focus] {
    if (chromium_)
      chromium_->SetFocus(focus);
  });
}

void BrowserImpl::SendCaptureLostEvent() {
  Queue("SendCaptureLostEvent", [] {});
}

// zoom_key_ is read when the work runs, so the level goes to the host followed by then, not the
// one at the time of the call.
void BrowserImpl::SetZoomLevel(double level) {
  Queue("SetZoomLevel level=" + std::to_string(level),
        [this, level] { Runtime::Get().SetZoomLevel(zoom_key_, level); });
}

// A page on example.com gives the key "host:example.com", a data: page in browser 3 gives
// "browser:3". The prefixes keep a host's name from meeting a browser's number. Moving within one
// host keeps the key, so nothing is applied again.
void BrowserImpl::FollowZoomOf(const std::string& url) {
  // Hosts share a level; a page without one (data:, about:) has its own.
  const std::string host(HostOf(url));
  const std::string key = host.empty() ? "browser:" + std::to_string(id_) : "host:" + host;
  if (key == zoom_key_)
    return;
  zoom_key_ = key;
  ApplyZoom();
}

// Browsers that follow another key, or are closed, ignore the change.
void BrowserImpl::ZoomChanged(const std::string& key) {
  if (valid_ && key == zoom_key_)
    ApplyZoom();
}

// Each level is a factor of 1.2: level 2 gives 1.44 and level -1 about 0.83, while level 10 would
// give about 6.19 and is held at 5. zoom_level_ keeps the level itself, not the limited factor.
void BrowserImpl::ApplyZoom() {
  const double level = Runtime::Get().ZoomLevel(zoom_key_);
  zoom_level_ = level;
  // Chromium draws no smaller than 25 % and no larger than 500 %.
  if (chromium_)
    chromium_->SetZoom(std::clamp(std::pow(1.2, level), 0.25, 5.0));
}

int BrowserImpl::GetWindowlessFrameRate() {
  // As CEF (alloy_browser_host_impl.cc): on the UI thread only.
  if (!Runtime::Get().CurrentlyOn(TID_UI)) {
    SLOG_ERROR << "GetWindowlessFrameRate called on invalid thread";
    return 0;
  }
  return ClampFrameRate(windowless_frame_rate_);
}

void BrowserImpl::SetWindowlessFrameRate(int frame_rate) {
  // As CEF: the setting changes as given; what is below 1 means the default.
  RunOrQueue("SetWindowlessFrameRate fps=" + std::to_string(frame_rate), [this, frame_rate] {
    windowless_frame_rate_ = frame_rate;
    frame_rate_limit_ = ClampFrameRate(frame_rate);
    if (chromium_)
      chromium_->SetFrameRate(frame_rate_limit_);
  });
}

bool BrowserImpl::SendDevToolsMessage(const void* message, size_t message_size) {
  if (!message || message_size == 0)
    return false;
  const char* text = static_cast<const char*>(message);
  if (!Runtime::Get().CurrentlyOn(TID_UI)) {
    // As CEF: copied, sent from the UI thread, and false here.
    CefRefPtr<BrowserImpl> self(this);
    Runtime::Get().PostUi([self, copy = std::string(text, message_size)] {
      self->SendDevToolsMessage(copy.data(), copy.size());
    });
    return false;
  }
  if (!Runtime::Get().CheckNotShutDown("SendDevToolsMessage") || !valid_)
    return false;
  Json parsed = Json::parse(text, text + message_size, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("id") ||
      !parsed["id"].is_number_integer() || !parsed.contains("method") ||
      !parsed["method"].is_string()) {
    // CEF validates later and may drop such a message without a word.
    SLOG_VERBOSE << "SendDevToolsMessage: not a DevTools method call; dropped";
    return true;
  }
  const int id = parsed["id"].get<int>();
  const std::string method = parsed["method"].get<std::string>();
  probe::RecordCall(id_, "SendDevToolsMessage id=" + std::to_string(id) + " method=" + method);
  if (!devtools_attached_) {
    devtools_attached_ = true;
    for (const auto& link : std::vector(devtools_links_)) {
      if (CefRefPtr<CefDevToolsMessageObserver> observer = link->observer)
        observer->OnDevToolsAgentAttached(this);
    }
  }
  CefRefPtr<BrowserImpl> self(this);
  if (!shown_any_) {
    // CEF's agent is there from the creation on: the method waits for the
    // first page.
    devtools_early_.push_back({id, method, parsed.value("params", Json::object())});
    return true;
  }
  if (!showing_chromium_) {
    // Answers come later, never inside this call.
    Runtime::Get().PostUi([self, id] {
      ChromiumEngine::RawAnswer answer;
      answer.message =
          Runtime::Get().ChromiumHasGone()
              ? R"({"code":-32000,"message":"Chromium has gone"})"
              : R"({"code":-32000,"message":"simulated pages run no DevTools methods"})";
      answer.body_size = answer.message.size();
      self->AnswerDevTools(id, std::move(answer));
    });
    return true;
  }
  chromium_->SendMethod(method, parsed.value("params", Json::object()),
                        [self, id](ChromiumEngine::RawAnswer answer) {
                          self->AnswerDevTools(id, std::move(answer));
                        });
  return true;
}

// The caller must keep the registration: letting it go clears the link's observer and ends the
// messages.
CefRefPtr<CefRegistration> BrowserImpl::AddDevToolsMessageObserver(
    CefRefPtr<CefDevToolsMessageObserver> observer) {
  if (!observer)
    return nullptr;
  auto link = std::make_shared<DevToolsLink>(DevToolsLink{observer});
  // On the UI thread at once, else from there (CefBrowserHostBase).
  CefRefPtr<BrowserImpl> self(this);
  // The browser may have closed before this runs; its list was emptied then and must not be filled
  // again.
  auto add = [self, link] {
    if (self->valid_)
      self->devtools_links_.push_back(link);
  };
  if (Runtime::Get().CurrentlyOn(TID_UI))
    add();
  else
    Runtime::Get().PostUi(add);
  return new DevToolsRegistration(link);
}

// The answer's message is taken as its front, the body at body_at, and a tail. Both ends are
// replaced: for id 7 and body {} the observers get {"id":7,"result":{}}.
void BrowserImpl::AnswerDevTools(int id, ChromiumEngine::RawAnswer answer) {
  if (!valid_)
    return;
  // As CEF hands an answer on: the whole message, in the client's own id,
  // to OnDevToolsMessage, and its body to OnDevToolsMethodResult when that
  // one was not taken. Rewritten where it lies: it may be large.
  const std::string head =
      "{\"id\":" + std::to_string(id) + (answer.success ? ",\"result\":" : ",\"error\":");
  std::string& message = answer.message;
  // The tail is cut first, while body_at still counts from the old front; replacing the front
  // moves the body.
  message.erase(answer.body_at + answer.body_size);
  message.push_back('}');
  message.replace(0, answer.body_at, head);
  // In the rewritten message the body starts right after the new head, 17 bytes in for the example
  // of id 7.
  const size_t body_at = head.size();
  // A copy: an observer may let its registration go while it is called.
  for (const auto& link : std::vector(devtools_links_)) {
    CefRefPtr<CefDevToolsMessageObserver> observer = link->observer;
    if (observer && !observer->OnDevToolsMessage(this, message.data(), message.size()))
      observer->OnDevToolsMethodResult(this, id, answer.success, message.data() + body_at,
                                       answer.body_size);
  }
  // Links whose registration has gone are erased here, after the loop.
  std::erase_if(devtools_links_, [](const auto& link) { return !link->observer; });
}

// params must already be JSON text, as it is put into the message unchanged; the method name is
// quoted and escaped by dump().
void BrowserImpl::OnPageDevToolsEvent(const std::string& method, const std::string& params) {
  if (!valid_)
    return;
  // CEF's client sees an event as a whole message first, then, when no
  // observer took it, its method and parameters.
  const std::string message = "{\"method\":" + Json(method).dump() + ",\"params\":" + params + "}";
  for (const auto& link : std::vector(devtools_links_)) {
    CefRefPtr<CefDevToolsMessageObserver> observer = link->observer;
    if (observer && !observer->OnDevToolsMessage(this, message.data(), message.size()))
      observer->OnDevToolsEvent(this, method, params.data(), params.size());
  }
  std::erase_if(devtools_links_, [](const auto& link) { return !link->observer; });
}

// Recorded for simulated pages too, which run no scripts.
void BrowserImpl::ExecuteJavaScript(const std::string& code) {
  Queue("ExecuteJavaScript code=" + code, [this, code] {
    if (showing_chromium_)
      chromium_->ExecuteScript(code);
  });
}

std::string BrowserImpl::GetURL() {
  std::lock_guard<std::mutex> lock(mutex_);
  return url_;
}

void BrowserImpl::OnCreated(const std::string& url) {
  CefRefPtr<CefClient> client = GetClient();
  if (CefRefPtr<CefLifeSpanHandler> life_span = client->GetLifeSpanHandler())
    life_span->OnAfterCreated(this);
  // CEF starts loading the first address in this task, so that a LoadURL
  // posted from another thread once the browser is told replaces it. Here
  // it loads in the next, after what OnAfterCreated asked: such a LoadURL
  // may come first, and the first address must not then win.
  initial_url_ = url;
  CefRefPtr<BrowserImpl> self(this);
  Runtime::Get().PostUi([self] {
    if (!self->valid_ || !self->initial_url_)
      return;
    const std::string url = *std::exchange(self->initial_url_, std::nullopt);
    self->Navigate(url);
  });
}

void BrowserImpl::Destroy() {
  if (!valid_)
    return;
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr;
  valid_ = false;
  ++generation_;
  // A dialog still open goes with the page, untold (CancelDialogs on Destroy).
  if (dialog_)
    dialog_->open = false;
  // CEF's own file dialog is cancelled (CefFileDialogManager::Destroy): a
  // download waiting for it is then cancelled too.
  native_file_dialog_.reset();
  if (menu_)
    menu_->open = false;
  // The prompt shown goes with the page, its handler told
  // (PermissionRequestManager::WebContentsDestroyed).
  prompts_.DismissAll();
  Runtime::Get().Downloads().BrowserClosed(this);
  if (chromium_) {
    chromium_->Close();
    chromium_.reset();
  }
  if (life_span)
    life_span->OnBeforeClose(this);
  life_span = nullptr;
  probe::RecordCall(id_, "OnBeforeClose");
  // Then CEF frees the browser's DevTools: an agent in use detaches from the
  // observers still registered (CefDevToolsController's destructor).
  std::vector<std::shared_ptr<DevToolsLink>> links;
  links.swap(devtools_links_);
  for (const auto& link : links) {
    CefRefPtr<CefDevToolsMessageObserver> observer = link->observer;
    if (observer && devtools_attached_)
      observer->OnDevToolsAgentDetached(this);
  }

  CefRefPtr<CefClient> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(client_);
  }
  // Released outside the lock: the client's destructor may call us.
  dropped = nullptr;
  client = nullptr;
  frame_.clear();
  popup_frame_.clear();
  Runtime::Get().RemoveBrowser(this);
}

// Null when the client has no render handler or the browser has closed.
CefRefPtr<CefRenderHandler> BrowserImpl::RenderHandler() {
  CefRefPtr<CefClient> client = GetClient();
  return client ? client->GetRenderHandler() : nullptr;
}

void BrowserImpl::Navigate(const std::string& url) {
  initial_url_.reset();
  history_.ExpectNew();
  Show(url.empty() ? "about:blank" : url);
}

// Without an entry at that offset there is no URL and nothing happens, as with GoBack on the first
// page.
void BrowserImpl::GoTo(int offset) {
  if (const std::optional<std::string> url = history_.ExpectOffset(offset))
    Show(*url);
}

// Called with the state now reached; the two history answers are worked out afresh each time. Two
// calls in a row with the same three values reach the client once.
void BrowserImpl::ReportLoading(bool loading) {
  loading_ = loading;
  can_go_back_ = history_.CanGoBack();
  can_go_forward_ = history_.CanGoForward();
  // CEF tells a change of the three only (browser_contents_delegate.cc).
  const std::array<bool, 3> state = {loading, can_go_back_, can_go_forward_};
  if (state == told_loading_)
    return;
  // Stored before the callback, so a call made from inside it is compared with what the client has
  // just been told.
  told_loading_ = state;
  if (CefRefPtr<CefLoadHandler> load = LoadHandler())
    load->OnLoadingStateChange(this, state[0], state[1], state[2]);
}

// Changes the address without telling the client; SetUrl does both.
void BrowserImpl::CommitUrl(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  url_ = url;
}

void BrowserImpl::SetUrl(const std::string& url) {
  // The lock is released again before OnAddressChange, so the handler can call GetURL without a
  // deadlock.
  CommitUrl(url);
  if (CefRefPtr<CefDisplayHandler> display = DisplayHandler())
    display->OnAddressChange(this, GetMainFrame(), url);
}

void BrowserImpl::Show(const std::string& shown) {
  if (Runtime::Get().ChromiumHasGone()) {
    RefuseLoad(ERR_FAILED, shown);
    return;
  }
  // Chromium commits no error page for an aborted load: the page shown stays.
  if (Page::IsSimulated(shown) &&
      Page::FromUrl(shown, windowless_frame_rate_).error == ERR_ABORTED) {
    RefuseLoad(ERR_ABORTED, shown);
    return;
  }
  ++generation_;
  shown_any_ = true;
  popup_shown_ = false;
  CancelDialog();
  if (!Page::IsSimulated(shown)) {
    NavigateChromium(shown);
    return;
  }
  showing_chromium_ = false;
  SendEarlyDevToolsMethods();
  if (chromium_)
    chromium_->Hide();
  page_ = Page::FromUrl(shown, windowless_frame_rate_);
  if (page_.error != ERR_NONE) {
    FailLoad(page_.error, shown);
    OnPageTitle(shown);
    return;
  }
  // A simulated page commits and loads at once, in CEF's order.
  OnPageLoading(true);
  OnPageCommitted(shown);
  page_loaded_ = true;
  RenderContent();
  PaintView();
  OnPageLoadEnd(200);
  OnPageLoading(false);
  OnPageTitle(shown);  // A page without a title shows its address.

  if (page_.kind == Page::Kind::kAnimate) {
    next_frame_due_ = TaskQueue::Clock::now();
    AnimationFrame(generation_);
  }
}

void BrowserImpl::FailLoad(cef_errorcode_t error, const std::string& url) {
  showing_chromium_ = false;
  if (chromium_)
    chromium_->Hide();
  OnPageLoading(true);
  OnPageLoadError(error, NetErrorText(error), url);
  OnPageErrorPage(url);
  page_ = Page{Page::Kind::kPlain, kErrorPageGrey};
  page_loaded_ = true;
  RenderContent();
  PaintView();
  // The error page committed in the failed document's place loads as a
  // document does, with no HTTP status (browser_contents_delegate.cc
  // DidFinishLoad).
  OnPageLoadEnd(0);
  OnPageLoading(false);
}

void BrowserImpl::RefuseLoad(cef_errorcode_t error, const std::string& url) {
  OnPageLoading(true);
  OnPageLoadError(error, NetErrorText(error), url);
  OnPageLoading(false);
}

void BrowserImpl::ChromiumGone(cef_termination_status_t status, int error_code) {
  if (!valid_)
    return;
  // Nothing paints or animates any more; the view keeps its last frame.
  ++generation_;
  page_loaded_ = false;
  popup_shown_ = false;
  // Its page goes: what waited on it fails, and later calls find none.
  if (chromium_)
    chromium_->Abandon();
  chromium_.reset();
  showing_chromium_ = false;
  TellRendererGone(status, error_code);
}

void BrowserImpl::NavigateChromium(const std::string& url) {
  if (!geometry_known_)
    UpdateGeometry();
  if (!Runtime::Get().StartChromium()) {
    SendEarlyDevToolsMethods();
    FailLoad(ERR_FAILED, url);
    return;
  }
  if (!chromium_)
    chromium_ = ChromiumPage::Open(Runtime::Get().Chromium(), *this, Geometry(),
                                   ClampFrameRate(windowless_frame_rate_));
  showing_chromium_ = true;
  page_loaded_ = true;
  InterceptIfAsked();
  SendEarlyDevToolsMethods();
  chromium_->Navigate(url);
}

// The list is emptied before the loop, so each method is sent or answered once and later calls
// find nothing. Without Chromium the error answer is posted, so it does not arrive inside the load
// that is just starting.
void BrowserImpl::SendEarlyDevToolsMethods() {
  for (EarlyDevToolsMethod& early : std::exchange(devtools_early_, {})) {
    CefRefPtr<BrowserImpl> self(this);
    const int id = early.id;
    if (!showing_chromium_ || !chromium_) {
      Runtime::Get().PostUi([self, id] {
        ChromiumEngine::RawAnswer answer;
        answer.message = R"({"code":-32000,"message":"simulated pages run no DevTools methods"})";
        answer.body_size = answer.message.size();
        self->AnswerDevTools(id, std::move(answer));
      });
      continue;
    }
    chromium_->SendMethod(early.method, std::move(early.params),
                          [self, id](ChromiumEngine::RawAnswer answer) {
                            self->AnswerDevTools(id, std::move(answer));
                          });
  }
}

// Needs chromium_ to be set: both callers see to that first.
void BrowserImpl::InterceptIfAsked() {
  // CEF asks the request handler about every request; the stand-in has
  // Chromium pause them only once there is one to ask.
  CefRefPtr<CefClient> client = GetClient();
  if (client && client->GetRequestHandler())
    chromium_->InterceptRequests();
}

void BrowserImpl::OnPageRequest(PausedRequest request) {
  // Copied before the request is moved away, as the answer has to name it.
  const std::string id = request.id;
  CefRefPtr<BrowserImpl> self(this);
  InterceptRequest(this, GetClient(), std::move(request), [self, id](RequestOutcome outcome) {
    // The outcome is posted to the UI thread, where chromium_ is used. The page may have closed by
    // then, so it is tested there; self keeps the browser alive until the answer comes.
    Runtime::Get().PostUi([self, id, outcome = std::move(outcome)] {
      if (self->chromium_)
        self->chromium_->AnswerRequest(id, outcome);
    });
  });
}

ViewGeometry BrowserImpl::Geometry() const {
  return {view_width_, view_height_, scale_, pixel_width_, pixel_height_};
}

// Asked of the client each time, not kept, so it is null after a close and follows a client that
// changes its handler.
CefRefPtr<CefLoadHandler> BrowserImpl::LoadHandler() {
  CefRefPtr<CefClient> client = GetClient();
  return client ? client->GetLoadHandler() : nullptr;
}

CefRefPtr<CefDisplayHandler> BrowserImpl::DisplayHandler() {
  CefRefPtr<CefClient> client = GetClient();
  return client ? client->GetDisplayHandler() : nullptr;
}

}  // namespace standin

// The extra info and the request context are left unnamed and have no effect here.
bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo,
                                   CefRefPtr<CefClient> client,
                                   const CefString& url,
                                   const CefBrowserSettings& settings,
                                   CefRefPtr<CefDictionaryValue>,
                                   CefRefPtr<CefRequestContext>) {
  return standin::BrowserImpl::Create(windowInfo, std::move(client), url.ToString(), settings);
}

/*
 * Turns a page's permission requests into prompts for the embedder's CefPermissionHandler and
 * carries the answers back to the page. OnPagePermissionRequest sends camera and microphone
 * requests straight to the handler with a MediaCallback; other kinds go to PermissionPrompts::Ask,
 * which answers from PermissionDecisions, joins an equal prompt or queues a new one. ShowNext
 * offers the front of the queue, the PromptCallback brings the result to Decided, and Finish
 * stores it, answers the joined requests and calls ShowNext again. The shown prompt is moved out
 * before a handler or page hears of its end, so calls they make back in find consistent state.
 */
#include "permission_prompts.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "browser_impl.h"
#include "log.h"
#include "runtime.h"

namespace standin {

PromptCallback::PromptCallback(CefRefPtr<BrowserImpl> browser, uint64_t id)
    : browser_(std::move(browser)), id_(id) {}

PromptCallback::~PromptCallback() = default;

void PromptCallback::Continue(cef_permission_request_result_t result) {
  // Decided drops the prompt's reference to this callback, so a local one keeps the object alive
  // to the end of the call.
  CefRefPtr<PromptCallback> self(this);
  // The two flags are plain bools, so an answer from another thread is posted and starts over on
  // the UI thread.
  if (!Runtime::Get().CurrentlyOn(TID_UI)) {
    Runtime::Get().PostUi([self, result] { self->Continue(result); });
    return;
  }
  if (!connected_)
    return;
  // Cleared before the decision runs: a second Continue stops at the check above, and DismissAll
  // can tell that this prompt's end is already coming.
  connected_ = false;
  // Holds copies of the browser and the id, not this object, because a posted decision may run
  // after the callback is gone.
  auto decide = [browser = browser_, id = id_, result] { browser->Prompts().Decided(id, result); };
  if (safe_to_run_sync_)
    decide();
  else
    Runtime::Get().PostUi(decide);
}

namespace {

// CEF counts prompts across browsers (g_next_prompt_id).
uint64_t g_next_prompt_id = 0;

// The origin as a document knows it: CEF's form ends in "/".
std::string DocumentOrigin(const std::string& origin) {
  return !origin.empty() && origin.back() == '/' ? origin.substr(0, origin.size() - 1) : origin;
}

// A kind not listed here yields NONE, which ShowNext ends as ignored without asking the handler.
uint32_t PromptTypeOf(const std::string& kind) {
  if (kind == "geolocation")
    return CEF_PERMISSION_TYPE_GEOLOCATION;
  if (kind == "notifications")
    return CEF_PERMISSION_TYPE_NOTIFICATIONS;
  if (kind == "clipboard")
    return CEF_PERMISSION_TYPE_CLIPBOARD;
  return CEF_PERMISSION_TYPE_NONE;
}

// Either way, once: the page's camera or microphone request, which CEF asks
// of OnRequestMediaAccessPermission every time and remembers nothing of.
// Let go unanswered it refuses (CefMediaAccessCallbackImpl's destructor).
class MediaCallback : public CefMediaAccessCallback {
 public:
  MediaCallback(CefRefPtr<BrowserImpl> browser, PermissionRequest request, uint32_t asked)
      : browser_(std::move(browser)), request_(std::move(request)), asked_(asked) {}
  ~MediaCallback() override { Answer(false); }

  // CefMediaAccessCallback methods:
  void Continue(uint32_t allowed) override { Answer(allowed != 0 && (allowed & asked_) == asked_); }
  void Cancel() override { Answer(false); }

 private:
  // Both methods and the destructor end here. The exchange lets just the first through, whatever
  // thread it comes from, so the destructor's refusal has no effect after a real answer.
  void Answer(bool granted) {
    if (answered_.exchange(true))
      return;
    // The task captures copies and never this object, since the call may come from the destructor.
    Runtime::Get().PostUi([browser = browser_, request = request_, granted] {
      browser->AnswerPermission(request, granted ? "granted" : "denied");
    });
  }

  const CefRefPtr<BrowserImpl> browser_;
  const PermissionRequest request_;
  // The device bits requested. All must be allowed: with 3 asked (audio 1, video 2) and 1 allowed,
  // 1 & 3 is 1, not 3, so the page is denied.
  const uint32_t asked_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(MediaCallback);
};

}  // namespace

PermissionDecisions& PermissionDecisions::Get() {
  static PermissionDecisions decisions;
  return decisions;
}

void PermissionDecisions::Load() {
  if (loaded_)
    return;
  // Set before anything can fail, so a missing or unreadable file is tried once and not on every
  // lookup.
  loaded_ = true;
  ChromiumEngine& engine = Runtime::Get().Chromium();
  // Without a persistent profile file_ stays empty, which later tells Remember to write nothing.
  if (!engine.PersistentProfile())
    return;
  file_ = engine.ProfileDir() + "/standin-permissions.json";
  std::ifstream in(file_);
  if (!in)
    return;
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, broken text gives a discarded value, which is not an object, so
  // the decisions start out empty. The next Remember then replaces the file.
  const Json saved = Json::parse(text.str(), nullptr, false);
  if (!saved.is_object())
    return;
  for (const auto& [origin, kinds] : saved.items()) {
    if (!kinds.is_object())
      continue;
    for (const auto& [kind, state] : kinds.items()) {
      // Entries with another value, including ones that are not strings, are skipped, so decided_
      // holds just these two states.
      if (state != "granted" && state != "denied")
        continue;
      decided_[origin][kind] = state.get<std::string>();
      // Chromium's own state follows, as when it was decided.
      engine.Send("Browser.setPermission",
                  {{"permission", {{"name", kind == "clipboard" ? "clipboard-read" : kind}}},
                   {"setting", state},
                   {"origin", origin}},
                  "");
    }
  }
}

// No value means the origin must be prompted; Ask relies on that to tell an undecided origin from
// a denied one.
std::optional<std::string> PermissionDecisions::Of(const std::string& origin,
                                                   const std::string& kind) {
  Load();
  auto found = decided_.find(DocumentOrigin(origin));
  if (found == decided_.end())
    return std::nullopt;
  auto state = found->second.find(kind);
  if (state == found->second.end())
    return std::nullopt;
  return state->second;
}

void PermissionDecisions::Remember(const std::string& origin,
                                   const std::string& kind,
                                   bool granted) {
  // Loading first matters: the file is rewritten whole below, so saved decisions not yet read
  // would be lost.
  Load();
  const std::string document_origin = DocumentOrigin(origin);
  const std::string state = granted ? "granted" : "denied";
  decided_[document_origin][kind] = state;
  if (!file_.empty()) {
    // The text goes to a side file that is then renamed over the real one, so a run ending in
    // mid-write leaves the old file in place. The inner block closes the stream, and so flushes
    // it, before the rename.
    const std::string partial = file_ + ".partial";
    {
      std::ofstream out(partial, std::ios::trunc);
      out << ByOrigin().dump();
    }
    std::error_code error;
    std::filesystem::rename(partial, file_, error);
    if (error)
      SLOG_WARNING << "the pages' permissions could not be kept in " << file_ << ": "
                   << error.message();
  }
  // Walks a copy, so that a Watch made while a page is being told cannot invalidate the loop.
  for (const auto& watched : std::vector<std::weak_ptr<ChromiumPage>>(pages_)) {
    if (auto page = watched.lock())
      page->PermissionKnown(document_origin, kind, state);
  }
}

Json PermissionDecisions::ByOrigin() {
  Load();
  // Starts as an object because a default Json is null, and Load accepts nothing but an object
  // from the file.
  Json all = Json::object();
  for (const auto& [origin, kinds] : decided_) {
    for (const auto& [kind, state] : kinds)
      all[origin][kind] = state;
  }
  return all;
}

void PermissionDecisions::Watch(std::weak_ptr<ChromiumPage> page) {
  // Pages are held weakly and leave no notice when they go, so the dead ones are swept out
  // whenever a new one is added.
  std::erase_if(pages_, [](const std::weak_ptr<ChromiumPage>& gone) { return gone.expired(); });
  pages_.push_back(std::move(page));
}

void PermissionPrompts::Ask(const PermissionRequest& request) {
  // Decided before: Chrome answers from the origin's content setting.
  if (auto decided = PermissionDecisions::Get().Of(request.origin, request.kind)) {
    browser_.AnswerPermission(request, *decided);
    return;
  }
  // The same question of the same origin waits for the one answer.
  auto same = [&](const Prompt& prompt) {
    // Prompts are created below with one request already in them, so front() is valid.
    const PermissionRequest& first = prompt.requests.front();
    return first.origin == request.origin && first.kind == request.kind;
  };
  if (shown_ && same(*shown_)) {
    shown_->requests.push_back(request);
    return;
  }
  for (Prompt& prompt : waiting_) {
    if (same(prompt)) {
      prompt.requests.push_back(request);
      return;
    }
  }
  Prompt prompt;
  prompt.requests.push_back(request);
  waiting_.push_back(std::move(prompt));
  if (!shown_)
    ShowNext();
}

void PermissionPrompts::ShowNext() {
  // A prompt the handler takes stays in shown_ and so ends the loop; the rest wait until Finish
  // calls again.
  while (!shown_ && !waiting_.empty()) {
    shown_ = std::move(waiting_.front());
    waiting_.pop_front();
    Prompt& prompt = *shown_;
    // Counting starts at 1 and is shared by all browsers, so an id left from an earlier prompt
    // never matches a later one.
    prompt.id = ++g_next_prompt_id;
    const PermissionRequest& first = prompt.requests.front();
    CefRefPtr<CefClient> client = browser_.GetClient();
    CefRefPtr<CefPermissionHandler> handler = client ? client->GetPermissionHandler() : nullptr;
    const uint32_t type = PromptTypeOf(first.kind);
    bool handled = false;
    if (handler && type != CEF_PERMISSION_TYPE_NONE) {
      CefRefPtr<PromptCallback> callback = new PromptCallback(&browser_, prompt.id);
      handled =
          handler->OnShowPermissionPrompt(&browser_, prompt.id, first.origin, type, callback.get());
      // A handler that called Continue but returned false has still answered: its callback is no
      // longer connected, and the prompt counts as handled.
      if (handled || !callback->Connected()) {
        if (!handled)
          SLOG_ERROR
              << "Should return true from OnShowPermissionPrompt when executing the callback";
        handled = true;
        // Until now an answer was posted, so Decided could not clear shown_ underneath this
        // method. From here on, Continue on the UI thread decides within the call.
        callback->MarkSafeToRunSync();
        // The handler may have answered already; its answer is on its way.
        if (shown_ && shown_->id == prompt.id)
          shown_->callback = callback;
      }
    }
    if (!handled) {
      // CEF's own handling for an Alloy-style browser: ignored.
      SLOG_INFO << "Implement OnShowPermissionPrompt to override default IGNORE handling of "
                   "permission prompts.";
      const std::vector<PermissionRequest> requests = std::move(shown_->requests);
      shown_.reset();
      // IGNORE becomes "default" in Finish, so nothing is remembered and the origin's next request
      // is offered afresh.
      Finish(requests, CEF_PERMISSION_RESULT_IGNORE);
      return;  // Finish showed the next.
    }
  }
}

void PermissionPrompts::Decided(uint64_t id, cef_permission_request_result_t result) {
  // As CEF's ExecuteResult: the handler hears the end, then Chrome decides,
  // unless the prompt went meanwhile.
  const bool current = shown_ && shown_->id == id;
  std::vector<PermissionRequest> requests;
  if (current) {
    // Emptied before the handler is called, so a request arriving from inside
    // OnDismissPermissionPrompt can already be shown or queued.
    requests = std::move(shown_->requests);
    shown_.reset();
  }
  CefRefPtr<CefClient> client = browser_.GetClient();
  if (CefRefPtr<CefPermissionHandler> handler = client ? client->GetPermissionHandler() : nullptr)
    handler->OnDismissPermissionPrompt(&browser_, id, result);
  if (current)
    Finish(requests, result);
}

void PermissionPrompts::Finish(const std::vector<PermissionRequest>& requests,
                               cef_permission_request_result_t result) {
  // Dismissed and ignored both come out as "default": the page gets an answer, but no decision is
  // stored.
  const std::string outcome = result == CEF_PERMISSION_RESULT_ACCEPT ? "granted"
                              : result == CEF_PERMISSION_RESULT_DENY ? "denied"
                                                                     : "default";
  if (outcome != "default" && !requests.empty()) {
    // Stored before the answers go out, so a page that asks again on hearing one gets the decision
    // without a prompt. The front request stands for them all, as they share origin and kind.
    PermissionDecisions::Get().Remember(requests.front().origin, requests.front().kind,
                                        outcome == "granted");
  }
  for (const PermissionRequest& request : requests)
    browser_.AnswerPermission(request, outcome);
  // Does nothing if a prompt was shown meanwhile; otherwise the queue would stall here.
  ShowNext();
}

void PermissionPrompts::DismissAll() {
  waiting_.clear();  // Their documents are gone: nobody is told of them.
  if (!shown_)
    return;
  Prompt prompt = std::move(*shown_);
  shown_.reset();
  if (!prompt.callback)
    return;
  // ~CefPermissionPrompt: the handler that took it hears it went unanswered.
  if (!prompt.callback->Connected())
    return;  // Answered: its end is on its way.
  // Disconnected before the handler is told, so a Continue made from within the dismissal, or
  // later, has no effect.
  prompt.callback->Disconnect();
  CefRefPtr<CefClient> client = browser_.GetClient();
  if (CefRefPtr<CefPermissionHandler> handler = client ? client->GetPermissionHandler() : nullptr)
    handler->OnDismissPermissionPrompt(&browser_, prompt.id, CEF_PERMISSION_RESULT_IGNORE);
}

void BrowserImpl::OnPagePermissionRequest(const PermissionRequest& request) {
  if (request.kind != "media") {
    prompts_.Ask(request);
    return;
  }
  CefRefPtr<CefClient> client = GetClient();
  CefRefPtr<CefPermissionHandler> handler = client ? client->GetPermissionHandler() : nullptr;
  const uint32_t asked = (request.audio ? CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE : 0) |
                         (request.video ? CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE : 0);
  // One object covers each outcome: the handler keeps it and answers, lets it go and the
  // destructor refuses, or declines and Cancel below refuses.
  CefRefPtr<MediaCallback> answer = new MediaCallback(this, request, asked);
  // Without a handler a windowless CEF refuses (media_access_query.cc).
  if (!handler || asked == 0 ||
      !handler->OnRequestMediaAccessPermission(this, GetMainFrame(), request.origin, asked,
                                               answer.get()))
    answer->Cancel();
}

void BrowserImpl::AnswerPermission(const PermissionRequest& request, const std::string& outcome) {
  if (chromium_)
    chromium_->AnswerPermission(request, outcome);
}

}  // namespace standin

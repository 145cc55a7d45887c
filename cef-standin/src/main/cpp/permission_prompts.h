// A page's permission prompts as CEF 134 shows them
// (libcef/browser/permission_prompt.cc over Chrome's PermissionRequestManager):
// one at a time per browser, each told to the permission handler's
// OnShowPermissionPrompt and ended by OnDismissPermissionPrompt. Without a
// handler, or one that declines, the prompt is ignored, as an Alloy-style
// (windowless) browser does. An accepted or denied prompt is Chrome's
// content setting: it stays with the origin, and the origin's later
// requests get it without a prompt; a dismissed or ignored one leaves
// nothing. A new document in the main frame, or the browser's close, takes
// the prompt shown away unanswered (OnDismissPermissionPrompt with IGNORE),
// and its callback does nothing from then on; a callback let go unanswered
// leaves its prompt shown until then (CefPermissionPromptCallbackImpl). UI
// thread only.
#ifndef CEF_STANDIN_SRC_PERMISSION_PROMPTS_H_
#define CEF_STANDIN_SRC_PERMISSION_PROMPTS_H_

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chromium_page.h"
#include "include/cef_permission_handler.h"

namespace standin {

class BrowserImpl;

// A prompt's callback, answered once from any thread. It does nothing once
// its prompt is gone; let go unanswered, it leaves the prompt shown
// (CefPermissionPromptCallbackImpl has no destructor that answers).
class PromptCallback : public CefPermissionPromptCallback {
 public:
  PromptCallback(CefRefPtr<BrowserImpl> browser, uint64_t id);
  ~PromptCallback() override;

  // UI thread.
  void Disconnect() { connected_ = false; }
  bool Connected() const { return connected_; }
  // Answers from now on run at once: the prompt is in place.
  void MarkSafeToRunSync() { safe_to_run_sync_ = true; }

  // CefPermissionPromptCallback methods:
  void Continue(cef_permission_request_result_t result) override;

 private:
  const CefRefPtr<BrowserImpl> browser_;
  const uint64_t id_;
  bool connected_ = true;  // UI thread only, as the flag below.
  bool safe_to_run_sync_ = false;

  IMPLEMENT_REFCOUNTING(PromptCallback);
};

// The origins' decisions, runtime-wide as Chrome's content settings are: in
// memory, or with a profile (CefSettings.cache_path) in a file of it, so
// that they hold across runs.
class PermissionDecisions {
 public:
  static PermissionDecisions& Get();

  // "granted" or "denied" for |kind| of |origin| ("https://a.test/"), or none.
  std::optional<std::string> Of(const std::string& origin, const std::string& kind);
  void Remember(const std::string& origin, const std::string& kind, bool granted);
  // Every decision, as {"https://a.test": {"notifications": "granted"}}: a
  // new document reads its own origin's.
  Json ByOrigin();
  // |page| hears of every decision from now on.
  void Watch(std::weak_ptr<ChromiumPage> page);

 private:
  void Load();

  bool loaded_ = false;
  std::string file_;                                                   // Empty: in memory only.
  std::map<std::string, std::map<std::string, std::string>> decided_;  // origin, kind, state.
  std::vector<std::weak_ptr<ChromiumPage>> pages_;
};

class PermissionPrompts {
 public:
  explicit PermissionPrompts(BrowserImpl& browser) : browser_(browser) {}
  PermissionPrompts(const PermissionPrompts&) = delete;
  PermissionPrompts& operator=(const PermissionPrompts&) = delete;

  // A page's request of a kind CEF prompts for (not a camera's or a
  // microphone's, which CEF asks OnRequestMediaAccessPermission).
  void Ask(const PermissionRequest& request);
  // The main frame's new document, or the browser's close: what is shown or
  // waits goes unanswered.
  void DismissAll();

 private:
  struct Prompt {
    uint64_t id = 0;
    std::vector<PermissionRequest> requests;  // Of one origin and kind.
    CefRefPtr<PromptCallback> callback;       // While shown to a handler.
  };

  void ShowNext();
  // The handler's answer to the prompt shown, if it is still |id|.
  void Decided(uint64_t id, cef_permission_request_result_t result);
  // Answers the page's |requests| and shows the next prompt.
  void Finish(const std::vector<PermissionRequest>& requests,
              cef_permission_request_result_t result);

  BrowserImpl& browser_;
  std::optional<Prompt> shown_;
  std::deque<Prompt> waiting_;

  friend class PromptCallback;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_PERMISSION_PROMPTS_H_

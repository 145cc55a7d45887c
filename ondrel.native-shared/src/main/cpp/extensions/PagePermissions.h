// What the browser's pages ask permission for (cameras, microphones,
// location, notifications, clipboard reads), decided by the listener when
// it decides permissions; otherwise CEF's own handling refuses it (a
// windowless CEF ignores a prompt). A prompt CEF takes away before it is
// decided (a navigation, OnDismissPermissionPrompt) waits no more, and the
// listener is told. CEF asks on its UI thread; the embedder answers from
// any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEPERMISSIONS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEPERMISSIONS_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "PageEventHandlers.h"
#include "WaitingCallbacks.h"
#include "include/cef_permission_handler.h"

namespace ondrel {

// The names a request's permissions travel by, comma-separated: "camera",
// "microphone", "screen", "geolocation", "notifications", "clipboard-read",
// and "other" for the rest of CEF's.
std::string permissionNames(bool media, uint32_t requested);

class PagePermissions : public CefPermissionHandler {
 public:
  explicit PagePermissions(CefRefPtr<PageEventHandlers> events) : events(std::move(events)) {}

  // Whether CEF needs to ask: the listener decides permissions, or a prompt
  // it was told of is still shown.
  bool wanted() const;
  // Grants all a request asked for, or denies it. False when none waits.
  bool answer(int64_t permissionId, bool allow);
  // The browser is closing: media requests still waiting are denied, and
  // prompts ignored, as CEF does with a prompt nobody answered.
  void refuseWaiting();
  // The listener may no longer decide permissions: what waits is answered
  // as CEF's own handling does without a handler (media_access_query.cc,
  // permission_prompt.cc), a media request refused and a prompt ignored.
  // Any thread.
  void answerUnwanted();
  // A new document committed in the main frame (CEF's UI thread): the
  // camera, microphone and screen requests still waiting are of the
  // documents before it, whose callbacks do nothing now
  // (media_access_query.cc); they are let go, and the listener told. CEF
  // takes the prompts away itself (OnDismissPermissionPrompt).
  void documentCommitted();

  // CefPermissionHandler methods:
  bool OnRequestMediaAccessPermission(CefRefPtr<CefBrowser> browser,
                                      CefRefPtr<CefFrame> frame,
                                      const CefString& requestingOrigin,
                                      uint32_t requestedPermissions,
                                      CefRefPtr<CefMediaAccessCallback> callback) override;
  bool OnShowPermissionPrompt(CefRefPtr<CefBrowser> browser,
                              uint64_t promptId,
                              const CefString& requestingOrigin,
                              uint32_t requestedPermissions,
                              CefRefPtr<CefPermissionPromptCallback> callback) override;
  void OnDismissPermissionPrompt(CefRefPtr<CefBrowser> browser,
                                 uint64_t promptId,
                                 cef_permission_request_result_t result) override;

 private:
  // One waiting request: its callback of either kind and what it asked.
  class Waiting : public CefBaseRefCounted {
   public:
    Waiting(CefRefPtr<CefMediaAccessCallback> media,
            CefRefPtr<CefPermissionPromptCallback> prompt,
            uint32_t requested)
        : media(std::move(media)), prompt(std::move(prompt)), requested(requested) {}
    void answer(bool allow);
    // A prompt nobody answered, as CEF's own handling leaves it.
    void ignore();
    bool isMedia() const { return media != nullptr; }

   private:
    const CefRefPtr<CefMediaAccessCallback> media;
    const CefRefPtr<CefPermissionPromptCallback> prompt;
    const uint32_t requested;

    IMPLEMENT_REFCOUNTING(Waiting);
  };

  bool decides() const;
  // Keeps |asked| and tells the listener; false when it decides nothing.
  // |promptId| is CEF's, for a prompt.
  bool tell(CefRefPtr<Waiting> asked,
            const CefString& origin,
            bool media,
            uint32_t requestedPermissions,
            std::optional<uint64_t> promptId);

  const CefRefPtr<PageEventHandlers> events;
  WaitingCallbacks<Waiting> waiting;
  mutable std::mutex lock;
  std::map<uint64_t, int64_t> prompts;  // Guarded by |lock|: CEF's prompt, its permissionId.

  IMPLEMENT_REFCOUNTING(PagePermissions);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEPERMISSIONS_H_

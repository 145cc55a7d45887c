// What the browser's pages ask permission for (cameras, microphones,
// location, notifications, clipboard reads), decided by the listener when
// it decides permissions; denied otherwise, as a windowless CEF ignores the
// prompt. CEF asks on its UI thread; the embedder answers from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEPERMISSIONS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEPERMISSIONS_H_

#include <cstdint>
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

  // Whether CEF needs to ask: the listener decides permissions.
  bool wanted() const;
  // Grants all a request asked for, or denies it. False when none waits.
  bool answer(int64_t permissionId, bool allow);
  // Denies what still waits; the browser is closing.
  void denyWaiting();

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

 private:
  // One waiting request: its callback of either kind and what it asked.
  class Waiting : public CefBaseRefCounted {
   public:
    Waiting(CefRefPtr<CefMediaAccessCallback> media,
            CefRefPtr<CefPermissionPromptCallback> prompt,
            uint32_t requested)
        : media(std::move(media)), prompt(std::move(prompt)), requested(requested) {}
    void answer(bool allow);

   private:
    const CefRefPtr<CefMediaAccessCallback> media;
    const CefRefPtr<CefPermissionPromptCallback> prompt;
    const uint32_t requested;

    IMPLEMENT_REFCOUNTING(Waiting);
  };

  bool tell(CefRefPtr<Waiting> waiting,
            const CefString& origin,
            bool media,
            uint32_t requestedPermissions);

  const CefRefPtr<PageEventHandlers> events;
  WaitingCallbacks<Waiting> waiting;

  IMPLEMENT_REFCOUNTING(PagePermissions);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEPERMISSIONS_H_

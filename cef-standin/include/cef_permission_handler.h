// What a page asks permission for: cameras and microphones, and the rest
// (location, notifications, clipboard reads), decided by the embedder.
#ifndef CEF_INCLUDE_CEF_PERMISSION_HANDLER_H_
#define CEF_INCLUDE_CEF_PERMISSION_HANDLER_H_

#include <cstdint>

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"

class CefMediaAccessCallback : public virtual CefBaseRefCounted {
 public:
  // |allowed_permissions|: cef_media_access_permission_types_t bits, a
  // subset of those asked for.
  virtual void Continue(uint32_t allowed_permissions) = 0;
  virtual void Cancel() = 0;
};

class CefPermissionPromptCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(cef_permission_request_result_t result) = 0;
};

class CefPermissionHandler : public virtual CefBaseRefCounted {
 public:
  // UI thread. True, and the callback is answered now or later; false
  // denies.
  virtual bool OnRequestMediaAccessPermission(CefRefPtr<CefBrowser> browser,
                                              CefRefPtr<CefFrame> frame,
                                              const CefString& requesting_origin,
                                              uint32_t requested_permissions,
                                              CefRefPtr<CefMediaAccessCallback> callback) {
    return false;
  }

  // UI thread. |requested_permissions|: cef_permission_request_types_t
  // bits. True, and the callback is answered now or later; false ignores
  // the prompt, which denies.
  virtual bool OnShowPermissionPrompt(CefRefPtr<CefBrowser> browser,
                                      uint64_t prompt_id,
                                      const CefString& requesting_origin,
                                      uint32_t requested_permissions,
                                      CefRefPtr<CefPermissionPromptCallback> callback) {
    return false;
  }

  // UI thread, once the prompt of OnShowPermissionPrompt is gone.
  virtual void OnDismissPermissionPrompt(CefRefPtr<CefBrowser> browser,
                                         uint64_t prompt_id,
                                         cef_permission_request_result_t result) {}
};

#endif  // CEF_INCLUDE_CEF_PERMISSION_HANDLER_H_

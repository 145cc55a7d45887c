// The request handler: of CEF's, the stand-in calls OnOpenURLFromTab,
// GetResourceRequestHandler, GetAuthCredentials, OnCertificateError and
// OnRenderProcessTerminated.
#ifndef CEF_INCLUDE_CEF_REQUEST_HANDLER_H_
#define CEF_INCLUDE_CEF_REQUEST_HANDLER_H_

#include "include/cef_auth_callback.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_ssl_info.h"

class CefRequestHandler : public virtual CefBaseRefCounted {
 public:
  using WindowOpenDisposition = cef_window_open_disposition_t;
  using TerminationStatus = cef_termination_status_t;

  // UI thread. A link the page opens in another tab or window (a middle
  // click, a click with a modifier): true cancels it; false loads it in
  // this browser.
  virtual bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                const CefString& target_url,
                                WindowOpenDisposition target_disposition,
                                bool user_gesture) {
    return false;
  }

  // IO thread, for every request of the browser's pages. Null: CEF's own
  // handling.
  virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool is_navigation,
      bool is_download,
      const CefString& request_initiator,
      bool& disable_default_handling) {
    return nullptr;
  }

  // IO thread. A server or proxy asks for credentials: true, and the
  // callback is answered now or later; false cancels the request.
  // |origin_url| is the whole URL of the request asked, path and query
  // included, though CEF's header calls it the origin.
  virtual bool GetAuthCredentials(CefRefPtr<CefBrowser> browser,
                                  const CefString& origin_url,
                                  bool isProxy,
                                  const CefString& host,
                                  int port,
                                  const CefString& realm,
                                  const CefString& scheme,
                                  CefRefPtr<CefAuthCallback> callback) {
    return false;
  }

  // UI thread. A secure connection's certificate is bad: true, and the
  // callback continues or cancels the request now or later; false cancels
  // it.
  virtual bool OnCertificateError(CefRefPtr<CefBrowser> browser,
                                  cef_errorcode_t cert_error,
                                  const CefString& request_url,
                                  CefRefPtr<CefSSLInfo> ssl_info,
                                  CefRefPtr<CefCallback> callback) {
    return false;
  }

  // UI thread. The browser's renderer process ended: the view keeps its
  // last frame until the browser loads again.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                         TerminationStatus status,
                                         int error_code,
                                         const CefString& error_string) {}
};

#endif  // CEF_INCLUDE_CEF_REQUEST_HANDLER_H_

// Receives a browser's DevTools protocol messages: method results and events.
// Called on the UI thread.
#ifndef CEF_INCLUDE_CEF_DEVTOOLS_MESSAGE_OBSERVER_H_
#define CEF_INCLUDE_CEF_DEVTOOLS_MESSAGE_OBSERVER_H_

#include "include/cef_base.h"

class CefBrowser;

class CefDevToolsMessageObserver : public virtual CefBaseRefCounted {
 public:
  // Every raw message; true keeps it from the two methods below.
  virtual bool OnDevToolsMessage(CefRefPtr<CefBrowser> browser,
                                 const void* message, size_t message_size) {
    return false;
  }
  // |result| is the JSON of the "result" member on success, of "error" else.
  virtual void OnDevToolsMethodResult(CefRefPtr<CefBrowser> browser,
                                      int message_id, bool success,
                                      const void* result, size_t result_size) {}
  virtual void OnDevToolsEvent(CefRefPtr<CefBrowser> browser,
                               const CefString& method, const void* params,
                               size_t params_size) {}
  virtual void OnDevToolsAgentAttached(CefRefPtr<CefBrowser> browser) {}
  virtual void OnDevToolsAgentDetached(CefRefPtr<CefBrowser> browser) {}
};

#endif  // CEF_INCLUDE_CEF_DEVTOOLS_MESSAGE_OBSERVER_H_

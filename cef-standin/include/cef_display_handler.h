// What a browser shows beyond its pixels: address, title, cursor, console
// messages. Called on the UI thread.
#ifndef CEF_INCLUDE_CEF_DISPLAY_HANDLER_H_
#define CEF_INCLUDE_CEF_DISPLAY_HANDLER_H_

#include <vector>

#include "include/cef_base.h"
#include "include/cef_frame.h"
#include "include/internal/cef_linux.h"

// Reports changes in what surrounds the page so that an embedder can mirror them in its own
// interface. The void methods are plain notifications. Those that return bool also ask whether the
// embedder has dealt with the matter, and their default false leaves it to CEF.
class CefBrowser;

class CefDisplayHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnAddressChange(CefRefPtr<CefBrowser> browser,
                               CefRefPtr<CefFrame> frame, const CefString& url) {}
  virtual void OnTitleChange(CefRefPtr<CefBrowser> browser,
                             const CefString& title) {}
  virtual void OnFaviconURLChange(CefRefPtr<CefBrowser> browser,
                                  const std::vector<CefString>& icon_urls) {}
  virtual void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser,
                                      bool fullscreen) {}
  // text is a mutable reference: change it and return false to have CEF show another tooltip, or
  // return true to draw it yourself.
  virtual bool OnTooltip(CefRefPtr<CefBrowser> browser, CefString& text) {
    return false;
  }
  virtual void OnStatusMessage(CefRefPtr<CefBrowser> browser,
                               const CefString& value) {}
  // True keeps the message from CEF's own console output.
  virtual bool OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                                cef_log_severity_t level,
                                const CefString& message,
                                const CefString& source, int line) {
    return false;
  }
  virtual bool OnAutoResize(CefRefPtr<CefBrowser> browser,
                            const CefSize& new_size) {
    return false;
  }
  // progress runs from 0.0 to 1.0.
  virtual void OnLoadingProgressChange(CefRefPtr<CefBrowser> browser,
                                       double progress) {}
  // custom_cursor_info has meaning only when type is CT_CUSTOM.
  virtual bool OnCursorChange(CefRefPtr<CefBrowser> browser,
                              CefCursorHandle cursor, cef_cursor_type_t type,
                              const CefCursorInfo& custom_cursor_info) {
    return false;
  }
  virtual void OnMediaAccessChange(CefRefPtr<CefBrowser> browser,
                                   bool has_video_access,
                                   bool has_audio_access) {}
};

#endif  // CEF_INCLUDE_CEF_DISPLAY_HANDLER_H_

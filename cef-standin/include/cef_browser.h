// A browser and its host.
#ifndef CEF_INCLUDE_CEF_BROWSER_H_
#define CEF_INCLUDE_CEF_BROWSER_H_

#include <vector>

#include "include/cef_base.h"
#include "include/cef_devtools_message_observer.h"
#include "include/cef_frame.h"
#include "include/cef_registration.h"
#include "include/cef_request_context.h"
#include "include/cef_values.h"
#include "include/internal/cef_linux.h"

// Splits a browser into two linked interfaces: CefBrowser for navigation and identity,
// CefBrowserHost for closing, input, painting, zoom and DevTools. GetHost and GetBrowser lead from
// one to the other. CreateBrowser returns a bool rather than the browser, so code that needs the
// object has to wait for the client's OnAfterCreated. A windowless embedder feeds input in through
// the host and gets pixels back through its render handler.
class CefBrowserHost;
class CefClient;

class CefBrowser : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
  virtual bool IsLoading() = 0;
  virtual void Reload() = 0;
  virtual void ReloadIgnoreCache() = 0;
  virtual int GetIdentifier() = 0;
  virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
  virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
  // The frame with the keyboard's focus; the stand-in's pages have one.
  virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
  virtual bool CanGoBack() = 0;
  virtual void GoBack() = 0;
  virtual bool CanGoForward() = 0;
  virtual void GoForward() = 0;
  virtual void StopLoad() = 0;
};

// Called on the UI thread once a PDF is written, or failed (|ok| false).
class CefPdfPrintCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnPdfPrintFinished(const CefString& path, bool ok) = 0;
};

class CefBrowserHost : public virtual CefBaseRefCounted {
 public:
  using MouseButtonType = cef_mouse_button_type_t;
  using PaintElementType = cef_paint_element_type_t;

  // Asynchronous: the browser is reported to the client's life-span handler
  // on the UI thread. Any browser-process thread.
  static bool CreateBrowser(const CefWindowInfo& windowInfo,
                            CefRefPtr<CefClient> client, const CefString& url,
                            const CefBrowserSettings& settings,
                            CefRefPtr<CefDictionaryValue> extra_info,
                            CefRefPtr<CefRequestContext> request_context);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual void CloseBrowser(bool force_close) = 0;
  virtual bool TryCloseBrowser() = 0;
  virtual CefRefPtr<CefClient> GetClient() = 0;
  virtual void WasResized() = 0;
  virtual void Invalidate(PaintElementType type) = 0;
  virtual void SendMouseClickEvent(const CefMouseEvent& event,
                                   MouseButtonType type, bool mouseUp,
                                   int clickCount) = 0;
  virtual void SendMouseMoveEvent(const CefMouseEvent& event,
                                  bool mouseLeave) = 0;
  virtual void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX,
                                   int deltaY) = 0;
  virtual void SendKeyEvent(const CefKeyEvent& event) = 0;
  virtual void ImeSetComposition(
      const CefString& text,
      const std::vector<CefCompositionUnderline>& underlines,
      const CefRange& replacement_range, const CefRange& selection_range) = 0;
  virtual void ImeCommitText(const CefString& text,
                             const CefRange& replacement_range,
                             int relative_cursor_pos) = 0;
  virtual void ImeFinishComposingText(bool keep_selection) = 0;
  virtual void ImeCancelComposition() = 0;
  virtual void SetFocus(bool focus) = 0;
  virtual void SendCaptureLostEvent() = 0;
  virtual double GetZoomLevel() = 0;
  virtual void SetZoomLevel(double zoomLevel) = 0;
  virtual int GetWindowlessFrameRate() = 0;
  virtual void SetWindowlessFrameRate(int frame_rate) = 0;
  // A whole DevTools protocol message, UTF-8 JSON; results and events go to
  // the observers added below.
  virtual bool SendDevToolsMessage(const void* message, size_t message_size) = 0;
  virtual CefRefPtr<CefRegistration> AddDevToolsMessageObserver(
      CefRefPtr<CefDevToolsMessageObserver> observer) = 0;
  // The page as a PDF file at |path|; |callback| hears when it is written.
  virtual void PrintToPDF(const CefString& path,
                          const CefPdfPrintSettings& settings,
                          CefRefPtr<CefPdfPrintCallback> callback) = 0;
  // Finds |searchText|, starting over unless |findNext| (and the text and
  // case are the same); the client's find handler hears what was found.
  virtual void Find(const CefString& searchText,
                    bool forward,
                    bool matchCase,
                    bool findNext) = 0;
  virtual void StopFinding(bool clearSelection) = 0;
};

#endif  // CEF_INCLUDE_CEF_BROWSER_H_

// CEF's client for one windowless browser, shared by both ways of embedding.
// It hands CEF the embedder's render handler, keeps the browser once CEF has
// created it, logs load events, and forwards resize, input, reload,
// navigation and close from the embedder. Before the browser exists (and
// after closeBrowser or its close) the operations do nothing. What the embedders add
// beyond this builds on it in extensions/ExtendedBrowserClient.h.
#ifndef ONDREL_NATIVE_SHARED_BROWSERCLIENT_H_
#define ONDREL_NATIVE_SHARED_BROWSERCLIENT_H_

#include <mutex>

#include "OwnBrowser.h"
#include "include/cef_client.h"

namespace ondrel {

class BrowserClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler {
 public:
  explicit BrowserClient(CefRefPtr<CefRenderHandler> renderHandler);
  BrowserClient(const BrowserClient&) = delete;
  BrowserClient& operator=(const BrowserClient&) = delete;
  ~BrowserClient() override;

  // CefClient methods:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return renderHandler; }

  // CefLifeSpanHandler methods:
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefFrame> frame,
                     int popup_id,
                     const CefString& target_url,
                     const CefString& target_frame_name,
                     WindowOpenDisposition target_disposition,
                     bool user_gesture,
                     const CefPopupFeatures& popupFeatures,
                     CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  // CEF's last word of the browser: it is let go of, and nothing is called
  // on it after (cef_life_span_handler.h). Overrides call this first.
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler methods:
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                            bool isLoading,
                            bool canGoBack,
                            bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser,
                 CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   ErrorCode errorCode,
                   const CefString& errorText,
                   const CefString& failedUrl) override;

  // For the embedding layers, on any of their threads. CEF is called
  // directly: its browser methods may be called from any thread.
  bool isBrowserAvailable() const;
  void wasResized();
  // Virtual: the extensions answer for what nobody can answer once closed.
  virtual void closeBrowser();
  void sendMouseMoveEvent(int x, int y, bool mouseLeave);
  void sendMouseWheelEvent(int x, int y, int deltaX, int deltaY);
  void sendMouseClickEvent(int x, int y, bool mouseUp, int clickCount);
  // Virtual: the extensions let what the page must have first go first.
  virtual void reload(bool ignoreCache);
  virtual void loadURL(const CefString& url);

 protected:
  // The stored browser, or null; a reference taken under |browserLock|.
  CefRefPtr<CefBrowser> storedBrowser() const;
  // Every mouse event goes through these, which log as the core's
  // commands do, whichever command sent it.
  void sendMouseMove(int x, int y, bool mouseLeave, uint32_t modifiers);
  void sendMouseWheel(int x, int y, int deltaX, int deltaY, uint32_t modifiers);
  void sendMouseClick(int x,
                      int y,
                      cef_mouse_button_type_t button,
                      bool mouseUp,
                      int clickCount,
                      uint32_t modifiers);

  OwnBrowser own;  // Every handler ignores any other browser.

 private:
  static CefMouseEvent mouseEvent(int x, int y, uint32_t modifiers);

  const CefRefPtr<CefRenderHandler> renderHandler;

  // Written on CEF's UI thread (OnAfterCreated, OnBeforeClose) and by
  // closeBrowser on the embedder's thread; read by every operation. CEF is
  // never called while the lock is held.
  mutable std::mutex browserLock;
  CefRefPtr<CefBrowser> browser;  // Guarded by |browserLock|.
  bool closeAsked = false;        // Guarded by |browserLock|.

  IMPLEMENT_REFCOUNTING(BrowserClient);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_BROWSERCLIENT_H_

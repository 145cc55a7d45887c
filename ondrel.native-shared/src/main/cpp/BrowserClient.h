// CEF's client for one windowless browser, shared by both ways of embedding.
// It hands CEF the embedder's render handler, keeps the browser once CEF has
// created it, logs load events, and forwards resize, input, reload,
// navigation and close from the embedder. Before the browser exists (and
// after closeBrowser) the operations do nothing.
#ifndef ONDREL_NATIVE_SHARED_BROWSERCLIENT_H_
#define ONDREL_NATIVE_SHARED_BROWSERCLIENT_H_

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "BrowserEvents.h"
#include "OwnBrowser.h"
#include "include/cef_client.h"
#include "include/cef_devtools_message_observer.h"
#include "include/cef_display_handler.h"
#include "include/cef_jsdialog_handler.h"

namespace ondrel {

class BrowserClient : public CefClient,
                      public CefLifeSpanHandler,
                      public CefLoadHandler,
                      public CefDisplayHandler,
                      public CefJSDialogHandler,
                      public CefDevToolsMessageObserver {
 public:
  explicit BrowserClient(CefRefPtr<CefRenderHandler> renderHandler);
  BrowserClient(const BrowserClient&) = delete;
  BrowserClient& operator=(const BrowserClient&) = delete;
  ~BrowserClient() override;

  // CefClient methods:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override {
    return renderHandler;
  }
  // Only with an events listener: without one, CEF's own handling stays.
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override;
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override;

  // CefLifeSpanHandler methods:
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int popup_id,
                     const CefString& target_url, const CefString& target_frame_name,
                     WindowOpenDisposition target_disposition, bool user_gesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler methods:
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading,
                            bool canGoBack, bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   ErrorCode errorCode, const CefString& errorText,
                   const CefString& failedUrl) override;

  // For the embedding layers, on any of their threads. CEF is called
  // directly: its browser methods may be called from any thread.
  bool isBrowserAvailable() const;
  void wasResized();
  void closeBrowser();
  void sendMouseMoveEvent(int x, int y, bool mouseLeave);
  void sendMouseWheelEvent(int x, int y, int deltaX, int deltaY);
  void sendMouseClickEvent(int x, int y, bool mouseUp, int clickCount);
  void reload(bool ignoreCache);
  void loadURL(const CefString& url);

  // Beyond the core: input of every kind, history, script, frame rate and
  // zoom. Same threads and rules as the operations above; the mouse logs as
  // the core's does, the rest logs nothing.
  void sendMouseClickEvent(int x, int y, cef_mouse_button_type_t button, bool mouseUp,
                           int clickCount, uint32_t modifiers);
  void sendMouseMoveEvent(int x, int y, bool mouseLeave, uint32_t modifiers);
  void sendMouseWheelEvent(int x, int y, int deltaX, int deltaY, uint32_t modifiers);
  void sendKeyEvent(cef_key_event_type_t type, uint32_t modifiers, int windowsKeyCode,
                    char16_t character);
  void commitText(const CefString& text);
  void setFocus(bool focus);
  void goBack();
  void goForward();
  void stopLoad();
  void executeJavaScript(const CefString& script);
  // Paints the whole view again, whether or not it changed.
  void invalidate();
  void setFrameRate(int framesPerSecond);
  void setZoomLevel(double zoomLevel);

  // Beyond the core: what the page does. The listener is told on CEF's UI
  // thread; null stops the telling. Any thread.
  void setEventListener(std::shared_ptr<BrowserEvents> listener);
  // Evaluates |expression| in the main frame (awaiting a promise); the
  // result comes to the listener's onEvalResult with |evalId|. Any thread.
  void evaluate(const std::string& evalId, const std::string& expression);
  // Answers dialog |dialogId| of onJsDialog, once: false when no such
  // dialog is waiting (never offered, answered already, or dismissed).
  // Any thread.
  bool replyToDialog(int dialogId, bool accept, const CefString& userInput);
  // Dismisses every dialog waiting for an answer, as CEF does without a
  // dialog handler. Any thread.
  void dismissDialogs();

  // CefDisplayHandler methods:
  void OnAddressChange(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser, cef_log_severity_t level,
                        const CefString& message, const CefString& source,
                        int line) override;
  bool OnCursorChange(CefRefPtr<CefBrowser> browser, CefCursorHandle cursor,
                      cef_cursor_type_t type,
                      const CefCursorInfo& custom_cursor_info) override;

  // CefJSDialogHandler methods:
  bool OnJSDialog(CefRefPtr<CefBrowser> browser, const CefString& origin_url,
                  JSDialogType dialog_type, const CefString& message_text,
                  const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback, bool& suppress_message) override;
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser, const CefString& message_text,
                            bool is_reload, CefRefPtr<CefJSDialogCallback> callback) override;
  void OnResetDialogState(CefRefPtr<CefBrowser> browser) override;

  // CefDevToolsMessageObserver methods:
  void OnDevToolsMethodResult(CefRefPtr<CefBrowser> browser, int message_id, bool success,
                              const void* result, size_t result_size) override;
  void OnDevToolsAgentDetached(CefRefPtr<CefBrowser> browser) override;

 private:
  // Fails the evaluations in flight with |why| and lets the DevTools
  // registration go. UI thread.
  void endEvaluations(const std::string& why);
  // The listener, or null; a copy taken under |listenerLock|.
  std::shared_ptr<BrowserEvents> eventListener() const;
  // A dialog for the listener; false when there is none to take it.
  bool offerDialog(const std::string& type, const std::string& defaultPromptText,
                   const std::string& message, CefRefPtr<CefJSDialogCallback> callback);

  // The stored browser, or null; a reference taken under |browserLock|.
  CefRefPtr<CefBrowser> storedBrowser() const;
  static CefMouseEvent mouseEvent(int x, int y, uint32_t modifiers);

  const CefRefPtr<CefRenderHandler> renderHandler;
  OwnBrowser own;  // Every handler ignores any other browser.

  // Written on CEF's UI thread (OnAfterCreated) and by closeBrowser on the
  // embedder's thread; read by every operation. CEF is never called while
  // the lock is held.
  mutable std::mutex browserLock;
  CefRefPtr<CefBrowser> browser;  // Guarded by |browserLock|.

  // Set and cleared by the embedder's threads, read on CEF's UI thread.
  mutable std::mutex listenerLock;
  std::shared_ptr<BrowserEvents> listener;  // Guarded by |listenerLock|.

  // Dialogs waiting for the embedder's answer, by id: added on the UI
  // thread, answered on the embedder's. Guarded by |dialogsLock|.
  struct WaitingDialog {
    CefRefPtr<CefJSDialogCallback> callback;
    bool beforeUnload = false;
  };
  std::mutex dialogsLock;
  std::map<int, WaitingDialog> dialogs;
  int nextDialogId = 1;

  // Evaluations in flight, by DevTools message id. UI thread only.
  std::map<int, std::string> evaluations;
  int nextMessageId = 1;
  CefRefPtr<CefRegistration> devToolsRegistration;

  IMPLEMENT_REFCOUNTING(BrowserClient);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_BROWSERCLIENT_H_

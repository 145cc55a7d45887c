// What the page does, told to the embedder's listener: its loads, address,
// title, cursor and console, its JavaScript dialogs (answered later by the
// embedder) and the results of evaluations, made through DevTools. The
// client hands these handlers to CEF only while a listener is set, so that
// without one CEF behaves exactly as for the core. CEF calls them on its UI
// thread; the methods of the last section may be called from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEEVENTHANDLERS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEEVENTHANDLERS_H_

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "BrowserEvents.h"
#include "OwnBrowser.h"
#include "include/cef_devtools_message_observer.h"
#include "include/cef_display_handler.h"
#include "include/cef_jsdialog_handler.h"
#include "include/cef_load_handler.h"

namespace ondrel {

class PageEventHandlers : public CefLoadHandler,
                          public CefDisplayHandler,
                          public CefJSDialogHandler,
                          public CefDevToolsMessageObserver {
 public:
  PageEventHandlers() = default;
  PageEventHandlers(const PageEventHandlers&) = delete;
  PageEventHandlers& operator=(const PageEventHandlers&) = delete;

  // CefLoadHandler methods (the main frame's loads only):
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

  // CefDisplayHandler methods:
  void OnAddressChange(CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefFrame> frame,
                       const CefString& url) override;
  void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override;
  bool OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                        cef_log_severity_t level,
                        const CefString& message,
                        const CefString& source,
                        int line) override;
  bool OnCursorChange(CefRefPtr<CefBrowser> browser,
                      CefCursorHandle cursor,
                      cef_cursor_type_t type,
                      const CefCursorInfo& custom_cursor_info) override;

  // CefJSDialogHandler methods:
  bool OnJSDialog(CefRefPtr<CefBrowser> browser,
                  const CefString& origin_url,
                  JSDialogType dialog_type,
                  const CefString& message_text,
                  const CefString& default_prompt_text,
                  CefRefPtr<CefJSDialogCallback> callback,
                  bool& suppress_message) override;
  bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser> browser,
                            const CefString& message_text,
                            bool is_reload,
                            CefRefPtr<CefJSDialogCallback> callback) override;
  void OnResetDialogState(CefRefPtr<CefBrowser> browser) override;

  // CefDevToolsMessageObserver methods:
  void OnDevToolsMethodResult(CefRefPtr<CefBrowser> browser,
                              int message_id,
                              bool success,
                              const void* result,
                              size_t result_size) override;
  void OnDevToolsAgentDetached(CefRefPtr<CefBrowser> browser) override;

  // The client's browser, from its creation on: any other is ignored. UI
  // thread.
  void serve(CefRefPtr<CefBrowser> browser) { own.is(browser); }
  // The browser has closed: no answer comes for it any more, and its
  // dialogs went with its page. UI thread.
  void browserClosed(CefRefPtr<CefBrowser> browser);

  // Any thread.
  void setListener(std::shared_ptr<BrowserEvents> listener);
  std::shared_ptr<BrowserEvents> eventListener() const;
  // Evaluates |expression| in |browser|'s main frame (awaiting a promise);
  // the result comes to the listener's onEvalResult with |evalId|. A null
  // |browser| fails it at once: the browser does not exist yet. UI thread.
  void evaluate(CefRefPtr<CefBrowser> browser,
                const std::string& evalId,
                const std::string& expression);
  // Answers dialog |dialogId| of onJsDialog, once: false when no such
  // dialog is waiting (never offered, answered already, or dismissed).
  bool replyToDialog(int dialogId, bool accept, const CefString& userInput);
  // Dismisses every dialog waiting for an answer, as CEF does without a
  // dialog handler.
  void dismissDialogs();
  // The page's renderer process ended: the evaluations waiting fail with
  // |why|, and so does each new one until a load commits a document in a
  // renderer again (OnLoadStart). UI thread.
  void rendererEnded(const std::string& why);
  // The embedder closes the browser and will answer nothing more: the
  // dialogs waiting are dismissed, and every later one is answered at once
  // without being offered, a before-unload prompt by leaving the page.
  void embedderCloses();

 private:
  // Fails the evaluations in flight with |why| and lets the DevTools
  // registration go. UI thread.
  void endEvaluations(const std::string& why);
  // A dialog for the listener; false when there is none to take it.
  bool offerDialog(JsDialogType type,
                   const std::string& defaultPromptText,
                   const std::string& message,
                   CefRefPtr<CefJSDialogCallback> callback);
  // Sends the evaluation as a DevTools message. UI thread.
  void sendEvaluation(CefRefPtr<CefBrowser> browser,
                      const std::string& evalId,
                      const std::string& expression);

  OwnBrowser own;  // Another browser of the same client is ignored.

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
  bool closing = false;  // Guarded by |dialogsLock|: see embedderCloses.

  // Evaluations in flight, by DevTools message id. UI thread only.
  std::map<int, std::string> evaluations;
  // Of those, the ones that read a thrown object as JSON, with the text
  // told should that fail, by message id. UI thread only.
  std::map<int, std::string> describing;
  // Sends |method| with |params| (JSON) for evaluation |evalId|, kept in
  // |evaluations|: its message id, or 0 when DevTools refused it.
  int sendFor(CefRefPtr<CefBrowser> browser,
              const std::string& evalId,
              const std::string& method,
              const std::string& params);
  // What the page keeps of an evaluation's thrown value goes.
  void release(CefRefPtr<CefBrowser> browser, const std::string& group);
  // Why evaluations fail at once, while the page has no renderer. UI thread.
  std::optional<std::string> noRenderer;
  int nextMessageId = 1;
  // Holds these handlers while evaluations may come: dropped when the
  // browser closes or its agent goes, or neither would ever go.
  CefRefPtr<CefRegistration> devToolsRegistration;

  IMPLEMENT_REFCOUNTING(PageEventHandlers);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEEVENTHANDLERS_H_

// Functions the embedder exposes to its pages: the page calls one as a
// JavaScript function returning a promise, the embedder answers later.
// Built on what a real CEF offers without code in the renderer: one
// DevTools binding for all functions, and a script for every new document
// that defines them. A function is defined only in the main frame of
// documents whose origin may call it: in a new document by the origin it
// had before its own scripts ran, in one there already by its execution
// context's origin, as Chromium tells it. Each call is judged again by
// its execution context, never by what the page claims. CEF calls the
// observer methods on its UI thread; the public methods may be called from
// any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFUNCTIONS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFUNCTIONS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "BrowserEvents.h"
#include "PageEventHandlers.h"
#include "include/cef_browser.h"
#include "include/cef_devtools_message_observer.h"

namespace ondrel {

class PageFunctions : public CefDevToolsMessageObserver {
 public:
  // Calls go to |events|' listener.
  explicit PageFunctions(CefRefPtr<PageEventHandlers> events) : events(events) {}
  PageFunctions(const PageFunctions&) = delete;
  PageFunctions& operator=(const PageFunctions&) = delete;

  // Why |name| cannot be exposed with |origins| (empty: it can). A name is
  // a JavaScript identifier; an origin is "scheme://host[:port]", or "*"
  // alone for every origin.
  static std::string refusal(const std::string& name, const std::vector<std::string>& origins);

  // Exposes |name| in the browser's main frame from its next document on,
  // and in the current one, wherever |origins| allow the document's origin;
  // before the browser exists, from its creation on. Returns why it cannot
  // (empty: done): refusal(), or a name exposed already. Any thread.
  std::string expose(const std::string& name, const std::vector<std::string>& origins);
  // Runs |load| (a navigation, or script the page runs) once every function
  // exposed so far is in place, for the next document and the current one:
  // at once, or on the UI thread when the last is. Any thread.
  void whenApplied(std::function<void()> load);
  // The same, always on the UI thread, in the order asked: for what sends
  // DevTools messages, which keep the order they are sent in. Any thread.
  void whenAppliedOnUi(std::function<void()> load);
  // The client's browser exists: what was exposed before is applied. UI thread.
  void browserCreated(CefRefPtr<CefBrowser> browser);
  // Settles call |callId| of onPageCall: |value| is the result's JSON when
  // |ok|, the error's message when not. False when no such call waits
  // (never made, answered already, or its document has gone). Any thread.
  bool reply(int64_t callId, bool ok, const std::string& value);
  // Dispatches a CustomEvent |type| with |detailJson| as its detail on the
  // main frame's window. Returns why it cannot (empty: sent): |detailJson|
  // is no JSON, or the browser does not exist yet. Any thread.
  std::string post(const std::string& type, const std::string& detailJson);
  // The browser has closed: calls waiting are dropped. UI thread.
  void browserClosed();

  // CefDevToolsMessageObserver methods:
  void OnDevToolsEvent(CefRefPtr<CefBrowser> browser,
                       const CefString& method,
                       const void* params,
                       size_t params_size) override;
  void OnDevToolsMethodResult(CefRefPtr<CefBrowser> browser,
                              int message_id,
                              bool success,
                              const void* result,
                              size_t result_size) override;
  void OnDevToolsAgentDetached(CefRefPtr<CefBrowser> browser) override;

 private:
  struct Context {
    std::string origin;
    std::string uniqueId;
    std::string frameId;
    bool isDefault = false;
  };
  struct Call {
    int contextId = 0;
    std::string uniqueContextId;
    int64_t pageId = 0;
  };
  static constexpr int kFirstMessageId = 1 << 30;

  void waitForApplying(std::function<void()> load, bool onUi);

  // UI thread from here on.
  void start(CefRefPtr<CefBrowser> browser);
  void apply(CefRefPtr<CefBrowser> browser, const std::string& name);
  // Defines |name| in the main frame's documents there already, where
  // their origin may call it; applied() once they have.
  void defineLate(CefRefPtr<CefBrowser> browser, const std::string& name);
  // The message's id; 0 when it could not be sent.
  int send(CefRefPtr<CefBrowser> browser, const std::string& method, const std::string& params);
  // One exposure is in place, in new documents and in those there already
  // (or never will be): loads waiting may go.
  void applied();
  // The loads of |batch| waited long enough: they go.
  void releaseLoads(uint64_t batch);
  static constexpr int64_t kLongestApplyMs = 10000;
  void onEvent(CefRefPtr<CefBrowser> caller, const std::string& name, std::string_view params);
  void onBindingCalled(CefRefPtr<CefBrowser> caller, const nlohmann::json& event);
  // Rejects the page's promise |pageId| of the context |uniqueContextId|.
  void settle(CefRefPtr<CefBrowser> target,
              const std::string& uniqueContextId,
              int64_t pageId,
              bool ok,
              const std::string& why);
  // Runtime.evaluate's parameters that settle it with |literal|, a string
  // literal of the value's JSON, or of the error's message.
  static std::string settlement(const std::string& uniqueContextId,
                                int64_t pageId,
                                bool ok,
                                const std::string& literal);
  void forgetContext(int contextId);
  // What belonged to the DevTools session: it has gone.
  void forgetSession();

  const CefRefPtr<PageEventHandlers> events;

  // UI thread only.
  CefRefPtr<CefRegistration> registration;  // Held while the browser lives.
  bool started = false;
  std::string mainFrameId;
  int frameTreeMessage = 0;
  bool frameTreeTold = false;  // Its answer came, with a main frame or not.
  std::map<int, Context> contexts;
  // Far from the ids of the browser's other DevTools messages.
  int nextMessageId = kFirstMessageId;
  // The messages that put a function in place, and its name: for new
  // documents, then in those there already.
  std::map<int, std::string> placing;
  std::map<int, std::string> defining;
  std::vector<std::string> late;  // Placed, to define once the main frame is known.

  // Exposed on the embedder's threads, called on the UI thread, answered
  // on any: guarded by |lock|.
  std::mutex lock;
  CefRefPtr<CefBrowser> browser;
  std::map<std::string, std::vector<std::string>> functions;  // name: origins
  std::map<int64_t, Call> calls;
  int64_t nextCallId = 1;
  int unapplied = 0;                         // Exposures not yet in place.
  std::vector<std::function<void()>> loads;  // Waiting for them.
  uint64_t loadBatch = 1;                    // Of |loads|, bumped when they go.

  IMPLEMENT_REFCOUNTING(PageFunctions);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFUNCTIONS_H_

/*
 * Passes what one browser's page does on to the embedder's listener, and carries dialog answers
 * and evaluations the other way. A page callback first drops calls for another browser, then takes
 * its own reference to the listener and calls it with no lock held. A dialog waits in |dialogs|
 * under its id until a reply, a dismissal, a reset or the close takes it out, and whoever takes it
 * out under |dialogsLock| decides what becomes of it. Evaluations leave as DevTools messages and
 * are matched to their answers by message id; a thrown plain object costs a second message before
 * the listener hears. That bookkeeping has no lock, so it must stay on the UI thread.
 */
#include "PageEventHandlers.h"

#include <nlohmann/json.hpp>

#include "JsonText.h"
#include "include/base/cef_callback.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

using Json = nlohmann::json;

// The default covers alerts and also any value CEF may add, which would be offered as an alert.
// kBeforeUnload does not come from here: OnBeforeUnloadDialog passes it itself.
JsDialogType dialogTypeOf(cef_jsdialog_type_t type) {
  switch (type) {
    case JSDIALOGTYPE_CONFIRM:
      return JsDialogType::kConfirm;
    case JSDIALOGTYPE_PROMPT:
      return JsDialogType::kPrompt;
    default:
      return JsDialogType::kAlert;
  }
}

// At most this much of an answer that cannot be read is told.
constexpr size_t kToldAnswer = 200;

// A small part of an answer, parsed; lone surrogates read as U+FFFD.
Json parsePart(std::string_view part) {
  // The last argument turns exceptions off: text that is not JSON gives a discarded value, whose
  // is_object() is false. That is why the callers test is_object() and catch nothing.
  return Json::parse(json::readable(part), nullptr, false);
}

// What was thrown, as a console shows it: an error's description (with its
// stack), a string itself, anything else as JSON ("null", {"code":7});
// |text| ("Uncaught") when DevTools told nothing more.
std::string thrownText(const Json& exception, const std::string& text) {
  if (!exception.is_object())
    return text;
  const std::string type = exception.value("type", std::string());
  // A thrown undefined carries no "value", so without this case it would end as |text|.
  if (type == "undefined")
    return "undefined";
  // Errors skip this branch even when they carry a value: an Error usually serialises to {}, while
  // its description has the message and stack.
  if (exception.value("subtype", std::string()) != "error" && exception.contains("value")) {
    const Json& value = exception["value"];
    if (value.is_string())
      return value.get<std::string>();
    // Invalid UTF-8 is replaced because dump() would otherwise throw. A thrown 7 gives "7", a
    // thrown null gives "null".
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // Numbers that JSON has no form for, such as NaN, Infinity or -0, arrive here as text.
  if (exception.contains("unserializableValue") && exception["unserializableValue"].is_string())
    return exception["unserializableValue"].get<std::string>();
  return exception.value("description", text);
}

// The page's own: a thrown object as JSON, as a console would show it.
constexpr char kThrownAsJson[] =
    "function() { try { const t = JSON.stringify(this); if (t !== undefined) return t; }"
    " catch (e) {} return String(this); }";

// The DevTools object group of evaluation |evalId|.
std::string groupOf(const std::string& evalId) {
  // Derived from the id alone, so OnDevToolsMethodResult can name the group again when it releases
  // it, with nothing stored: evaluation "a1" has the group "ondrel-eval-a1".
  return "ondrel-eval-" + evalId;
}

// The id of a plain object or array that Runtime.evaluate's |answer| says
// was thrown; empty for anything else.
std::string thrownObject(std::string_view answer) {
  // Only this member is parsed; the rest of the answer, which may be large, is left as text.
  const auto details = json::member(answer, "exceptionDetails");
  if (!details)
    return "";
  const Json parsed = parsePart(*details);
  if (!parsed.is_object() || !parsed.contains("exception") || !parsed["exception"].is_object())
    return "";
  const Json& exception = parsed["exception"];
  const std::string subtype = exception.value("subtype", std::string());
  // A thrown null is also of type "object", but its subtype "null" keeps it out, as "error" does
  // an Error. Both already read well through thrownText.
  if (exception.value("type", std::string()) != "object" || exception.contains("value") ||
      !(subtype.empty() || subtype == "array"))
    return "";
  // Without an objectId the result is empty too, which the caller takes as nothing to ask about.
  return exception.value("objectId", std::string());
}

// Runtime.evaluate's answer as onEvalResult tells it: the value as JSON, or
// the text of what was thrown or went wrong. The value, which may be large,
// is the answer's own text where it can be; |storage| holds any other.
std::pair<bool, std::string_view> evalOutcome(bool success,
                                              std::string_view answer,
                                              std::string& storage) {
  // The view returned points into |storage|, so the caller must keep |storage| alive and unchanged
  // for as long as it uses the text.
  const auto told = [&storage](bool ok, std::string text) {
    storage = std::move(text);
    return std::pair<bool, std::string_view>{ok, storage};
  };
  const auto unreadable = [&] {
    return told(false, "unreadable answer: " + std::string(answer.substr(0, kToldAnswer)));
  };
  // A refused method answers with an error object instead of a result; its "message" is told, or
  // the start of the answer when it has none.
  if (!success) {
    const Json error = parsePart(answer);
    if (!error.is_object())
      return unreadable();
    return told(false, error.value("message", std::string(answer.substr(0, kToldAnswer))));
  }
  // Looked at before "result", because an evaluation that throws carries both, and the thrown
  // value would otherwise be told as a success.
  if (const auto details = json::member(answer, "exceptionDetails")) {
    const Json parsed = parsePart(*details);
    if (!parsed.is_object())
      return unreadable();
    // With no "exception" the empty object makes thrownText fall through to the details' own text,
    // or to "error" when that is absent as well.
    const Json exception = parsed.value("exception", Json::object());
    return told(false, thrownText(exception, parsed.value("text", std::string("error"))));
  }
  const auto result = json::member(answer, "result");
  if (!result)
    return unreadable();
  // undefined (and values JSON cannot carry) have no "value".
  const auto value = json::member(*result, "value");
  if (!value)
    return told(true, "null");
  // This view points into |answer| and avoids a copy, so it lasts only as long as the buffer CEF
  // passed in.
  if (json::isReadable(*value))
    return {true, *value};
  return told(true, json::readable(*value));
}

}  // namespace

// The old listener's destructor is foreign code. Run under |listenerLock|, it would deadlock if it
// called back into setListener or eventListener, since std::mutex is not recursive.
void PageEventHandlers::setListener(std::shared_ptr<BrowserEvents> events) {
  std::shared_ptr<BrowserEvents> replaced;
  {
    std::lock_guard<std::mutex> lock(listenerLock);
    replaced = std::exchange(listener, std::move(events));
  }
  // |replaced| goes here, outside the lock.
}

// The caller's reference keeps the listener alive through its call. A callback already under way
// may therefore still reach the old listener after setListener has returned.
std::shared_ptr<BrowserEvents> PageEventHandlers::eventListener() const {
  std::lock_guard<std::mutex> lock(listenerLock);
  return listener;
}

void PageEventHandlers::OnLoadingStateChange(CefRefPtr<CefBrowser> changed,
                                             bool isLoading,
                                             bool canGoBack,
                                             bool canGoForward) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(changed))
    return;
  if (auto events = eventListener())
    events->onLoadingState(isLoading, canGoBack, canGoForward);
}

void PageEventHandlers::OnLoadStart(CefRefPtr<CefBrowser> loading,
                                    CefRefPtr<CefFrame> frame,
                                    TransitionType transitionType) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(loading) || !frame || !frame->IsMain())
    return;
  // Cleared before the listener hears of the load, and also when there is none, so that an
  // evaluation made from onLoadStart is sent and not failed.
  noRenderer.reset();  // A document committed: a renderer shows it.
  if (auto events = eventListener())
    events->onLoadStart(transitionType);
}

void PageEventHandlers::OnLoadEnd(CefRefPtr<CefBrowser> loaded,
                                  CefRefPtr<CefFrame> frame,
                                  int httpStatusCode) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(loaded) || !frame || !frame->IsMain())
    return;
  if (auto events = eventListener())
    events->onLoadEnd(httpStatusCode);
}

void PageEventHandlers::OnLoadError(CefRefPtr<CefBrowser> failed,
                                    CefRefPtr<CefFrame> frame,
                                    ErrorCode errorCode,
                                    const CefString& errorText,
                                    const CefString& failedUrl) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(failed) || !frame || !frame->IsMain())
    return;
  if (auto events = eventListener())
    events->onLoadError(errorCode, errorText.ToString(), failedUrl.ToString());
}

void PageEventHandlers::browserClosed(CefRefPtr<CefBrowser> closed) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(closed))
    return;
  // Comes before the lock is taken: it calls the listener, which may answer a dialog from there
  // and would need |dialogsLock| itself.
  endEvaluations("browser closed");
  std::lock_guard<std::mutex> lock(dialogsLock);
  // Dropped with neither an answer nor onJsDialogClosed; a later replyToDialog finds no entry and
  // returns false.
  dialogs.clear();
}

void PageEventHandlers::evaluate(CefRefPtr<CefBrowser> browser,
                                 const std::string& evalId,
                                 const std::string& expression) {
  CEF_REQUIRE_UI_THREAD();
  // This failure, like the ones in sendEvaluation, reaches the listener before evaluate returns.
  if (!browser) {
    if (auto events = eventListener())
      events->onEvalResult(evalId, false, "the browser does not exist yet");
    return;
  }
  sendEvaluation(browser, evalId, expression);
}

void PageEventHandlers::sendEvaluation(CefRefPtr<CefBrowser> browser,
                                       const std::string& evalId,
                                       const std::string& expression) {
  CEF_REQUIRE_UI_THREAD();
  if (noRenderer) {
    // Sent now, it would wait for a renderer that may never come.
    if (auto events = eventListener())
      events->onEvalResult(evalId, false, *noRenderer);
    return;
  }
  // Registered with the first evaluation, and again with the first one after endEvaluations let it
  // go. It has to come before the send, since the answer is delivered to observers.
  if (!devToolsRegistration)
    devToolsRegistration = browser->GetHost()->AddDevToolsMessageObserver(this);
  // A group of its own: a thrown value the page keeps for it is let go.
  const std::string params = Json{
      {"expression", expression},
      {"returnByValue", true},
      {"awaitPromise", true},
      {"objectGroup",
       groupOf(evalId)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
  // On refusal sendFor has already forgotten the message, so this is the one result told for
  // |evalId|.
  if (!sendFor(browser, evalId, "Runtime.evaluate", params)) {
    if (auto events = eventListener())
      events->onEvalResult(evalId, false, "DevTools refused the message");
  }
}

int PageEventHandlers::sendFor(CefRefPtr<CefBrowser> browser,
                               const std::string& evalId,
                               const std::string& method,
                               const std::string& params) {
  // Ids start at 1 and count up over all messages, release's included, which leaves 0 free to mean
  // refused. An answer that arrives after endEvaluations finds its id gone and is ignored.
  const int messageId = nextMessageId++;
  // Entered before sending, so that the entry is there whenever the answer comes.
  evaluations[messageId] = evalId;
  // Bytes that are not UTF-8 read as U+FFFD (|params|), as CEF reads every
  // other text.
  const std::string message = "{\"id\":" + std::to_string(messageId) +
                              ",\"method\":" + Json(method).dump() + ",\"params\":" + params + "}";
  if (browser->GetHost()->SendDevToolsMessage(message.data(), message.size()))
    return messageId;
  // A refused message gets no answer; left here, the entry would be failed a second time by
  // endEvaluations.
  evaluations.erase(messageId);
  return 0;
}

// The id is taken from the shared counter but not entered in |evaluations|, so
// OnDevToolsMethodResult passes over the answer.
void PageEventHandlers::release(CefRefPtr<CefBrowser> browser, const std::string& group) {
  const std::string message = Json{
      {"id", nextMessageId++},
      {"method", "Runtime.releaseObjectGroup"},
      {"params",
       {{"objectGroup", group}}}}.dump();
  browser->GetHost()->SendDevToolsMessage(message.data(), message.size());
}

void PageEventHandlers::OnDevToolsMethodResult(CefRefPtr<CefBrowser> browser,
                                               int message_id,
                                               bool success,
                                               const void* result,
                                               size_t result_size) {
  CEF_REQUIRE_UI_THREAD();
  auto it = evaluations.find(message_id);
  if (it == evaluations.end())
    return;  // Somebody else's message.
  // Copied, because erasing the entry destroys the string it holds.
  const std::string evalId = it->second;
  evaluations.erase(it);
  const std::string_view answer(static_cast<const char*>(result), result_size);
  std::string storage;
  // The answer to the second message, Runtime.callFunctionOn. |storage| starts as the text kept
  // from the first answer, which stands if the object could not be read. The group is released
  // here, once the object is no longer needed.
  if (auto described = describing.find(message_id); described != describing.end()) {
    storage = std::move(described->second);
    describing.erase(described);
    release(browser, groupOf(evalId));
    if (success) {
      const Json text =
          json::member(answer, "result") ? parsePart(*json::member(answer, "result")) : Json();
      // Any other shape, such as the function itself having thrown, keeps the earlier text.
      if (text.is_object() && text.contains("value") && text["value"].is_string())
        storage = text["value"].get<std::string>();
    }
    if (auto events = eventListener())
      events->onEvalResult(evalId, false, storage);
    return;
  }
  const auto [ok, value] = evalOutcome(success, answer, storage);
  // DevTools did its part, but the page threw or the answer could not be read. Only here can there
  // be a thrown object to ask about.
  if (!ok && success && browser) {
    if (const std::string object = thrownObject(answer); !object.empty()) {
      // A plain object or array thrown: read as JSON where it lives.
      const std::string params = Json{
          {"objectId", object},
          {"functionDeclaration", kThrownAsJson},
          {"returnByValue", true}}.dump();
      // |value| may point into |answer| or |storage|, neither of which outlives this call, so the
      // text is copied for the second answer.
      const std::string told(value);
      // Nothing is told yet. If message 1 threw {code: 7}, message 2 is entered under the same
      // evalId and describing[2] keeps the first text; its answer then tells {"code":7}. Should
      // the renderer end in between, endEvaluations finds message 2 and still tells one result.
      if (const int asked = sendFor(browser, evalId, "Runtime.callFunctionOn", params)) {
        describing[asked] = told;
        return;
      }
    }
    // Reached for other thrown values and when the second message was refused: the page may still
    // hold the value in this evaluation's group.
    if (json::member(answer, "exceptionDetails"))
      release(browser, groupOf(evalId));
  }
  if (auto events = eventListener())
    events->onEvalResult(evalId, ok, value);
}

// Unlike rendererEnded this leaves |noRenderer| alone, so the next evaluation registers again and
// is sent.
void PageEventHandlers::OnDevToolsAgentDetached(CefRefPtr<CefBrowser>) {
  CEF_REQUIRE_UI_THREAD();
  endEvaluations("the page's DevTools agent has gone");
}

void PageEventHandlers::rendererEnded(const std::string& why) {
  CEF_REQUIRE_UI_THREAD();
  // Set before the evaluations are failed, so that one the listener retries from onEvalResult
  // fails at once and is not sent.
  noRenderer = why;
  endEvaluations(why);
}

void PageEventHandlers::endEvaluations(const std::string& why) {
  CEF_REQUIRE_UI_THREAD();
  // The registration holds this client: dropped, or neither would ever go.
  devToolsRegistration = nullptr;
  std::map<int, std::string> ended;
  // Swapped out first because the listener may start a new evaluation from onEvalResult, which
  // would change the map during the loop. Such an evaluation also registers anew, which is why the
  // old registration is dropped before any call.
  ended.swap(evaluations);
  // Its ids are in |evaluations| too, so those evaluations are told through |ended|, with |why| in
  // place of the kept text.
  describing.clear();
  auto events = eventListener();
  for (const auto& [messageId, evalId] : ended) {
    if (events)
      events->onEvalResult(evalId, false, why);
  }
}

void PageEventHandlers::OnAddressChange(CefRefPtr<CefBrowser> changed,
                                        CefRefPtr<CefFrame> frame,
                                        const CefString& url) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(changed))
    return;
  auto events = eventListener();
  if (events && frame && frame->IsMain())
    events->onAddress(url.ToString());
}

void PageEventHandlers::OnTitleChange(CefRefPtr<CefBrowser> changed, const CefString& title) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(changed))
    return;
  if (auto events = eventListener())
    events->onTitle(title.ToString());
}

bool PageEventHandlers::OnConsoleMessage(CefRefPtr<CefBrowser> logging,
                                         cef_log_severity_t level,
                                         const CefString& message,
                                         const CefString& source,
                                         int line) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(logging))
    return false;
  // Runs for every message of the page, from any of its frames: the level, source and line are
  // passed on unfiltered.
  if (auto events = eventListener())
    events->onConsole(level, source.ToString(), line, message.ToString());
  return false;  // CEF logs it too, as without a handler.
}

bool PageEventHandlers::OnCursorChange(CefRefPtr<CefBrowser> changed,
                                       CefCursorHandle,
                                       cef_cursor_type_t type,
                                       const CefCursorInfo&) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(changed))
    return false;
  if (auto events = eventListener())
    events->onCursor(type);
  // False leaves the cursor itself to CEF; the listener is only told its type.
  return false;
}

// True tells CEF that the dialog is taken and its callback is or will be continued; false leaves
// the dialog to CEF, so the callback must no longer be in |dialogs|.
bool PageEventHandlers::offerDialog(JsDialogType type,
                                    const std::string& defaultPromptText,
                                    const std::string& message,
                                    CefRefPtr<CefJSDialogCallback> callback) {
  auto events = eventListener();
  if (!events)
    return false;
  int dialogId = 0;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    // Checked under the lock that embedderCloses sets it under: a dialog either sees |closing|
    // here or is in the map before dismissDialogs empties it, so none is left waiting.
    if (!closing) {
      dialogId = nextDialogId++;
      // Entered before the listener is told, as the reply may come from another thread, or from
      // inside onJsDialog, before that returns.
      dialogs[dialogId] = {callback, type == JsDialogType::kBeforeUnload};
    }
  }
  // Ids start at 1, so 0 means that |closing| kept the dialog out of the map.
  if (dialogId == 0) {
    // Offered now, it would wait for an answer that cannot come.
    callback->Continue(type == JsDialogType::kBeforeUnload, CefString());
    return true;
  }
  if (events->onJsDialog(dialogId, type, defaultPromptText, message))
    return true;
  // The listener declined. If the entry is still there, erase gives 1 and false hands the dialog
  // to CEF; if it gives 0, the callback has been continued and true keeps CEF from answering it
  // again.
  std::lock_guard<std::mutex> lock(dialogsLock);
  // Gone already: dismissDialogs answered it meanwhile, and CEF must not.
  return dialogs.erase(dialogId) == 0;
}

bool PageEventHandlers::OnJSDialog(CefRefPtr<CefBrowser> asking,
                                   const CefString&,
                                   JSDialogType dialog_type,
                                   const CefString& message_text,
                                   const CefString& default_prompt_text,
                                   CefRefPtr<CefJSDialogCallback> callback,
                                   bool&) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(asking))
    return false;
  return offerDialog(dialogTypeOf(dialog_type), default_prompt_text.ToString(),
                     message_text.ToString(), callback);
}

bool PageEventHandlers::OnBeforeUnloadDialog(CefRefPtr<CefBrowser> asking,
                                             const CefString& message_text,
                                             bool,
                                             CefRefPtr<CefJSDialogCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(asking))
    return false;
  // Whether the page is reloading is not passed on, so the listener sees a reload and a departure
  // alike.
  return offerDialog(JsDialogType::kBeforeUnload, "", message_text.ToString(), callback);
}

void PageEventHandlers::OnResetDialogState(CefRefPtr<CefBrowser> reset) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(reset))
    return;
  // Still waiting here, after CEF's reset: the page closed them (a
  // navigation). An answer that came first has taken its own already.
  std::map<int, WaitingDialog> closed;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    // Taken out without continuing the callbacks, since the dialogs are closed already. A reply
    // racing with this finds its entry either before the swap or not at all.
    closed.swap(dialogs);
  }
  auto events = eventListener();
  for (const auto& [dialogId, dialog] : closed) {
    if (events)
      events->onJsDialogClosed(dialogId);
  }
}

bool PageEventHandlers::replyToDialog(int dialogId, bool accept, const CefString& userInput) {
  CefRefPtr<CefJSDialogCallback> callback;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    auto it = dialogs.find(dialogId);
    if (it == dialogs.end())
      return false;
    callback = it->second.callback;
    // Removed under the same lock as it was found, so a dialog is continued once: of two threads
    // replying to dialog 3, one gets true and the other false.
    dialogs.erase(it);
  }
  // CEF's callback may be continued from any thread.
  callback->Continue(accept, userInput);
  return true;
}

void PageEventHandlers::embedderCloses() {
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    // Must be set before the dismissal, or a dialog offered in between would enter the emptied map
    // and wait for good. The lock is released first because dismissDialogs takes it again.
    closing = true;
  }
  dismissDialogs();
}

void PageEventHandlers::dismissDialogs() {
  std::map<int, WaitingDialog> dismissed;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    // Swapped out so that the callbacks are continued without the lock. The listener is not told
    // through onJsDialogClosed, and unless |closing| is set, later dialogs are still offered.
    dismissed.swap(dialogs);
  }
  // As windowless CEF without a handler: the page leaves a before-unload
  // dialog, and every other gets no.
  for (auto& [id, dialog] : dismissed)
    dialog.callback->Continue(dialog.beforeUnload, CefString());
}

}  // namespace ondrel

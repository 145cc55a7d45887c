// The browser client beyond the core: input of every kind, history, script,
// frame rate and zoom; and what the page does, told to the embedder's
// listener. With no listener set the client hands CEF no display or dialog
// handler, so CEF behaves exactly as for the core.
#include <nlohmann/json.hpp>

#include "BrowserClient.h"
#include "JsonText.h"
#include "XKeyCodes.h"
#include "include/base/cef_callback.h"
#include "include/base/cef_logging.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

using Json = nlohmann::json;

const char* dialogTypeName(cef_jsdialog_type_t type) {
  switch (type) {
    case JSDIALOGTYPE_CONFIRM:
      return "confirm";
    case JSDIALOGTYPE_PROMPT:
      return "prompt";
    default:
      return "alert";
  }
}

// At most this much of an answer that cannot be read is told.
constexpr size_t kToldAnswer = 200;

// A small part of an answer, parsed; lone surrogates read as U+FFFD.
Json parsePart(std::string_view part) {
  return Json::parse(json::readable(part), nullptr, false);
}

// Runtime.evaluate's answer as onEvalResult tells it: the value as JSON, or
// the text of what was thrown or went wrong. The value, which may be large,
// is the answer's own text where it can be; |storage| holds any other.
std::pair<bool, std::string_view> evalOutcome(bool success, std::string_view answer,
                                              std::string& storage) {
  const auto told = [&storage](bool ok, std::string text) {
    storage = std::move(text);
    return std::pair<bool, std::string_view>{ok, storage};
  };
  const auto unreadable = [&] {
    return told(false, "unreadable answer: " + std::string(answer.substr(0, kToldAnswer)));
  };
  if (!success) {
    const Json error = parsePart(answer);
    if (!error.is_object())
      return unreadable();
    return told(false, error.value("message", std::string(answer.substr(0, kToldAnswer))));
  }
  if (const auto details = json::member(answer, "exceptionDetails")) {
    const Json parsed = parsePart(*details);
    if (!parsed.is_object())
      return unreadable();
    const Json exception = parsed.value("exception", Json::object());
    return told(false,
                exception.value("description", parsed.value("text", std::string("error"))));
  }
  const auto result = json::member(answer, "result");
  if (!result)
    return unreadable();
  // undefined (and values JSON cannot carry) have no "value".
  const auto value = json::member(*result, "value");
  if (!value)
    return told(true, "null");
  if (json::isReadable(*value))
    return {true, *value};
  return told(true, json::readable(*value));
}

}  // namespace

void BrowserClient::sendKeyEvent(cef_key_event_type_t type, uint32_t modifiers,
                                 int windowsKeyCode, char16_t character) {
  CefRefPtr<CefBrowser> current = storedBrowser();
  if (!current)
    return;
  CefKeyEvent event;
  event.type = type;
  event.modifiers = modifiers;
  event.windows_key_code = windowsKeyCode;
  // CEF on Linux reads the key's DOM code (KeyboardEvent.code) from it.
  event.native_key_code = xKeyCodeOf(windowsKeyCode);
  event.character = character;
  event.unmodified_character = character;
  current->GetHost()->SendKeyEvent(event);
}

void BrowserClient::commitText(const CefString& text) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->ImeCommitText(text, CefRange::InvalidRange(), 0);
}

void BrowserClient::setFocus(bool focus) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SetFocus(focus);
}

void BrowserClient::goBack() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GoBack();
}

void BrowserClient::goForward() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GoForward();
}

void BrowserClient::stopLoad() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->StopLoad();
}

void BrowserClient::executeJavaScript(const CefString& script) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetMainFrame()->ExecuteJavaScript(script, current->GetMainFrame()->GetURL(), 0);
}

void BrowserClient::invalidate() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->Invalidate(PET_VIEW);
}

void BrowserClient::setFrameRate(int framesPerSecond) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SetWindowlessFrameRate(framesPerSecond);
}

void BrowserClient::setZoomLevel(double zoomLevel) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SetZoomLevel(zoomLevel);
}

void BrowserClient::setEventListener(std::shared_ptr<BrowserEvents> events) {
  std::shared_ptr<BrowserEvents> replaced;
  {
    std::lock_guard<std::mutex> lock(listenerLock);
    replaced = std::exchange(listener, std::move(events));
  }
  // |replaced| goes here, outside the lock.
}

std::shared_ptr<BrowserEvents> BrowserClient::eventListener() const {
  std::lock_guard<std::mutex> lock(listenerLock);
  return listener;
}

CefRefPtr<CefDisplayHandler> BrowserClient::GetDisplayHandler() {
  return eventListener() ? this : nullptr;
}

CefRefPtr<CefJSDialogHandler> BrowserClient::GetJSDialogHandler() {
  return eventListener() ? this : nullptr;
}

void BrowserClient::evaluate(const std::string& evalId, const std::string& expression) {
  CefRefPtr<CefBrowser> current = storedBrowser();
  if (!current) {
    if (auto events = eventListener())
      events->onEvalResult(evalId, false, "the browser does not exist yet");
    return;
  }
  // DevTools messages and their observers belong to CEF's UI thread.
  CefRefPtr<BrowserClient> self(this);
  CefPostTask(TID_UI, base::BindOnce(
                          [](CefRefPtr<BrowserClient> client, CefRefPtr<CefBrowser> browser,
                             std::string id, std::string code) {
                            if (!client->devToolsRegistration)
                              client->devToolsRegistration =
                                  browser->GetHost()->AddDevToolsMessageObserver(client.get());
                            const int messageId = client->nextMessageId++;
                            client->evaluations[messageId] = id;
                            const std::string message =
                                Json{{"id", messageId},
                                     {"method", "Runtime.evaluate"},
                                     {"params",
                                      {{"expression", code},
                                       {"returnByValue", true},
                                       {"awaitPromise", true}}}}
                                    // Bytes that are not UTF-8 read as U+FFFD, as
                                    // CEF reads every other text.
                                    .dump(-1, ' ', false, Json::error_handler_t::replace);
                            if (!browser->GetHost()->SendDevToolsMessage(message.data(),
                                                                         message.size())) {
                              client->evaluations.erase(messageId);
                              if (auto events = client->eventListener())
                                events->onEvalResult(id, false, "DevTools refused the message");
                            }
                          },
                          self, current, evalId, expression));
}

void BrowserClient::OnDevToolsMethodResult(CefRefPtr<CefBrowser>, int message_id, bool success,
                                           const void* result, size_t result_size) {
  auto it = evaluations.find(message_id);
  if (it == evaluations.end())
    return;  // Somebody else's message.
  const std::string evalId = it->second;
  evaluations.erase(it);
  std::string storage;
  const auto [ok, value] = evalOutcome(
      success, std::string_view(static_cast<const char*>(result), result_size), storage);
  if (auto events = eventListener())
    events->onEvalResult(evalId, ok, value);
}

void BrowserClient::OnDevToolsAgentDetached(CefRefPtr<CefBrowser>) {
  endEvaluations("the page's DevTools agent has gone");
}

void BrowserClient::endEvaluations(const std::string& why) {
  CEF_REQUIRE_UI_THREAD();
  // The registration holds this client: dropped, or neither would ever go.
  devToolsRegistration = nullptr;
  std::map<int, std::string> ended;
  ended.swap(evaluations);
  auto events = eventListener();
  for (const auto& [messageId, evalId] : ended) {
    if (events)
      events->onEvalResult(evalId, false, why);
  }
}

void BrowserClient::OnAddressChange(CefRefPtr<CefBrowser> changed, CefRefPtr<CefFrame> frame,
                                    const CefString& url) {
  if (!own.is(changed))
    return;
  auto events = eventListener();
  if (events && frame && frame->IsMain())
    events->onAddress(url.ToString());
}

void BrowserClient::OnTitleChange(CefRefPtr<CefBrowser> changed, const CefString& title) {
  if (!own.is(changed))
    return;
  if (auto events = eventListener())
    events->onTitle(title.ToString());
}

bool BrowserClient::OnConsoleMessage(CefRefPtr<CefBrowser> logging, cef_log_severity_t level,
                                     const CefString& message, const CefString& source,
                                     int line) {
  if (!own.is(logging))
    return false;
  if (auto events = eventListener())
    events->onConsole(level, source.ToString(), line, message.ToString());
  return false;  // CEF logs it too, as without a handler.
}

bool BrowserClient::OnCursorChange(CefRefPtr<CefBrowser> changed, CefCursorHandle,
                                   cef_cursor_type_t type, const CefCursorInfo&) {
  if (!own.is(changed))
    return false;
  if (auto events = eventListener())
    events->onCursor(type);
  return false;
}

bool BrowserClient::offerDialog(const std::string& type, const std::string& defaultPromptText,
                                const std::string& message,
                                CefRefPtr<CefJSDialogCallback> callback) {
  auto events = eventListener();
  if (!events)
    return false;
  int dialogId;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    dialogId = nextDialogId++;
    dialogs[dialogId] = {callback, type == "beforeunload"};
  }
  if (events->onJsDialog(dialogId, type, defaultPromptText, message))
    return true;
  std::lock_guard<std::mutex> lock(dialogsLock);
  // Gone already: dismissDialogs answered it meanwhile, and CEF must not.
  return dialogs.erase(dialogId) == 0;
}

bool BrowserClient::OnJSDialog(CefRefPtr<CefBrowser> asking, const CefString&,
                               JSDialogType dialog_type, const CefString& message_text,
                               const CefString& default_prompt_text,
                               CefRefPtr<CefJSDialogCallback> callback, bool&) {
  if (!own.is(asking))
    return false;
  return offerDialog(dialogTypeName(dialog_type), default_prompt_text.ToString(),
                     message_text.ToString(), callback);
}

bool BrowserClient::OnBeforeUnloadDialog(CefRefPtr<CefBrowser> asking,
                                         const CefString& message_text, bool,
                                         CefRefPtr<CefJSDialogCallback> callback) {
  if (!own.is(asking))
    return false;
  return offerDialog("beforeunload", "", message_text.ToString(), callback);
}

void BrowserClient::OnResetDialogState(CefRefPtr<CefBrowser> reset) {
  if (!own.is(reset))
    return;
  // Still waiting here, after CEF's reset: the page closed them (a
  // navigation). An answer that came first has taken its own already.
  std::map<int, WaitingDialog> closed;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    closed.swap(dialogs);
  }
  auto events = eventListener();
  for (const auto& [dialogId, dialog] : closed) {
    if (events)
      events->onJsDialogClosed(dialogId);
  }
}

bool BrowserClient::replyToDialog(int dialogId, bool accept, const CefString& userInput) {
  CefRefPtr<CefJSDialogCallback> callback;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    auto it = dialogs.find(dialogId);
    if (it == dialogs.end())
      return false;
    callback = it->second.callback;
    dialogs.erase(it);
  }
  // CEF's callback may be continued from any thread.
  callback->Continue(accept, userInput);
  return true;
}

void BrowserClient::dismissDialogs() {
  std::map<int, WaitingDialog> dismissed;
  {
    std::lock_guard<std::mutex> lock(dialogsLock);
    dismissed.swap(dialogs);
  }
  // As windowless CEF without a handler: the page leaves a before-unload
  // dialog, and every other gets no.
  for (auto& [id, dialog] : dismissed)
    dialog.callback->Continue(dialog.beforeUnload, CefString());
}

}  // namespace ondrel

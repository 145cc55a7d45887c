#include "PageFunctions.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "include/base/cef_callback.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

using Json = nlohmann::json;

// The one binding all functions call through.
constexpr char kBinding[] = "__ondrelCall";

// Runs first in every document: the promises of the calls in flight, and
// the page-side origin check, so that a refused call fails without a trip.
constexpr char kBootstrap[] = R"js((() => {
  if (Object.prototype.hasOwnProperty.call(window, '__ondrel')) return;
  const send = window.__ondrelCall;
  const pending = new Map();
  let next = 1;
  Object.defineProperty(window, '__ondrel', { value: Object.freeze({
    invoke(name, origins, args) {
      const origin = location.origin;
      if (origins !== '*' && !origins.includes(origin))
        return Promise.reject(new Error(name + ' may not be called from ' + origin));
      let text;
      try {
        text = JSON.stringify(args);
      } catch (e) {
        return Promise.reject(e);
      }
      const id = next++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        send(JSON.stringify({ f: name, id, args: text }));
      });
    },
    settle(id, ok, value) {
      const call = pending.get(id);
      if (!call) return;
      pending.delete(id);
      if (ok) call.resolve(value); else call.reject(new Error(value));
    },
  }) });
})())js";

constexpr size_t kLongestName = 128;
constexpr size_t kLongestOrigin = 512;

bool isIdentifier(const std::string& name) {
  if (name.empty() || name.size() > kLongestName)
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = std::isalpha(c) || c == '_' || c == '$';
    if (!letter && !(i > 0 && std::isdigit(c)))
      return false;
  }
  return true;
}

// "scheme://host[:port]", in lower case, as Chromium writes an origin.
bool isOrigin(const std::string& origin) {
  const size_t separator = origin.find("://");
  if (separator == std::string::npos || separator == 0 || origin.size() > kLongestOrigin ||
      separator + 3 == origin.size())
    return false;
  for (size_t i = 0; i < origin.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(origin[i]);
    if (i >= separator && i < separator + 3)
      continue;
    const bool allowed = std::islower(c) || std::isdigit(c) || c == '.' || c == '-' || c == '+' ||
                         (i > separator && (c == ':' || c == '[' || c == ']'));
    if (!allowed)
      return false;
  }
  return true;
}

// The page-side definition of |name|.
std::string definition(const std::string& name, const std::vector<std::string>& origins) {
  const Json allowed = origins == std::vector<std::string>{"*"} ? Json("*") : Json(origins);
  return "(() => { const o = " + allowed.dump() + "; window[" + Json(name).dump() +
         "] = (...a) => window.__ondrel.invoke(" + Json(name).dump() + ", o, a); })()";
}

}  // namespace

std::string PageFunctions::refusal(const std::string& name,
                                   const std::vector<std::string>& origins) {
  if (!isIdentifier(name))
    return "name must be a JavaScript identifier of at most 128 characters: \"" +
           name.substr(0, kLongestName + 1) + "\"";
  if (origins.empty())
    return "origins must name at least one origin, or \"*\" for all";
  for (const std::string& origin : origins) {
    if (origin == "*") {
      if (origins.size() > 1)
        return "origins may hold \"*\" only alone";
      continue;
    }
    if (!isOrigin(origin))
      return "origins must be scheme://host[:port] in lower case: \"" +
             origin.substr(0, kLongestOrigin + 1) + "\"";
  }
  return "";
}

std::string PageFunctions::expose(const std::string& name,
                                  const std::vector<std::string>& origins) {
  if (std::string why = refusal(name, origins); !why.empty())
    return why;
  CefRefPtr<CefBrowser> target;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!functions.emplace(name, origins).second)
      return "name is exposed already: \"" + name + "\"";
    target = browser;
  }
  if (target) {
    CefPostTask(TID_UI, base::BindOnce(&PageFunctions::apply, CefRefPtr<PageFunctions>(this),
                                       target, name));
  }
  return "";
}

void PageFunctions::browserCreated(CefRefPtr<CefBrowser> created) {
  CEF_REQUIRE_UI_THREAD();
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> guard(lock);
    browser = created;
    for (const auto& [name, origins] : functions)
      names.push_back(name);
  }
  for (const std::string& name : names)
    apply(created, name);
}

void PageFunctions::apply(CefRefPtr<CefBrowser> target, const std::string& name) {
  CEF_REQUIRE_UI_THREAD();
  std::vector<std::string> origins;
  {
    std::lock_guard<std::mutex> guard(lock);
    origins = functions[name];
  }
  start(target);
  const std::string script = definition(name, origins);
  send(target, "Page.addScriptToEvaluateOnNewDocument", Json{{"source", script}}.dump());
  send(target, "Runtime.evaluate", Json{{"expression", script}}.dump());
}

void PageFunctions::start(CefRefPtr<CefBrowser> browser) {
  CEF_REQUIRE_UI_THREAD();
  if (started)
    return;
  started = true;
  registration = browser->GetHost()->AddDevToolsMessageObserver(this);
  // Bindings reach new documents only while the Runtime domain is on; its
  // contexts tell each caller's origin and frame.
  send(browser, "Runtime.enable", "{}");
  send(browser, "Page.enable", "{}");
  targetInfoMessage = nextMessageId;
  send(browser, "Target.getTargetInfo", "{}");
  send(browser, "Runtime.addBinding", Json{{"name", kBinding}}.dump());
  send(browser, "Page.addScriptToEvaluateOnNewDocument", Json{{"source", kBootstrap}}.dump());
  send(browser, "Runtime.evaluate", Json{{"expression", kBootstrap}}.dump());
}

void PageFunctions::send(CefRefPtr<CefBrowser> browser,
                         const std::string& method,
                         const std::string& params) {
  CEF_REQUIRE_UI_THREAD();
  const std::string message = "{\"id\":" + std::to_string(nextMessageId++) + ",\"method\":\"" +
                              method + "\",\"params\":" + params + "}";
  browser->GetHost()->SendDevToolsMessage(message.data(), message.size());
}

void PageFunctions::OnDevToolsMethodResult(CefRefPtr<CefBrowser>,
                                           int message_id,
                                           bool success,
                                           const void* result,
                                           size_t result_size) {
  CEF_REQUIRE_UI_THREAD();
  if (message_id != targetInfoMessage || !success)
    return;
  const Json answer = Json::parse(static_cast<const char*>(result),
                                  static_cast<const char*>(result) + result_size, nullptr, false);
  if (answer.is_object())
    mainFrameId = answer.value("/targetInfo/targetId"_json_pointer, std::string());
}

void PageFunctions::OnDevToolsEvent(CefRefPtr<CefBrowser> browser,
                                    const CefString& method,
                                    const void* params,
                                    size_t params_size) {
  CEF_REQUIRE_UI_THREAD();
  const std::string name = method.ToString();
  if (name.rfind("Runtime.", 0) != 0)
    return;
  const std::string text(static_cast<const char*>(params), params_size);
  if (name == "Runtime.bindingCalled") {
    onBindingCalled(browser, text);
    return;
  }
  const Json parsed = Json::parse(text, nullptr, false);
  if (!parsed.is_object())
    return;
  if (name == "Runtime.executionContextCreated") {
    const Json context = parsed.value("context", Json::object());
    const Json aux = context.value("auxData", Json::object());
    contexts[context.value("id", 0)] = {context.value("origin", std::string()),
                                        aux.value("frameId", std::string()),
                                        aux.value("isDefault", false)};
  } else if (name == "Runtime.executionContextDestroyed") {
    forgetContext(parsed.value("executionContextId", 0));
  } else if (name == "Runtime.executionContextsCleared") {
    while (!contexts.empty())
      forgetContext(contexts.begin()->first);
  }
}

void PageFunctions::onBindingCalled(CefRefPtr<CefBrowser> caller, const std::string& params) {
  const Json event = Json::parse(params, nullptr, false);
  if (!event.is_object() || event.value("name", std::string()) != kBinding)
    return;
  const int contextId = event.value("executionContextId", 0);
  const Json payload = Json::parse(event.value("payload", std::string()), nullptr, false);
  if (!payload.is_object() || !payload.contains("id") || !payload["id"].is_number_integer())
    return;  // Not the page-side script's: nothing to answer.
  const int64_t pageId = payload["id"].get<int64_t>();
  const std::string function = payload.value("f", std::string());
  const std::string args = payload.value("args", std::string());

  const auto found = contexts.find(contextId);
  if (found == contexts.end() || !found->second.isDefault || found->second.frameId != mainFrameId ||
      mainFrameId.empty()) {
    settle(caller, contextId, pageId, false, function + " may be called by the main frame only");
    return;
  }
  const std::string& origin = found->second.origin;
  std::vector<std::string> allowed;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (const auto exposed = functions.find(function); exposed != functions.end())
      allowed = exposed->second;
  }
  if (allowed.empty()) {
    settle(caller, contextId, pageId, false, "no function " + function + " is exposed");
    return;
  }
  if (allowed != std::vector<std::string>{"*"} &&
      std::find(allowed.begin(), allowed.end(), origin) == allowed.end()) {
    settle(caller, contextId, pageId, false, function + " may not be called from " + origin);
    return;
  }
  const Json parsedArgs = Json::parse(args, nullptr, false);
  if (!parsedArgs.is_array()) {
    settle(caller, contextId, pageId, false, "the arguments are not a JSON array");
    return;
  }
  auto listener = events->eventListener();
  if (!listener) {
    settle(caller, contextId, pageId, false, "nothing answers " + function);
    return;
  }
  int64_t callId;
  {
    std::lock_guard<std::mutex> guard(lock);
    callId = nextCallId++;
    calls[callId] = {contextId, pageId};
  }
  listener->onPageCall(callId, function, origin, args);
}

bool PageFunctions::reply(int64_t callId, bool ok, const std::string& value) {
  Call call;
  CefRefPtr<CefBrowser> target;
  {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = calls.find(callId);
    if (found == calls.end())
      return false;
    call = found->second;
    calls.erase(found);
    target = browser;
  }
  std::string told = value;
  if (ok) {
    // Only JSON reaches the page's script, never code.
    const Json parsed = Json::parse(value, nullptr, false);
    if (parsed.is_discarded()) {
      ok = false;
      told = "the answer is not JSON";
    } else {
      told = parsed.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
  }
  CefPostTask(TID_UI, base::BindOnce(
                          [](CefRefPtr<PageFunctions> self, CefRefPtr<CefBrowser> target, Call call,
                             bool ok, std::string value) {
                            self->settle(target, call.contextId, call.pageId, ok, value);
                          },
                          CefRefPtr<PageFunctions>(this), target, call, ok, told));
  return true;
}

void PageFunctions::settle(CefRefPtr<CefBrowser> browser,
                           int contextId,
                           int64_t pageId,
                           bool ok,
                           const std::string& value) {
  CEF_REQUIRE_UI_THREAD();
  const std::string result =
      ok ? value : Json(value).dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string expression = "window.__ondrel && window.__ondrel.settle(" +
                                 std::to_string(pageId) + ", " + (ok ? "true" : "false") + ", " +
                                 result + ")";
  send(browser, "Runtime.evaluate",
       Json{{"expression", expression}, {"contextId", contextId}}.dump(
           -1, ' ', false, Json::error_handler_t::replace));
}

std::string PageFunctions::post(const std::string& type, const std::string& detailJson) {
  const Json detail = Json::parse(detailJson, nullptr, false);
  if (detail.is_discarded())
    return "detail is not JSON";
  CefRefPtr<CefBrowser> target;
  {
    std::lock_guard<std::mutex> guard(lock);
    target = browser;
  }
  if (!target)
    return "the browser does not exist yet";
  const auto text = [](const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
  };
  const std::string expression = "window.dispatchEvent(new CustomEvent(" + text(Json(type)) +
                                 ", { detail: " + text(detail) + " }))";
  CefPostTask(TID_UI,
              base::BindOnce(
                  [](CefRefPtr<PageFunctions> self, CefRefPtr<CefBrowser> target,
                     std::string params) { self->send(target, "Runtime.evaluate", params); },
                  CefRefPtr<PageFunctions>(this), target, text(Json{{"expression", expression}})));
  return "";
}

void PageFunctions::forgetContext(int contextId) {
  contexts.erase(contextId);
  // Its promises went with it: answers to them are told as too late.
  std::lock_guard<std::mutex> guard(lock);
  std::erase_if(calls,
                [contextId](const auto& entry) { return entry.second.contextId == contextId; });
}

void PageFunctions::OnDevToolsAgentDetached(CefRefPtr<CefBrowser>) {
  CEF_REQUIRE_UI_THREAD();
  browserClosed();
}

void PageFunctions::browserClosed() {
  CEF_REQUIRE_UI_THREAD();
  registration = nullptr;  // It holds this: dropped, or neither would go.
  contexts.clear();
  std::lock_guard<std::mutex> guard(lock);
  calls.clear();
  browser = nullptr;
}

}  // namespace ondrel

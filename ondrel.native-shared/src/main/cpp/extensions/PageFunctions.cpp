#include "PageFunctions.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include <nlohmann/json.hpp>

#include "QuotedValue.h"
#include "include/base/cef_callback.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

using Json = nlohmann::json;

// The one binding all functions call through.
constexpr char kBinding[] = "__ondrelCall";

// Runs first in every document, before the page's own scripts: it keeps
// the built-ins it needs, so a page that replaces them later changes
// nothing here, and the document's origin as the browser gave it, before
// the page could claim another. Only the main frame gets functions. Run
// late in a document (one there before its first function), it takes the
// origin the page may have changed: there the browser's word decides
// instead. The browser's check of every call is the one that counts.
constexpr char kBootstrap[] = R"js((() => {
  if (window !== window.top || Object.prototype.hasOwnProperty.call(window, '__ondrel')) return;
  const send = window.__ondrelCall;
  const stringify = JSON.stringify, parse = JSON.parse, includes = Array.prototype.includes;
  const call = Function.prototype.call.bind(Function.prototype.call);
  const Table = Map, get = Map.prototype.get, set = Map.prototype.set, del = Map.prototype.delete;
  const has = Map.prototype.has;
  const Promised = Promise, reject = Promise.reject.bind(Promise), Failure = Error;
  const defineProperty = Object.defineProperty;
  const pending = new Table(), defined = new Table();
  const origin = self.origin;
  let next = 1;
  const invoke = (name, args) => {
    let text;
    try {
      text = stringify(args);
    } catch (e) {
      return reject(e);
    }
    const id = next++;
    return new Promised((resolve, reject) => {
      call(set, pending, id, { resolve, reject });
      send(stringify({ f: name, id, args: text }));
    });
  };
  Object.defineProperty(window, '__ondrel', { value: Object.freeze({
    define(name, origins) {
      if (call(has, defined, name) || (origins !== '*' && !call(includes, origins, origin))) return;
      call(set, defined, name, true);
      // Defined, not assigned: an accessor of the window (status, crypto)
      // would keep its own.
      try {
        defineProperty(window, name, { value: (...args) => invoke(name, args), writable: true,
                                       configurable: true, enumerable: true });
      } catch (unforgeable) {}
    },
    settle(id, ok, value) {
      const waiting = call(get, pending, id);
      if (!waiting) return;
      call(del, pending, id);
      if (ok) {
        waiting.resolve(parse(value));
        return;
      }
      // Its stack tells none of the bridge's own frames: they are all it has.
      const failure = new Failure(value);
      defineProperty(failure, 'stack', { value: value ? 'Error: ' + value : 'Error',
                                         writable: true, configurable: true });
      waiting.reject(failure);
    },
  }) });
})())js";

// Properties of a window that a function must not replace: assigning some
// navigates or does nothing, and __proto__ would set the window's prototype.
constexpr const char* kWindowNames[] = {"window",    "self",     "top",      "parent",  "frames",
                                        "opener",    "document", "location", "history", "navigator",
                                        "name",      "origin",   "closed",   "length",  "__proto__",
                                        "undefined", "NaN",      "Infinity"};

// Deeper JSON is refused: writing it out again recurses once per level.
constexpr int kDeepestJson = 256;

// Whether |text| nests no deeper than kDeepestJson (strings skipped).
bool shallow(std::string_view text) {
  // Counts open brackets without parsing: 256 nested arrays pass, the 257th opening bracket
  // returns false. A stray closing bracket can take the depth below zero, but the parser refuses
  // such text anyway.
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // An escape hides the next character, so the quote in \" does not end the string and
      // brackets after it still count as text.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kDeepestJson)
        return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// A member of a JSON object, or null.
Json member(const Json& object, const char* key) {
  // The contains() test comes first because reading an absent key of a const object is undefined.
  // A value that is no object gives null too, so lookups can be chained without checks between
  // them.
  if (!object.is_object() || !object.contains(key))
    return Json();
  return object[key];
}

// A string member of |object|; empty when it is absent or of another type, so callers cannot tell
// these cases apart.
std::string text(const Json& object, const char* key) {
  const Json value = member(object, key);
  return value.is_string() ? value.get<std::string>() : std::string();
}

// An integer member that fits an int, else 0: 2147483648, 1.5 and a missing key all read as 0.
// onEvent() therefore takes 0 as no id.
int number(const Json& object, const char* key) {
  const Json value = member(object, key);
  return value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
                 value.get<int64_t>() <= INT32_MAX
             ? value.get<int>()
             : 0;
}

// |text| parsed when it is JSON of a sane depth; discarded otherwise.
Json parseJson(std::string_view text) {
  // The depth is checked before the parser builds anything, so later dumps of the value stay
  // within the same limit.
  if (!shallow(text))
    return Json(Json::value_t::discarded);
  // The false turns exceptions off: malformed or empty text gives a discarded value, for which
  // is_object() and is_array() are false.
  return Json::parse(text, nullptr, false);
}

// |text| as a JavaScript string literal.
std::string stringLiteral(const std::string& text) {
  // With the replace handler, bytes that are not UTF-8 become U+FFFD; the default handler would
  // throw.
  return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A JSON value as the page reads it back: a string literal for JSON.parse,
// so that nothing in it runs or sets a prototype.
std::string literalOf(const Json& value) {
  // Written out twice: the object {"a":1} first becomes the text {"a":1}, then the literal
  // "{\"a\":1}", which JSON.parse turns back into the object.
  return stringLiteral(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Both limits also cut the value quoted in a refusal, to one character more than allowed, so an
// endless name does not fill the message.
constexpr size_t kLongestName = 128;
constexpr size_t kLongestOrigin = 512;

// "a1" and "$x" pass; "1a" and the empty name do not. A reserved word passes too, since
// definition() sets the function as a quoted property of window.
bool isIdentifier(const std::string& name) {
  if (name.empty() || name.size() > kLongestName)
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    // The cast matters: std::isalpha and std::isdigit are undefined for a negative char, which a
    // byte above 127 may be.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = std::isalpha(c) || c == '_' || c == '$';
    if (!letter && !(i > 0 && std::isdigit(c)))
      return false;
  }
  return true;
}

// A port as Chromium writes it: 1 to 65535, no leading zero.
bool isPort(std::string_view port) {
  if (port.empty() || port.size() > 5 || port[0] == '0')
    return false;
  int value = 0;
  for (const char c : port) {
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return false;
    value = value * 10 + (c - '0');
  }
  return value <= 65535;
}

// "scheme://host[:port]", in lower case, as Chromium writes an origin: a
// scheme's default port is left out ("https://a", never "https://a:443"),
// as an origin written with it would match no document.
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
  const std::string_view scheme(origin.data(), separator);
  std::string_view authority(origin);
  authority.remove_prefix(separator + 3);
  size_t hostEnd = 0;
  if (authority[0] == '[') {
    hostEnd = authority.find(']');
    if (hostEnd == std::string_view::npos || hostEnd == 1)
      return false;
    ++hostEnd;
  } else {
    hostEnd = std::min(authority.find(':'), authority.size());
    if (hostEnd == 0)
      return false;
  }
  const std::string_view host = authority.substr(0, hostEnd);
  const std::string_view inside = host[0] == '[' ? host.substr(1, host.size() - 2) : host;
  if (inside.find_first_of("[]") != std::string_view::npos)
    return false;
  if (hostEnd == authority.size())
    return true;
  if (authority[hostEnd] != ':')
    return false;
  const std::string_view port = authority.substr(hostEnd + 1);
  if (!isPort(port))
    return false;
  return !(scheme == "http" && port == "80") && !(scheme == "https" && port == "443");
}

// |name| for every new document whose origin |origins| allow.
std::string newDocumentDefinition(const std::string& name,
                                  const std::vector<std::string>& origins) {
  const Json allowed = origins == std::vector<std::string>{"*"} ? Json("*") : Json(origins);
  return "window === window.top && window.__ondrel && window.__ondrel.define(" + Json(name).dump() +
         ", " + allowed.dump() + ")";
}

// |name| in a document there already, which the browser found allowed.
std::string lateDefinition(const std::string& name) {
  return std::string(kBootstrap) + ";\nwindow === window.top && window.__ondrel && " +
         "window.__ondrel.define(" + Json(name).dump() + ", '*')";
}

bool allows(const std::vector<std::string>& origins, const std::string& origin) {
  return origins == std::vector<std::string>{"*"} ||
         std::find(origins.begin(), origins.end(), origin) != origins.end();
}

}  // namespace

std::string PageFunctions::refusal(const std::string& name,
                                   const std::vector<std::string>& origins) {
  if (!isIdentifier(name))
    return "name must be a JavaScript identifier of at most 128 characters: " +
           ondrel::quoted(name);
  for (const char* taken : kWindowNames) {
    if (name == taken)
      return "name is a property of every window: " + ondrel::quoted(name);
  }
  if (name.rfind("__ondrel", 0) == 0)
    return "name is the bridge's own: " + ondrel::quoted(name);
  if (origins.empty())
    return "origins must name at least one origin, or \"*\" for all";
  for (const std::string& origin : origins) {
    if (origin == "*") {
      if (origins.size() > 1)
        return "origins may hold \"*\" only alone";
      continue;
    }
    if (!isOrigin(origin))
      return "origins must be scheme://host[:port] in lower case, without a default port: " +
             ondrel::quoted(origin);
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
      return "name is exposed already: " + ondrel::quoted(name);
    target = browser;
    if (target)
      ++unapplied;
  }
  if (target) {
    CefPostTask(TID_UI, base::BindOnce(&PageFunctions::apply, CefRefPtr<PageFunctions>(this),
                                       target, name));
  }
  return "";
}

// Applies the functions recorded so far. It runs for a new browser and again after its DevTools
// agent was detached, when the page has to get them anew.
void PageFunctions::browserCreated(CefRefPtr<CefBrowser> created) {
  CEF_REQUIRE_UI_THREAD();
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> guard(lock);
    browser = created;
    for (const auto& [name, origins] : functions)
      names.push_back(name);
    // The whole batch is counted before the first apply(). Counted one by one, the first of three
    // could bring |unapplied| back to 0 and let the loads go with two functions missing.
    unapplied += static_cast<int>(names.size());
  }
  // apply() takes |lock| itself, so the names are copied and the loop runs without it.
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
  // Noted before it goes: its answer may come at once.
  const int id = nextMessageId;
  placing[id] = name;
  if (!send(target, "Page.addScriptToEvaluateOnNewDocument",
            Json{{"source", newDocumentDefinition(name, origins)}}.dump())) {
    placing.erase(id);
    applied();
  }
}

void PageFunctions::defineLate(CefRefPtr<CefBrowser> target, const std::string& name) {
  CEF_REQUIRE_UI_THREAD();
  std::vector<std::string> origins;
  {
    std::lock_guard<std::mutex> guard(lock);
    origins = functions[name];
  }
  // The contexts the browser told of before the script for new documents
  // was in place; those after it have the function already.
  bool sent = false;
  for (const auto& [contextId, context] : contexts) {
    if (mainFrameId.empty() || !context.isDefault || context.frameId != mainFrameId ||
        !allows(origins, context.origin))
      continue;
    const int id = nextMessageId;
    defining[id] = name;
    if (send(target, "Runtime.evaluate",
             Json{{"expression", lateDefinition(name)}, {"uniqueContextId", context.uniqueId}}
                 .dump()))
      sent = true;
    else
      defining.erase(id);
  }
  if (!sent)
    applied();
}

void PageFunctions::whenApplied(std::function<void()> load) {
  waitForApplying(std::move(load), false);
}

void PageFunctions::whenAppliedOnUi(std::function<void()> load) {
  waitForApplying(std::move(load), true);
}

void PageFunctions::waitForApplying(std::function<void()> load, bool onUi) {
  uint64_t batch = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (unapplied > 0) {
      loads.push_back(std::move(load));
      if (loads.size() > 1)
        return;
      batch = loadBatch;
    }
  }
  if (batch == 0 && onUi) {
    // Behind any let go there just now, which run there at once.
    CefPostTask(TID_UI,
                base::BindOnce([](std::function<void()> load) { load(); }, std::move(load)));
    return;
  }
  if (batch == 0) {
    load();
    return;
  }
  // A renderer that never answers (hung, or gone) must not hold the
  // browser's navigations for ever.
  CefPostDelayedTask(
      TID_UI, base::BindOnce(&PageFunctions::releaseLoads, CefRefPtr<PageFunctions>(this), batch),
      kLongestApplyMs);
}

void PageFunctions::releaseLoads(uint64_t batch) {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> guard(lock);
    // A timer whose batch has gone must not release the next one: if batch 4 went by its answers,
    // |loadBatch| is 5 and the timer for 4 ends here.
    if (batch != loadBatch || loads.empty())
      return;
    LOG(WARNING) << "the page did not take its functions in time: loads go on";
    // The functions still outstanding are given up for counting only; their scripts may yet take
    // effect.
    unapplied = 0;
    ++loadBatch;
    ready.swap(loads);
  }
  for (auto& load : ready)
    load();
}

void PageFunctions::applied() {
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> guard(lock);
    // An answer may come after releaseLoads() has set the count to 0; without this test it would
    // go negative and later loads would be held wrongly.
    if (unapplied > 0)
      --unapplied;
    if (unapplied == 0 && !loads.empty()) {
      ready.swap(loads);
      ++loadBatch;
    }
  }
  // The loads run after the lock is released, since one that calls whenApplied() or expose() would
  // block on it.
  for (auto& load : ready)
    load();
}

void PageFunctions::start(CefRefPtr<CefBrowser> target) {
  CEF_REQUIRE_UI_THREAD();
  if (started)
    return;
  started = true;
  registration = target->GetHost()->AddDevToolsMessageObserver(this);
  // Bindings reach new documents only while the Runtime domain is on; its
  // contexts tell each caller's origin and frame. The frame tree names the
  // main frame, whose id stays across its navigations.
  send(target, "Runtime.enable", "{}");
  send(target, "Page.enable", "{}");
  frameTreeMessage = nextMessageId;
  send(target, "Page.getFrameTree", "{}");
  send(target, "Runtime.addBinding", Json{{"name", kBinding}}.dump());
  send(target, "Page.addScriptToEvaluateOnNewDocument", Json{{"source", kBootstrap}}.dump());
}

// Returns the message's id, or 0 when it could not be submitted; the id is used up either way.
// |params| must be finished JSON, as it is pasted in unescaped: "Page.enable" with "{}" gives
// {"id":N,"method":"Page.enable","params":{}}.
int PageFunctions::send(CefRefPtr<CefBrowser> target,
                        const std::string& method,
                        const std::string& params) {
  CEF_REQUIRE_UI_THREAD();
  const int id = nextMessageId;
  // Far from the ids of the browser's other DevTools messages, however many.
  nextMessageId = id == INT32_MAX ? kFirstMessageId : id + 1;
  const std::string message =
      "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method + "\",\"params\":" + params + "}";
  return target->GetHost()->SendDevToolsMessage(message.data(), message.size()) ? id : 0;
}

void PageFunctions::OnDevToolsMethodResult(CefRefPtr<CefBrowser> caller,
                                           int message_id,
                                           bool success,
                                           const void* result,
                                           size_t result_size) {
  CEF_REQUIRE_UI_THREAD();
  if (const auto found = placing.find(message_id); found != placing.end()) {
    const std::string name = found->second;
    placing.erase(found);
    if (frameTreeTold)
      defineLate(caller, name);
    else
      late.push_back(name);  // Which context is the main frame's is not known yet.
    return;
  }
  if (const auto found = defining.find(message_id); found != defining.end()) {
    const std::string name = found->second;
    defining.erase(found);
    if (std::none_of(defining.begin(), defining.end(),
                     [&name](const auto& entry) { return entry.second == name; }))
      applied();
    return;
  }
  if (message_id != frameTreeMessage)
    return;
  frameTreeTold = true;
  // Without exceptions: a part that is missing or of another type reads as nothing.
  const Json answer = parseJson(std::string_view(static_cast<const char*>(result), result_size));
  const Json* id = nullptr;
  if (answer.is_object() && answer.contains("frameTree") && answer["frameTree"].is_object() &&
      answer["frameTree"].contains("frame") && answer["frameTree"]["frame"].is_object() &&
      answer["frameTree"]["frame"].contains("id"))
    id = &answer["frameTree"]["frame"]["id"];
  if (success && id && id->is_string())
    mainFrameId = id->get<std::string>();
  else
    LOG(ERROR) << "the page's frame tree names no main frame: its functions cannot be called";
  for (const std::string& name : std::exchange(late, {}))
    defineLate(caller, name);
}

void PageFunctions::OnDevToolsEvent(CefRefPtr<CefBrowser> caller,
                                    const CefString& method,
                                    const void* params,
                                    size_t params_size) {
  CEF_REQUIRE_UI_THREAD();
  // Nothing thrown while a page's event is handled, by the listener included, may unwind into CEF;
  // the event is logged and dropped.
  try {
    onEvent(caller, method.ToString(),
            std::string_view(static_cast<const char*>(params), params_size));
  } catch (const std::exception& e) {
    LOG(ERROR) << "a page's call could not be taken: " << e.what();
  }
}

void PageFunctions::onEvent(CefRefPtr<CefBrowser> caller,
                            const std::string& name,
                            std::string_view params) {
  const bool created = name == "Runtime.executionContextCreated";
  const bool destroyed = name == "Runtime.executionContextDestroyed";
  const bool cleared = name == "Runtime.executionContextsCleared";
  const bool called = name == "Runtime.bindingCalled";
  // The enabled domains send many other events; they are sorted out by name before the cost of
  // parsing.
  if (!created && !destroyed && !cleared && !called)
    return;
  const Json event = parseJson(params);
  if (!event.is_object())
    return;
  if (called) {
    onBindingCalled(caller, event);
  } else if (created) {
    const Json context = member(event, "context");
    const Json aux = member(context, "auxData");
    const int id = number(context, "id");
    if (id != 0) {
      // Keeps what the browser says about the context, for judging its calls later. A missing
      // isDefault reads as null, which is not equal to true, so the context counts as not the
      // page's own.
      contexts[id] = {text(context, "origin"), text(context, "uniqueId"), text(aux, "frameId"),
                      member(aux, "isDefault") == Json(true)};
    }
  } else if (destroyed) {
    forgetContext(number(event, "executionContextId"));
  } else {
    // Goes through forgetContext() rather than clear(), so that the calls waiting in each context
    // are dropped as well.
    while (!contexts.empty())
      forgetContext(contexts.begin()->first);
  }
}

// Takes one call from the page: add(2, 3) arrives as the payload
// {"f":"add","id":1,"args":"[2,3]"}. Without a known context or a page id there is no promise to
// settle and the event is dropped; later failures reject the promise with a reason.
void PageFunctions::onBindingCalled(CefRefPtr<CefBrowser> caller, const Json& event) {
  if (text(event, "name") != kBinding)
    return;
  const int contextId = number(event, "executionContextId");
  const auto found = contexts.find(contextId);
  if (found == contexts.end())
    return;  // A context never seen: there is nobody to answer.
  const Context context = found->second;
  const Json payload = parseJson(text(event, "payload"));
  const Json* pageId = payload.is_object() && payload.contains("id") ? &payload["id"] : nullptr;
  if (!pageId || !pageId->is_number_integer())
    return;  // Not the page-side script's: nothing to answer.
  const int64_t id = pageId->get<int64_t>();
  const std::string function = text(payload, "f");
  const std::string args = text(payload, "args");
  const auto refuse = [&](const std::string& why) {
    settle(caller, context.uniqueId, id, false, why);
  };

  // Frames below the main one and isolated worlds are turned away. The test for an empty frame id
  // keeps a context without one from matching |mainFrameId| while that is still empty.
  if (!context.isDefault || context.frameId.empty() || context.frameId != mainFrameId)
    return refuse(function + " may be called by the main frame only");
  std::vector<std::string> allowed;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (const auto exposed = functions.find(function); exposed != functions.end())
      allowed = exposed->second;
  }
  if (allowed.empty())
    return refuse("no function " + function + " is exposed");
  // The origin compared is the one the browser reported for the context, not anything from the
  // payload, which the page writes itself.
  if (allowed != std::vector<std::string>{"*"} &&
      std::find(allowed.begin(), allowed.end(), context.origin) == allowed.end())
    return refuse(function + " may not be called from " + context.origin);
  // Parsed only as a check: the listener gets the original text.
  if (!parseJson(args).is_array())
    return refuse("the arguments are not a JSON array of at most 256 levels");
  auto listener = events->eventListener();
  if (!listener)
    return refuse("nothing answers " + function);
  int64_t callId;
  {
    // The call is stored before the listener hears of it, so an answer given from within
    // onPageCall() is found. The lock is released first, because reply() takes it.
    std::lock_guard<std::mutex> guard(lock);
    callId = nextCallId++;
    calls[callId] = {contextId, context.uniqueId, id};
  }
  listener->onPageCall(callId, function, context.origin, args);
}

// Answers a call once: the entry is taken out under the lock, so a second answer gets false, as
// does one whose document or session has gone. With |ok| false, |value| is the plain text of the
// error.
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
    // Only JSON reaches the page, as a text it parses: never code.
    const Json parsed = parseJson(value);
    // An answer that does not parse rejects the promise instead of leaving it open. The empty
    // string is such an answer; a function with nothing to return has to answer null.
    if (parsed.is_discarded()) {
      ok = false;
      told = "the answer is not JSON of at most 256 levels";
      LOG(WARNING) << "call " << callId << " was answered with what is not JSON";
    } else {
      told = literalOf(parsed);
    }
  }
  if (!ok)
    told = stringLiteral(told);
  // Still true: the call was waiting and is now used up, though no browser is left to tell.
  if (!target)
    return true;
  // Contexts may be read only on the UI thread, and the document can go while the task is queued,
  // so the check is made there.
  CefPostTask(TID_UI, base::BindOnce(
                          [](CefRefPtr<PageFunctions> self, CefRefPtr<CefBrowser> target, Call call,
                             bool ok, std::string value) {
                            // The answer goes only to the document that asked.
                            if (self->contexts.count(call.contextId))
                              self->send(target, "Runtime.evaluate",
                                         settlement(call.uniqueContextId, call.pageId, ok, value));
                          },
                          CefRefPtr<PageFunctions>(this), target, call, ok, told));
  return true;
}

// Rejects a page's promise straight from the UI thread, for calls that never reached the listener
// and so have no entry in |calls|.
void PageFunctions::settle(CefRefPtr<CefBrowser> target,
                           const std::string& uniqueContextId,
                           int64_t pageId,
                           bool ok,
                           const std::string& why) {
  CEF_REQUIRE_UI_THREAD();
  send(target, "Runtime.evaluate", settlement(uniqueContextId, pageId, ok, stringLiteral(why)));
}

// The parameters of a Runtime.evaluate that settles one promise. |literal| must be a JavaScript
// literal already: page id 3 answered with 5 gives settle(3, true, "5"), whose value the page
// parses.
std::string PageFunctions::settlement(const std::string& uniqueContextId,
                                      int64_t pageId,
                                      bool ok,
                                      const std::string& literal) {
  const std::string expression = "window.__ondrel && window.__ondrel.settle(" +
                                 std::to_string(pageId) + ", " + (ok ? "true" : "false") + ", " +
                                 literal + ")";
  // A context's unique id never names another document, as its number may.
  return Json{{"expression", expression}, {"uniqueContextId", uniqueContextId}}.dump(
      -1, ' ', false, Json::error_handler_t::replace);
}

std::string PageFunctions::post(const std::string& type, const std::string& detailJson) {
  if (type.empty())
    return "type must not be empty";
  const Json detail = parseJson(detailJson);
  if (detail.is_discarded())
    return "detail is not JSON of at most 256 levels";
  CefRefPtr<CefBrowser> target;
  {
    std::lock_guard<std::mutex> guard(lock);
    target = browser;
  }
  if (!target)
    return "the browser does not exist yet";
  const std::string expression = "window.dispatchEvent(new CustomEvent(" + stringLiteral(type) +
                                 ", { detail: JSON.parse(" + literalOf(detail) + ") }))";
  std::string params =
      Json{{"expression", expression}}.dump(-1, ' ', false, Json::error_handler_t::replace);
  // After the functions exposed before it, which a listener may call.
  whenAppliedOnUi([self = CefRefPtr<PageFunctions>(this), target, params = std::move(params)] {
    self->send(target, "Runtime.evaluate", params);
  });
  return "";
}

// Contexts belong to the UI thread, while the calls are shared with reply(), so only the second
// half needs the lock.
void PageFunctions::forgetContext(int contextId) {
  contexts.erase(contextId);
  // Its promises went with it: answers to them are told as too late.
  std::lock_guard<std::mutex> guard(lock);
  std::erase_if(calls,
                [contextId](const auto& entry) { return entry.second.contextId == contextId; });
}

void PageFunctions::OnDevToolsAgentDetached(CefRefPtr<CefBrowser>) {
  CEF_REQUIRE_UI_THREAD();
  // The binding and scripts went with the agent's session: a browser that
  // lives on gets them again in the next one.
  CefRefPtr<CefBrowser> target;
  {
    std::lock_guard<std::mutex> guard(lock);
    target = browser;
  }
  // This must come before browserCreated(), as it clears |started|: otherwise start() would return
  // early and the new session would get no binding.
  forgetSession();
  if (target)
    CefPostTask(TID_UI, base::BindOnce(&PageFunctions::browserCreated,
                                       CefRefPtr<PageFunctions>(this), target));
}

void PageFunctions::browserClosed() {
  CEF_REQUIRE_UI_THREAD();
  // Called before the lock is taken here, since it takes the same one. |functions| is kept, so a
  // browser created later gets them all.
  forgetSession();
  std::lock_guard<std::mutex> guard(lock);
  browser = nullptr;
}

void PageFunctions::forgetSession() {
  registration = nullptr;  // It holds this: dropped, or neither would go.
  started = false;
  mainFrameId.clear();
  frameTreeTold = false;
  contexts.clear();
  placing.clear();
  defining.clear();
  late.clear();
  std::vector<std::function<void()>> ready;
  {
    std::lock_guard<std::mutex> guard(lock);
    calls.clear();
    // No answer comes from the session that went: the loads go now.
    unapplied = 0;
    ready.swap(loads);
    ++loadBatch;
  }
  for (auto& load : ready)
    load();
}

}  // namespace ondrel

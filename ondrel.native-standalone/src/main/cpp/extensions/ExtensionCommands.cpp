#include "ExtensionCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "BrowserCommands.h"
#include "BrowserEventWriter.h"
#include "EventGroupNames.h"
#include "FreeText.h"
#include "PayloadFields.h"

namespace ondrel {
namespace {

// Chromium's zoom range: 25 % to 500 %, as CEF levels (factors of 1.2).
const double kMinZoomLevel = std::log(0.25) / std::log(1.2);
const double kMaxZoomLevel = std::log(5.0) / std::log(1.2);

cef_key_event_type_t toKeyType(const std::string& field) {
  const std::string text = fieldText(field);
  if (text == "down")
    return KEYEVENT_RAWKEYDOWN;
  if (text == "up")
    return KEYEVENT_KEYUP;
  if (text == "char")
    return KEYEVENT_CHAR;
  throw std::invalid_argument("type must be down, up or char: " + quoted(field));
}

// The button of an optional field, or nothing when it names none.
std::optional<cef_mouse_button_type_t> buttonOf(const std::string& field) {
  const std::string text = fieldText(field);
  if (text == "l")
    return MBT_LEFT;
  if (text == "m")
    return MBT_MIDDLE;
  if (text == "r")
    return MBT_RIGHT;
  return std::nullopt;
}

// The modifiers of an optional field, or nothing when it holds none.
std::optional<uint32_t> modifiersOf(const std::string& field) {
  try {
    return namedModifiers(field);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

uint32_t buttonFlag(cef_mouse_button_type_t button) {
  return button == MBT_MIDDLE  ? EVENTFLAG_MIDDLE_MOUSE_BUTTON
         : button == MBT_RIGHT ? EVENTFLAG_RIGHT_MOUSE_BUTTON
                               : EVENTFLAG_LEFT_MOUSE_BUTTON;
}

// The payload cut at the first |count| separators: the last piece keeps
// the rest, separators included (a free text).
std::vector<std::string> leadingFields(const std::string& payload, char separator,
                                       size_t count) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() < count) {
    const size_t end = payload.find(separator, start);
    if (end == std::string::npos)
      break;
    fields.push_back(payload.substr(start, end - start));
    start = end + 1;
  }
  fields.push_back(payload.substr(start));
  return fields;
}

void key(OpenBrowser& browser, const std::string& payload, std::string&) {
  const auto f = requireFields(payload, ',', 4, "type,modifiers,windowsKeyCode,character");
  const cef_key_event_type_t type = toKeyType(f[0]);
  const uint32_t modifiers = namedModifiers(f[1]);
  const int code = namedInt(f[2], "windowsKeyCode", 0, 255);
  const int character = namedInt(f[3], "character", 0, 0xFFFF);
  browser.client->sendKeyEvent(type, modifiers, code, static_cast<char16_t>(character));
}

void text(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->commitText(CefString(unescapeFreeText(payload)));
}

void focus(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->setFocus(namedFlag(payload, "focus"));
}

void goBack(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->goBack();
}

void goForward(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->goForward();
}

void stopLoad(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->stopLoad();
}

void executeScript(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->executeJavaScript(CefString(unescapeFreeText(payload)));
}

void evaluate(OpenBrowser& browser, const std::string& payload, std::string&) {
  const auto f = leadingFields(payload, '|', 1);
  if (f.size() < 2 || f[0].empty())
    throw std::invalid_argument("expected evalId|expression, with an evalId: " + quoted(payload));
  // It comes back in an event line, where a carriage return would end it.
  if (f[0].find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("evalId must hold no line break: " + quoted(f[0]));
  const std::string expression = unescapeFreeText(f[1]);
  browser.subscription.listen(*browser.client);
  browser.client->evaluate(f[0], expression);
}

void invalidate(OpenBrowser& browser, const std::string&, std::string&) {
  browser.client->invalidate();
}

void frameRate(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->setFrameRate(namedInt(payload, "frames per second", 1, 240));
}

void zoom(OpenBrowser& browser, const std::string& payload, std::string&) {
  const double level = namedDecimal(payload, "zoom level");
  browser.client->setZoomLevel(std::clamp(level, kMinZoomLevel, kMaxZoomLevel));
}

void dialogReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  const auto f = leadingFields(payload, ',', 2);
  if (f.size() < 2)
    throw std::invalid_argument("expected dialogId,accept[,userInput]: " + quoted(payload));
  const int dialogId = namedInt(f[0], "dialogId", 1, INT32_MAX);
  const bool accept = namedFlag(f[1], "accept");
  const std::string input = f.size() > 2 ? unescapeFreeText(fieldText(f[2])) : std::string();
  if (!browser.client->replyToDialog(dialogId, accept, CefString(input)))
    throw std::out_of_range("no dialog " + std::to_string(dialogId) + " waiting");
}

void subscribe(OpenBrowser& browser, const std::string& payload, std::string&) {
  EventGroups& groups = *browser.subscription.groups;
  const bool dialogs = groups.has(EventGroup::kDialog);
  groups.set(eventGroupBits(payload));
  // A page must never wait on a dialog nobody is told of any more.
  if (dialogs && !groups.has(EventGroup::kDialog))
    browser.client->dismissDialogs();
  browser.subscription.subscribed(*browser.client);
}

// The core's mouse commands, with their optional fields read past the
// core's; without any that parse, the core's command runs as it is.
void mouseClick(OpenBrowser& browser, const std::string& payload, std::string& response) {
  const auto f = requireFields(payload, ',', 4, "x,y,up,clickCount");
  const auto button = f.size() > 4 ? buttonOf(f[4]) : std::nullopt;
  if (!button)
    return runBrowserCommand("browser_evt-mouseclick_", browser, payload, response);
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  const bool up = toFlag(f[2]);
  const int clickCount = toInt(f[3]);
  const auto modifiers = f.size() > 5 ? modifiersOf(f[5]) : std::nullopt;
  browser.client->sendMouseClickEvent(x, y, *button, up, clickCount,
                                      modifiers.value_or(buttonFlag(*button)));
}

void mouseMove(OpenBrowser& browser, const std::string& payload, std::string& response) {
  const auto f = requireFields(payload, ',', 3, "x,y,leave");
  const auto modifiers = f.size() > 3 ? modifiersOf(f[3]) : std::nullopt;
  if (!modifiers)
    return runBrowserCommand("browser_evt-mousemove_", browser, payload, response);
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  browser.client->sendMouseMoveEvent(x, y, toFlag(f[2]), *modifiers);
}

void mouseWheel(OpenBrowser& browser, const std::string& payload, std::string& response) {
  const auto f = requireFields(payload, ',', 4, "x,y,deltaX,deltaY");
  const auto modifiers = f.size() > 4 ? modifiersOf(f[4]) : std::nullopt;
  if (!modifiers)
    return runBrowserCommand("browser_evt-mousewheel_", browser, payload, response);
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  const int deltaX = toInt(f[2]);
  const int deltaY = toInt(f[3]);
  browser.client->sendMouseWheelEvent(x, y, deltaX, deltaY, *modifiers);
}

constexpr BrowserCommand kExtensionCommands[] = {
    {"browser_evt-mouseclick_", mouseClick},
    {"browser_evt-mousemove_", mouseMove},
    {"browser_evt-mousewheel_", mouseWheel},
    {"browser_evt-key_", key},
    {"browser_evt-text_", text},
    {"browser_focus_", focus},
    {"browser_go-back_", goBack},
    {"browser_go-forward_", goForward},
    {"browser_stop-load_", stopLoad},
    {"browser_exec-js_", executeScript},
    {"browser_eval-js_", evaluate},
    {"browser_invalidate_", invalidate},
    {"browser_set-frame-rate_", frameRate},
    {"browser_set-zoom_", zoom},
    {"browser_js-dialog-reply_", dialogReply},
    {"browser_subscribe_", subscribe},
};

}  // namespace

std::span<const BrowserCommand> extensionCommands() {
  return kExtensionCommands;
}

std::shared_ptr<OpenBrowser> openExtendedBrowser(IPCHandler& channel, const std::string& id,
                                                 CefRefPtr<RenderHandler> view) {
  auto browser = std::make_shared<OpenBrowser>();
  Subscription& subscription = browser->subscription;
  subscription.groups = std::make_shared<EventGroups>();
  subscription.events = std::make_shared<SubscribedEvents>(
      std::make_shared<BrowserEventWriter>(channel, id), subscription.groups);
  subscription.popups = new PopupCompositingRenderHandler(view);
  browser->client = new ExtendedBrowserClient(subscription.popups);
  return browser;
}

}  // namespace ondrel

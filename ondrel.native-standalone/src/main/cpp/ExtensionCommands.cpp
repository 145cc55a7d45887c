/*
 * Turns the payloads of further browser commands into calls on the browser's client. Small
 * converters check each field and throw on a bad one, and the command functions run them before
 * they touch the client, so a refused payload has no effect on the browser. The table at the end
 * ties the functions to their prefixes. The three mouse functions after it stand outside the table
 * and take fields that are already split.
 */
#include "ExtensionCommands.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "FreeText.h"
#include "PayloadFields.h"

namespace ondrel {
namespace {

// A bit mask of CEF's event flags.
uint32_t toModifiers(const std::string& field) {
  // The field is read as a signed number, so a negative one must be refused before the cast: -1
  // would turn into 4294967295, with every flag set.
  const int value = toInt(field);
  if (value < 0)
    throw std::invalid_argument("modifiers must be CEF's event flags, a number from 0: " + field);
  return static_cast<uint32_t>(value);
}

// Both bounds are allowed values. For example, "256" with the bounds 0 and 255 throws
// "windowsKeyCode must be 0 to 255: 256".
int toIntIn(const std::string& field, int low, int high, const char* name) {
  const int value = toInt(field);
  if (value < low || value > high) {
    throw std::out_of_range(std::string(name) + " must be " + std::to_string(low) + " to " +
                            std::to_string(high) + ": " + field);
  }
  return value;
}

// Only "t" and "f": any other text is a mistake here.
bool toStrictFlag(const std::string& field, const char* name) {
  if (field != "t" && field != "f")
    throw std::invalid_argument(std::string(name) + " must be t or f: \"" + field + "\"");
  return field == "t";
}

cef_mouse_button_type_t toButton(const std::string& field) {
  if (field == "l")
    return MBT_LEFT;
  if (field == "m")
    return MBT_MIDDLE;
  if (field == "r")
    return MBT_RIGHT;
  throw std::invalid_argument("unknown button \"" + field + "\" (l, m or r)");
}

// Gives the flag of the clicked button itself, used as the modifiers when a click brings none.
// Left is the fallback, the one button toButton can return besides the two tested.
uint32_t buttonFlag(cef_mouse_button_type_t button) {
  return button == MBT_MIDDLE  ? EVENTFLAG_MIDDLE_MOUSE_BUTTON
         : button == MBT_RIGHT ? EVENTFLAG_RIGHT_MOUSE_BUTTON
                               : EVENTFLAG_LEFT_MOUSE_BUTTON;
}

// A raw key-down carries no text, so typing a letter into a page also takes a "char" event.
cef_key_event_type_t toKeyType(const std::string& field) {
  if (field == "down")
    return KEYEVENT_RAWKEYDOWN;
  if (field == "up")
    return KEYEVENT_KEYUP;
  if (field == "char")
    return KEYEVENT_CHAR;
  throw std::invalid_argument("unknown key event type \"" + field + "\" (down, up or char)");
}

// The payload cut at the first |count| separators: the last piece keeps
// the rest, separators included (a free text).
std::vector<std::string> leadingFields(const std::string& payload, char separator,
                                       size_t count) {
  // With ',' and a count of 2, "7,t,a,b" gives "7", "t" and "a,b", and "7,t" gives just "7" and
  // "t". The result holds between one piece and count + 1, so callers check its size before they
  // index it.
  std::vector<std::string> fields;
  size_t start = 0;
  while (fields.size() < count) {
    const size_t end = payload.find(separator, start);
    if (end == std::string::npos)
      break;
    fields.push_back(payload.substr(start, end - start));
    // After a trailing separator this equals the payload's size, for which substr still returns an
    // empty piece and does not throw.
    start = end + 1;
  }
  fields.push_back(payload.substr(start));
  return fields;
}

void key(OpenBrowser& browser, const std::string& payload, std::string&) {
  const auto f = requireFields(payload, ',', 4, "type,modifiers,windowsKeyCode,character");
  const cef_key_event_type_t type = toKeyType(f[0]);
  const uint32_t modifiers = toModifiers(f[1]);
  const int code = toIntIn(f[2], 0, 255, "windowsKeyCode");
  // The limit is that of one UTF-16 code unit, which makes the cast below lossless. A character
  // beyond U+FFFF does not fit into one event.
  const int character = toIntIn(f[3], 0, 0xFFFF, "character");
  browser.client->sendKeyEvent(type, modifiers, code, static_cast<char16_t>(character));
}

void text(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->commitText(CefString(unescapeFreeText(payload)));
}

void focus(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->setFocus(toStrictFlag(payload, "focus"));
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
  // A payload without a separator has one piece and is refused, as is an empty id. "e1|a|b"
  // evaluates "a|b", since only the first separator counts, and an empty expression passes this
  // check.
  if (f.size() < 2 || f[0].empty())
    throw std::invalid_argument("expected evalId|expression, with an evalId: \"" + payload + "\"");
  const std::string expression = unescapeFreeText(f[1]);
  // Comes after the checks, so a refused payload does not get here, and before the evaluation
  // starts.
  browser.listen();
  browser.client->evaluate(f[0], expression);
}

void frameRate(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.client->setFrameRate(toIntIn(payload, 1, 240, "frames per second"));
}

void zoom(OpenBrowser& browser, const std::string& payload, std::string&) {
  size_t end = 0;
  double level = 0;
  try {
    level = std::stod(payload, &end);
  } catch (const std::exception&) {
    // stod throws one type for text that is no number and another for a value too large for a
    // double; both end up as this one error.
    throw std::invalid_argument("zoom level must be a decimal number: \"" + payload + "\"");
  }
  // stod also accepts "nan" and "inf". NaN compares false with everything, so the range test alone
  // would let it through.
  if (!std::isfinite(level) || std::fabs(level) > 100)
    throw std::out_of_range("zoom level must be a number from -100 to 100: " + payload);
  browser.client->setZoomLevel(level);
}

void dialogReply(OpenBrowser& browser, const std::string& payload, std::string&) {
  // Only the first two commas separate, so "5,t,yes, please" keeps "yes, please" as the user's
  // input.
  const auto f = leadingFields(payload, ',', 2);
  if (f.size() < 2)
    throw std::invalid_argument("expected dialogId,accept[,userInput]: \"" + payload + "\"");
  const int dialogId = toIntIn(f[0], 1, INT32_MAX, "dialogId");
  const bool accept = toStrictFlag(f[1], "accept");
  // The input is optional: "5,t" replies with an empty one.
  const std::string input = f.size() > 2 ? unescapeFreeText(f[2]) : std::string();
  browser.client->replyToDialog(dialogId, accept, CefString(input));
}

void subscribe(OpenBrowser& browser, const std::string& payload, std::string&) {
  browser.groups->subscribe(payload);
  // An empty payload still reaches the groups, but does not call listen().
  if (!payload.empty())
    browser.listen();
}

// None of these prefixes is also in the core's table, so these commands are added to the core's
// and replace none of them.
constexpr BrowserCommand kExtensionCommands[] = {
    {"browser_evt-key_", key},
    {"browser_evt-text_", text},
    {"browser_focus_", focus},
    {"browser_go-back_", goBack},
    {"browser_go-forward_", goForward},
    {"browser_stop-load_", stopLoad},
    {"browser_exec-js_", executeScript},
    {"browser_eval-js_", evaluate},
    {"browser_set-frame-rate_", frameRate},
    {"browser_set-zoom_", zoom},
    {"browser_js-dialog-reply_", dialogReply},
    {"browser_subscribe_", subscribe},
};

}  // namespace

std::span<const BrowserCommand> extensionCommands() {
  return kExtensionCommands;
}

// Needs at least five fields, as they are indexed without a check here. "10,20,f,1,r" sends the
// right button's own flag as modifiers. A sixth field replaces that default and is not added to
// it, so "10,20,f,1,r,0" sends no flags at all.
void extendedClick(BrowserClient& client, const std::vector<std::string>& f) {
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  const bool up = toFlag(f[2]);
  const int clickCount = toInt(f[3]);
  const cef_mouse_button_type_t button = toButton(f[4]);
  const uint32_t modifiers = f.size() > 5 ? toModifiers(f[5]) : buttonFlag(button);
  client.sendMouseClickEvent(x, y, button, up, clickCount, modifiers);
}

// Needs at least four fields; the modifiers are not optional here, unlike those of a click.
void extendedMove(BrowserClient& client, const std::vector<std::string>& f) {
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  const bool leave = toFlag(f[2]);
  client.sendMouseMoveEvent(x, y, leave, toModifiers(f[3]));
}

// Needs at least five fields, the last being the modifiers. The deltas may be negative, since
// toInt is used without a range.
void extendedWheel(BrowserClient& client, const std::vector<std::string>& f) {
  const int x = toInt(f[0]);
  const int y = toInt(f[1]);
  const int deltaX = toInt(f[2]);
  const int deltaY = toInt(f[3]);
  client.sendMouseWheelEvent(x, y, deltaX, deltaY, toModifiers(f[4]));
}

}  // namespace ondrel

/*
 * Maps command prefixes to small functions that act on an open browser. The whole table is handed
 * out so that a caller can register each entry under a browser's id, and a single entry can also
 * be looked up by prefix and run directly. Where a command has fields, its function turns the
 * payload into typed values and passes them to the browser's client. Only the readiness query
 * writes to the response.
 */
#include "BrowserCommands.h"

#include <algorithm>
#include <string_view>

#include "PayloadFields.h"

namespace ondrel {
namespace {

constexpr BrowserCommand kBrowserCommands[] = {
    {"browser_ready_",
     [](OpenBrowser& browser, const std::string&, std::string& response) {
       response = browser.client->isBrowserAvailable() ? "true" : "false";
     }},
    {"browser_evt-resized_",
     [](OpenBrowser& browser, const std::string&, std::string&) { browser.client->wasResized(); }},
    {"browser_evt-mousemove_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       const auto f = requireFields(payload, ',', 3, "x,y,leave");
       // Converting into locals fixes the order, so the leftmost bad number is the one reported;
       // C++ leaves the evaluation order of call arguments open.
       const int x = toInt(f[0]);
       const int y = toInt(f[1]);
       browser.client->sendMouseMoveEvent(x, y, toFlag(f[2]));
     }},
    {"browser_evt-mousewheel_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       const auto f = requireFields(payload, ',', 4, "x,y,deltaX,deltaY");
       const int x = toInt(f[0]);
       const int y = toInt(f[1]);
       const int deltaX = toInt(f[2]);
       const int deltaY = toInt(f[3]);
       browser.client->sendMouseWheelEvent(x, y, deltaX, deltaY);
     }},
    {"browser_evt-mouseclick_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       const auto f = requireFields(payload, ',', 4, "x,y,up,clickCount");
       const int x = toInt(f[0]);
       const int y = toInt(f[1]);
       const bool up = toFlag(f[2]);
       const int clickCount = toInt(f[3]);
       browser.client->sendMouseClickEvent(x, y, up, clickCount);
     }},
    {"browser_reload_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       browser.client->reload(toFlag(payload));
     }},
    {"browser_load-url_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       browser.client->loadURL(CefString(payload));
     }},
};

}  // namespace

// The table has static storage, so the span and the prefixes in it stay valid for the whole run.
std::span<const BrowserCommand> browserCommands() {
  return kBrowserCommands;
}

void runBrowserCommand(const char* prefix,
                       OpenBrowser& browser,
                       const std::string& payload,
                       std::string& response) {
  // Wrapping one side in a string_view makes the comparison go by characters; two plain pointers
  // would be compared by address.
  const auto command = std::find_if(
      std::begin(kBrowserCommands), std::end(kBrowserCommands),
      [prefix](const BrowserCommand& c) { return std::string_view(c.prefix) == prefix; });
  command->run(browser, payload, response);
}

}  // namespace ondrel

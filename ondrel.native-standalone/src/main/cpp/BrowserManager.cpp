#include "BrowserManager.h"

#include <stdexcept>

#include "ExtensionCommands.h"
#include "FreeText.h"
#include "PayloadFields.h"
#include "RenderHandler.h"
#include "include/cef_browser.h"

namespace ondrel {
namespace {

// Every field is converted before the client is called, so a bad field
// leaves the browser untouched.
constexpr BrowserCommand kBrowserCommands[] = {
    {"browser_ready_",
     [](OpenBrowser& browser, const std::string&, std::string& response) {
       response = browser.client->isBrowserAvailable() ? "true" : "false";
     }},
    {"browser_evt-resized_",
     [](OpenBrowser& browser, const std::string&, std::string&) {
       browser.client->wasResized();
     }},
    {"browser_evt-mousemove_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       const auto f = requireFields(payload, ',', 3, "x,y,leave");
       const int x = toInt(f[0]);
       const int y = toInt(f[1]);
       if (!extendedMove(*browser.client, x, y, toFlag(f[2]), f))
         browser.client->sendMouseMoveEvent(x, y, toFlag(f[2]));
     }},
    {"browser_evt-mousewheel_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       const auto f = requireFields(payload, ',', 4, "x,y,deltaX,deltaY");
       const int x = toInt(f[0]);
       const int y = toInt(f[1]);
       const int deltaX = toInt(f[2]);
       const int deltaY = toInt(f[3]);
       if (!extendedWheel(*browser.client, x, y, deltaX, deltaY, f))
         browser.client->sendMouseWheelEvent(x, y, deltaX, deltaY);
     }},
    {"browser_evt-mouseclick_",
     [](OpenBrowser& browser, const std::string& payload, std::string&) {
       const auto f = requireFields(payload, ',', 4, "x,y,up,clickCount");
       const int x = toInt(f[0]);
       const int y = toInt(f[1]);
       const int clickCount = toInt(f[3]);
       if (!extendedClick(*browser.client, x, y, toFlag(f[2]), clickCount, f))
         browser.client->sendMouseClickEvent(x, y, toFlag(f[2]), clickCount);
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

// The core's seven, then the extension's.
template <typename Visit>
void forEachBrowserCommand(Visit visit) {
  for (const BrowserCommand& command : kBrowserCommands)
    visit(command);
  for (const BrowserCommand& command : extensionCommands())
    visit(command);
}

}  // namespace

BrowserManager::BrowserManager(IPCHandler& ipcHandler,
                               std::shared_future<void> runtimeStarted)
    : ipcHandler(ipcHandler), runtimeStarted(std::move(runtimeStarted)) {
  ipcHandler.registerCommand(
      "browsercreate", [this](const std::string& payload, std::string& response) {
        createBrowser(payload, response);
      });
  ipcHandler.registerCommand(
      "browserclose", [this](const std::string& payload, std::string& response) {
        closeBrowser(payload, response);
      });
}

BrowserManager::~BrowserManager() {
  ipcHandler.unregisterCommand("browsercreate");
  ipcHandler.unregisterCommand("browserclose");
}

void BrowserManager::createBrowser(const std::string& payload, std::string&) {
  const auto fields = requireFields(payload, '|', 4, "id|path|size|url");
  const std::string& id = fields[0];
  const std::string& path = fields[1];
  const uint64_t size = toSize(fields[2]);
  const std::string& url = fields[3];

  // Mapped first: a file that cannot be used changes nothing.
  auto groups = std::make_shared<EventGroups>();
  CefRefPtr<RenderHandler> renderHandler =
      new RenderHandler(ipcHandler, id, path, size, groups);

  // A browser still open under this id would paint into a file the peer no
  // longer reads and could never be reached again.
  closeOpenBrowser(id);

  // CEF refuses browsers before it has started; the peer cannot tell when
  // that is, so the command waits for it (a few milliseconds at most).
  if (runtimeStarted.valid())
    runtimeStarted.wait();

  CefRefPtr<BrowserClient> client = new BrowserClient(renderHandler);
  CefWindowInfo windowInfo;
  windowInfo.SetAsWindowless(0);
  CefBrowserSettings settings;
  // Asynchronous: "browser_ready_" tells the peer when the browser exists.
  CefBrowserHost::CreateBrowser(windowInfo, client, CefString(url), settings,
                                nullptr, nullptr);

  auto browser = std::make_shared<OpenBrowser>();
  browser->client = client;
  browser->groups = groups;
  browser->events = std::make_shared<BrowserEventWriter>(ipcHandler, id, groups);
  browsers[id] = browser;
  registerBrowserCommands(id, browser);
}

void BrowserManager::closeBrowser(const std::string& payload, std::string&) {
  if (!closeOpenBrowser(payload))
    throw std::out_of_range("no browser open with id " + quoted(payload));
}

bool BrowserManager::closeOpenBrowser(const std::string& id) {
  unregisterBrowserCommands(id);
  auto it = browsers.find(id);
  if (it == browsers.end())
    return false;
  CefRefPtr<BrowserClient> client = it->second->client;
  client->closeBrowser();
  browsers.erase(it);
  return true;
}

void BrowserManager::registerBrowserCommands(const std::string& id,
                                             const std::shared_ptr<OpenBrowser>& browser) {
  forEachBrowserCommand([&](const BrowserCommand& command) {
    ipcHandler.registerCommand(
        command.prefix + id,
        [browser, run = command.run](const std::string& payload, std::string& response) {
          run(*browser, payload, response);
        });
  });
}

void BrowserManager::unregisterBrowserCommands(const std::string& id) {
  forEachBrowserCommand([&](const BrowserCommand& command) {
    ipcHandler.unregisterCommand(command.prefix + id);
  });
}

}  // namespace ondrel

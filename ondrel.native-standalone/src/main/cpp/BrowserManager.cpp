#include "BrowserManager.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "BrowserCommands.h"
#include "CefUtil.h"
#include "ExtensionCommands.h"
#include "FreeText.h"
#include "PayloadFields.h"
#include "RenderHandler.h"
#include "include/cef_browser.h"

namespace ondrel {
namespace {

// The core's commands, where the extension's take over theirs, then the
// extension's own.
template <typename Visit>
void forEachBrowserCommand(Visit visit) {
  const auto extended = extensionCommands();
  for (const BrowserCommand& command : browserCommands()) {
    const bool takenOver = std::any_of(extended.begin(), extended.end(), [&](const auto& e) {
      return std::string_view(e.prefix) == command.prefix;
    });
    if (!takenOver)
      visit(command);
  }
  for (const BrowserCommand& command : extended)
    visit(command);
}

// The most bytes of a browser id: the peer's commands for the browser are
// named prefix + id, and the channel reads no longer name.
size_t longestBrowserId() {
  size_t longestPrefix = 0;
  forEachBrowserCommand([&](const BrowserCommand& command) {
    longestPrefix = std::max(longestPrefix, std::string_view(command.prefix).size());
  });
  return IPCHandler::kLongestIdOrName - longestPrefix;
}

}  // namespace

BrowserManager::BrowserManager(IPCHandler& ipcHandler, std::shared_future<void> runtimeStarted)
    : ipcHandler(ipcHandler), runtimeStarted(std::move(runtimeStarted)) {
  ipcHandler.registerCommand("browsercreate",
                             [this](const std::string& payload, std::string& response) {
                               createBrowser(payload, response);
                             });
  ipcHandler.registerCommand("browserclose",
                             [this](const std::string& payload, std::string& response) {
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
  if (id.size() > longestBrowserId()) {
    throw std::invalid_argument("the browser id must be at most " +
                                std::to_string(longestBrowserId()) + " bytes: " + quoted(id));
  }

  // Mapped first: a file that cannot be used changes nothing.
  CefRefPtr<RenderHandler> renderHandler = new RenderHandler(ipcHandler, id, path, size);

  // A browser still open under this id would paint into a file the peer no
  // longer reads and could never be reached again.
  closeOpenBrowser(id);

  // CEF refuses browsers before it has started; the peer cannot tell when
  // that is, so the command waits for it (a few milliseconds at most).
  if (runtimeStarted.valid())
    runtimeStarted.wait();

  auto browser = openExtendedBrowser(ipcHandler, id, renderHandler);
  CefWindowInfo windowInfo;
  windowInfo.SetAsWindowless(0);
  CefBrowserSettings settings;
  // Asynchronous: "browser_ready_" tells the peer when the browser exists.
  // Without CEF none ever does, and CEF is not asked ("cefstarted" says why).
  if (CefUtil::isRunning()) {
    CefBrowserHost::CreateBrowser(windowInfo, browser->client, CefString(url), settings, nullptr,
                                  nullptr);
  }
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
  it->second->client->closeBrowser();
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
  forEachBrowserCommand(
      [&](const BrowserCommand& command) { ipcHandler.unregisterCommand(command.prefix + id); });
}

}  // namespace ondrel

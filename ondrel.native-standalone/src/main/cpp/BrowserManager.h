// Creates, drives and closes browsers on the peer's commands.
//
//   "browsercreate"  id|frame buffer file|file size|url
//   "browserclose"   id
//
// and, while a browser is open, its seven commands (BrowserCommands.h), with
// the extension's beside them (extensions/ExtensionCommands.h). All handlers
// run on the reader thread, one at a time; none waits for the peer.
#ifndef ONDREL_NATIVE_STANDALONE_BROWSERMANAGER_H_
#define ONDREL_NATIVE_STANDALONE_BROWSERMANAGER_H_

#include <future>
#include <map>
#include <string>

#include "IPCHandler.h"
#include "OpenBrowser.h"

namespace ondrel {

class BrowserManager {
 public:
  // |runtimeStarted| becomes ready once CEF's initialisation has returned:
  // a browser asked for earlier waits for it instead of being refused.
  explicit BrowserManager(IPCHandler& ipcHandler, std::shared_future<void> runtimeStarted = {});
  BrowserManager(const BrowserManager&) = delete;
  BrowserManager& operator=(const BrowserManager&) = delete;
  // Leaves the browsers and their commands to the channel and CEF: it runs
  // after the reader thread has ended and CEF has shut down.
  virtual ~BrowserManager();

  void createBrowser(const std::string& payload, std::string& response);
  void closeBrowser(const std::string& payload, std::string& response);

 private:
  void registerBrowserCommands(const std::string& id, const std::shared_ptr<OpenBrowser>& browser);
  void unregisterBrowserCommands(const std::string& id);
  // Unregisters the id's commands, then closes its browser; false when none
  // was open.
  bool closeOpenBrowser(const std::string& id);

  IPCHandler& ipcHandler;  // Not owned.
  const std::shared_future<void> runtimeStarted;
  // Open browsers by id. Reader thread only (and the destructor after it).
  std::map<std::string, std::shared_ptr<OpenBrowser>> browsers;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_BROWSERMANAGER_H_

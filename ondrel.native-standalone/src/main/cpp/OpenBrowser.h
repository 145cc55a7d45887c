// One open browser as its command handlers see it: the browser client, and
// what the peer subscribed it to. Used on the reader thread only.
#ifndef ONDREL_NATIVE_STANDALONE_OPENBROWSER_H_
#define ONDREL_NATIVE_STANDALONE_OPENBROWSER_H_

#include <memory>
#include <string>

#include "BrowserClient.h"
#include "BrowserEventWriter.h"
#include "EventGroups.h"

namespace ondrel {

struct OpenBrowser {
  CefRefPtr<BrowserClient> client;
  std::shared_ptr<EventGroups> groups;
  std::shared_ptr<BrowserEventWriter> events;
  bool listening = false;

  // The client tells its events from the first subscription or evaluation
  // on; before, CEF runs with no display or dialog handler, as for the core.
  void listen() {
    if (listening)
      return;
    client->setEventListener(events);
    listening = true;
  }
};

using BrowserCommandFn = void (*)(OpenBrowser& browser, const std::string& payload,
                                  std::string& response);

struct BrowserCommand {
  const char* prefix;
  BrowserCommandFn run;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_OPENBROWSER_H_

// One open browser as its command handlers see it: its client and what the
// peer asked of it beyond the core. Used on the reader thread only.
#ifndef ONDREL_NATIVE_STANDALONE_OPENBROWSER_H_
#define ONDREL_NATIVE_STANDALONE_OPENBROWSER_H_

#include <string>

#include "ExtendedBrowserClient.h"
#include "Subscription.h"

namespace ondrel {

struct OpenBrowser {
  CefRefPtr<ExtendedBrowserClient> client;
  Subscription subscription;
};

using BrowserCommandFn = void (*)(OpenBrowser& browser,
                                  const std::string& payload,
                                  std::string& response);

struct BrowserCommand {
  const char* prefix;
  BrowserCommandFn run;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_OPENBROWSER_H_

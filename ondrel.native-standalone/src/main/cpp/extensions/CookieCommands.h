// The runtime's cookie store, asked by the peer:
//
//   "cookies-get"     opId|url         url empty for every cookie
//   "cookies-set"     opId|url|cookie  cookie a JSON object
//   "cookies-delete"  opId|url|name    both may be empty
//   "cookies-flush"   opId
//
// Each waits until CEF's initialisation has returned, as "cefstarted" does,
// and is then answered at once; its outcome follows as the event
// "cookies-result" opId|ok|value, from CEF's UI thread.
#ifndef ONDREL_NATIVE_STANDALONE_EXTENSIONS_COOKIECOMMANDS_H_
#define ONDREL_NATIVE_STANDALONE_EXTENSIONS_COOKIECOMMANDS_H_

#include <future>

#include "IPCHandler.h"

namespace ondrel {

void registerCookieCommands(IPCHandler& channel, std::shared_future<void> runtimeStarted);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_EXTENSIONS_COOKIECOMMANDS_H_

// The host's diagnostics on standard error. Standard output is the protocol,
// so nothing here touches it: each diagnostic is one whole line written with
// one system call, never through std::cerr (tied to std::cout, it would flush
// the protocol stream from this thread, outside the channel's lock).
#ifndef ONDREL_NATIVE_STANDALONE_DIAGNOSTICS_H_
#define ONDREL_NATIVE_STANDALONE_DIAGNOSTICS_H_

#include <string>

namespace ondrel {

// Writes |text| and a line feed to standard error. Any thread.
void reportError(const std::string& text);

// Tells |text| in CEF's log at WARNING: a fault of the peer's that its
// answer already tells it, no error of the host's (once CEF has started, the
// log file holds it, as CEF's own warnings). Any thread.
void reportPeerFault(const std::string& text);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_DIAGNOSTICS_H_

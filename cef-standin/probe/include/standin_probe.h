// Test-only view of what the stand-in CEF saw. Deliverables never include
// this. Nothing is recorded unless the environment has STANDIN_PROBE=1, as
// the tests' has. Every record also goes to the CEF log at verbose level 1 as
// a line starting with "probe: ", so tests of other processes can read it
// there; a call's text is cut after 1000 bytes.
#ifndef CEF_STANDIN_PROBE_STANDIN_PROBE_H_
#define CEF_STANDIN_PROBE_STANDIN_PROBE_H_

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace standin {
namespace probe {

// Member name -> value (strings as UTF-8, numbers in decimal).
using Fields = std::map<std::string, std::string>;

// The settings of the latest CefInitialize call, empty before one.
Fields Settings();

// The browser-process command line after OnBeforeCommandLineProcessing.
std::string CommandLine();

// Window info, browser settings and "url" of every accepted CreateBrowser.
std::vector<Fields> Creates();

// The calls browser |id| received, in order, as text, e.g.
// "SendMouseClickEvent x=10 y=20 modifiers=16 button=0 up=0 count=1", the
// geometry answers it got, e.g. "GetViewRect -> 0,0,800,600", and, once it
// has gone, "OnBeforeClose".
std::vector<std::string> Calls(int browser_id);

// Waits until |condition| holds, re-checking whenever a record arrives and
// at least every 10 ms. False on timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace probe
}  // namespace standin

#endif  // CEF_STANDIN_PROBE_STANDIN_PROBE_H_

#include "chromium_switches.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace standin {

const std::vector<ChromiumSwitch>& ChromiumSwitches() {
  static const std::vector<ChromiumSwitch> switches = {
      {"--remote-debugging-pipe",
       "the stand-in drives Chromium over DevTools on the descriptors 3 and 4"},
      {"--disable-gpu", "these machines have no GPU: Chromium composites in software"},
      {"--no-first-run", "no first-run dialogs or default-browser questions, as in CEF"},
      {"--disable-background-networking",
       "no request of Chromium's own reaches the network: tests see only the pages'"},
      {"--disable-component-update", "CEF's builds update no components"},
      {"--disable-sync", "CEF's builds have no sync"},
      // CEF's compositor runs at the browser's windowless frame rate
      // (libcef/browser/osr/render_widget_host_view_osr.cc, SetFrameRate):
      // a page renders no more often than that. Each page is a target with
      // begin-frame control, and ChromiumPage sends its frames at that rate.
      {"--enable-begin-frame-control",
       "each page renders a frame when the stand-in sends one, at the browser's frame rate"},
      {"--run-all-compositor-stages-before-draw",
       "HeadlessExperimental.beginFrame needs it: each frame sent is drawn whole"},
      // Later Chromiums (156 here) check Local Network Access: a public page's
      // requests to a loopback or private address are refused, silently,
      // unless the user grants a permission no windowless browser asks for.
      // Chromium 134 sent them (its Private Network Access only warned for
      // secure contexts), so pages served by an embedder at https://app.test
      // reach a server on 127.0.0.1 there.
      {"--disable-features=LocalNetworkAccessChecks",
       "a public page's fetches, images, frames, workers and WebSockets reach loopback and "
       "private addresses, as in Chromium 134"},
      // A DevTools pipe makes Chromium an automated browser, and pages read
      // that as navigator.webdriver; CEF is none (no --enable-automation,
      // --headless or pipe), and sites that refuse automated browsers would
      // refuse the stand-in's pages where CEF's load.
      {"--disable-blink-features=AutomationControlled", "navigator.webdriver is false, as in CEF"},
  };
  return switches;
}

std::vector<std::string> ChromiumSwitchFlags() {
  std::vector<std::string> flags;
  for (const ChromiumSwitch& flag : ChromiumSwitches())
    flags.emplace_back(flag.flag);
  return flags;
}

std::vector<std::string> WithFeaturesMerged(const std::vector<std::string>& switches) {
  std::vector<std::string> merged;
  for (const std::string& flag : switches) {
    const size_t equals = flag.find('=');
    const std::string name = flag.substr(0, equals);
    if (equals == std::string::npos ||
        (name != "--enable-features" && name != "--disable-features" &&
         name != "--enable-blink-features" && name != "--disable-blink-features")) {
      merged.push_back(flag);
      continue;
    }
    auto same = std::find_if(merged.begin(), merged.end(), [&](const std::string& earlier) {
      return earlier.rfind(name + "=", 0) == 0;
    });
    if (same == merged.end())
      merged.push_back(flag);
    else if (equals + 1 < flag.size())
      *same += (same->size() > name.size() + 1 ? "," : "") + flag.substr(equals + 1);
  }
  return merged;
}

// Chrome's user agent (content/common/user_agent.cc,
// BuildUserAgentFromOSAndProduct), as CEF's Chrome gives it on Linux.
std::string UserAgentOfProduct(const std::string& product) {
  return "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) " + product +
         " Safari/537.36";
}

std::string ChromeProductOf(const std::string& version) {
  size_t digits = 0;
  while (digits < version.size() && std::isdigit(static_cast<unsigned char>(version[digits])))
    ++digits;
  if (digits == 0)
    return {};
  // Chrome's reduced user agent tells the major version alone.
  return "Chrome/" + version.substr(0, digits) + ".0.0.0";
}

std::string ChromiumVersionOf(const std::string& path) {
  int out[2];
  if (::pipe(out) != 0)
    return {};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(out[0]);
    ::close(out[1]);
    return {};
  }
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execl(path.c_str(), path.c_str(), "--version", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string printed;
  char chunk[256];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof(chunk))) != 0;) {
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 || printed.size() > 4096)
      break;
    printed.append(chunk, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // "Chromium 156.0.8078.159 built on Debian ...": the first word that
  // starts with a digit.
  for (size_t at = 0; at < printed.size(); ++at) {
    const bool starts = at == 0 || printed[at - 1] == ' ';
    if (starts && std::isdigit(static_cast<unsigned char>(printed[at]))) {
      const size_t end = printed.find_first_of(" \n", at);
      return printed.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
  }
  return {};
}

}  // namespace standin

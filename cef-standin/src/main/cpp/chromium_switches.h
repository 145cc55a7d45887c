// How the stand-in starts Debian's Chromium so that it behaves, where an
// embedder or a page can see it, as the Chromium 134 inside CEF 134 does:
// every switch it adds, with why, and the user agent CEF's Chrome gives.
#ifndef CEF_STANDIN_SRC_CHROMIUM_SWITCHES_H_
#define CEF_STANDIN_SRC_CHROMIUM_SWITCHES_H_

#include <string>
#include <vector>

namespace standin {

struct ChromiumSwitch {
  const char* flag;  // As given to Chromium, "--name" or "--name=value".
  const char* why;
};

// Every switch the stand-in gives Chromium beyond the embedder's own.
const std::vector<ChromiumSwitch>& ChromiumSwitches();

// The flags of ChromiumSwitches() alone.
std::vector<std::string> ChromiumSwitchFlags();

// |switches| with every "--enable-features=", "--disable-features=" and
// their "-blink-features" kin made one of each, their lists joined:
// Chromium heeds only the last of each.
std::vector<std::string> WithFeaturesMerged(const std::vector<std::string>& switches);

// The User-Agent Chrome builds for |product| ("Chrome/134.0.0.0", or
// CefSettings.user_agent_product): Chrome's own format, the product
// between "(KHTML, like Gecko)" and "Safari/537.36".
std::string UserAgentOfProduct(const std::string& product);

// "Chrome/<major>.0.0.0" for Chromium's version "156.0.8078.159": the
// product of Chrome's reduced user agent. Empty when |version| has no major.
std::string ChromeProductOf(const std::string& version);

// The version of the Chromium at |path| ("156.0.8078.159"), as it prints it
// with --version; empty when it cannot tell.
std::string ChromiumVersionOf(const std::string& path);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_SWITCHES_H_

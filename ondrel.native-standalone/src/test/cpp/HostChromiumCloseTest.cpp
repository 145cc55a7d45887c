// Closing browsers whose pages ran script: nothing of them stays behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iostream>

#include "HostChromiumFixture.h"

namespace {

using namespace ondrel::testing;

// The mappings of process |pid| whose file name holds |part|.
int mappingsOf(pid_t pid, const std::string& part) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  int found = 0;
  for (std::string line; std::getline(maps, line);)
    found += line.find(part) != std::string::npos;
  return found;
}

TEST_F(HostChromiumTest, ClosedBrowsersThatRanScriptLetGoOfTheirClientAndFrameFile) {
  constexpr int kBrowsers = 20;
  for (int i = 0; i < kBrowsers; ++i) {
    const std::string id = "b" + std::to_string(i);
    create(id, pageUrl("#ff0000"));
    peer.command("browser_subscribe_" + id, "load,nav,cursor,console,dialog,popup");
    frameWith(id, 200, 150, kRed);
    peer.command("browser_eval-js_" + id, "v|1+2");
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onEvalResult_" + id && r.payload == "v|t|3";
        },
        30s));
    // One still waiting when the browser closes fails then.
    peer.command("browser_eval-js_" + id, "w|new Promise(() => {})");
    ASSERT_FALSE(peer.command("browserclose", id).error);
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onEvalResult_" + id && r.payload == "w|f|browser closed";
        },
        30s));
  }
  ASSERT_TRUE(peer.answerUntil(
      [&] { return linesWith(dir.debugLog(), "destroying BrowserClient").size() == kBrowsers; },
      30s))
      << linesWith(dir.debugLog(), "destroying BrowserClient").size();
  EXPECT_EQ(linesWith(dir.debugLog(), "destroying RenderHandler").size(), size_t{kBrowsers});
  EXPECT_EQ(mappingsOf(host.pid(), ".frame"), 0);
}

TEST_F(HostChromiumTest, ATerminatedHostShutsDownAsAtTheEndOfItsInput) {
  create("t", pageUrl("#ff0000"));
  frameWith("t", 200, 150, kRed);
  ::kill(host.pid(), SIGTERM);
  // The teardown checks Chromium and its profile are gone.
  EXPECT_TRUE(peer.answerUntil([&] { return host.wait(0s).has_value(); }, 20s));
  EXPECT_EQ(host.wait(0s), 0);
}

TEST_F(HostChromiumTest, ALargeResultPassesWithoutManyCopiesAndNothingOfItStays) {
  create("v", pageUrl("#ff0000"));
  frameWith("v", 200, 150, kRed);
  constexpr long kResultKb = 50 * 1024;
  const long peakBefore = peakResidentKb(host.pid());
  peer.command("browser_eval-js_v", "v|'x'.repeat(" + std::to_string(kResultKb * 1024) + ")");
  const auto result =
      peer.waitFor([](const Request& r) { return r.name == "browser_onEvalResult_v"; }, 60s);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->payload.size(), 4 + 2 + size_t{kResultKb} * 1024);  // v|t|"xx...x"
  const long peak = peakResidentKb(host.pid()) - peakBefore;
  const long kept = residentKb(host.pid()) - peakBefore;
  std::cout << "a result of " << kResultKb << " kB: peak +" << peak << " kB, kept +" << kept
            << " kB\n";
  if (!ONDREL_SANITIZED) {
    // The answer as Chromium sent it, the value taken from it and the line
    // written: three copies at most, then none.
    EXPECT_LT(peak, 4 * kResultKb);
    EXPECT_LT(kept, kResultKb / 4);
  }
}

}  // namespace

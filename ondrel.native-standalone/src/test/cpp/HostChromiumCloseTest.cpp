// Closing browsers whose pages ran script: nothing of them stays behind.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <thread>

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

// A host on a still page of Chromium's, writing results of 3,000,000
// bytes, whose peer stops reading as the first of them begins: the host
// then waits to write the rest of it.
class HostWritingLongLines {
 public:
  HostWritingLongLines() {
    peer.viewRect = "0,0,64,64";
    createFrameFile(dir.file("f"), 64 * 64 * 4);
    peer.command("cefstartmsgloop", "");
    peer.command("browsercreate",
                 "b1|" + dir.file("f") + "|16384|data:text/html,<body style=background:red>");
  }
  // False when the host never came to wait in a line.
  bool waitInALine() {
    if (!peer.waitForPaint("b1", 30s))
      return false;
    for (int i = 0; i < 4; ++i)
      peer.command("browser_eval-js_b1", "v" + std::to_string(i) + "|'x'.repeat(3000000)");
    if (!peer.answerUntil(
            [&] { return host.output().find("|browser_onEvalResult_b1|") != std::string::npos; },
            60s))
      return false;
    // Its pages are full, at least.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (host.outputFill() < 0.9 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(10ms);
    return host.outputFill() >= 0.9;
  }
  // Reads the host's output to its end.
  void readToTheEnd() {
    while (host.readLine(30s)) {
    }
  }
  ~HostWritingLongLines() {
    // A host a failed check left running ends as a peer gone would end it.
    if (!host.wait(0s)) {
      host.closeOutput();
      host.closeInput();
      EXPECT_NE(host.wait(30s), std::nullopt);
    }
    const auto started = linesWith(dir.debugLog(), "Chromium started through");
    if (started.size() == 1) {
      const std::string profile = started[0].substr(started[0].find("profile ") + 8);
      EXPECT_FALSE(anyProcessMentions(profile.substr(0, profile.size() - 1)));
    }
  }

  ExtractionDir dir;
  HostProcess host{{dir.path().string()}};
  Peer peer{host};
};

TEST(HostTermination, ASignalLetsTheLineBegunFinishAndBeginsNoOther) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    HostWritingLongLines run;
    ASSERT_TRUE(run.waitInALine());
    const size_t readBefore = run.host.output().size();
    ::kill(run.host.pid(), signal);
    run.readToTheEnd();  // The peer reads again.
    EXPECT_EQ(run.host.wait(30s), 0);
    const std::string& output = run.host.output();
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.back(), '\n') << "a line left cut";
    const std::vector<std::string> written = lines(output);
    for (const std::string& line : written)
      EXPECT_TRUE(isProtocolLine(line)) << line.substr(0, 80);
    // The line begun is whole, and the last: the pipe held one result's
    // bytes at most, and no line begins after the one being written.
    const std::string& last = written.back();
    EXPECT_EQ(last.find("|browser_onEvalResult_b1|v"), last.find('|')) << last.substr(0, 80);
    const size_t value = last.find("|t|\"");
    ASSERT_NE(value, std::string::npos) << last.substr(0, 80);
    EXPECT_TRUE(last.substr(value + 4) == std::string(3000000, 'x') + "\"");
    size_t begunLater = 0;
    for (size_t at = readBefore; at < output.size(); ++at)
      begunLater += at > 0 && output[at - 1] == '\n';
    EXPECT_LE(begunLater, 1u);
  }
}

TEST(HostTermination, APeerThatReadsNothingMoreSeesTheLineCutOnceTheHostGivesUp) {
  HostWritingLongLines run;
  ASSERT_TRUE(run.waitInALine());
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(run.host.pid(), SIGTERM);
  EXPECT_EQ(run.host.wait(60s), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - signalled, 5s);
  EXPECT_EQ(linesWith(run.host.errors(),
                      "the peer has read nothing for 5 s since the host was "
                      "asked to end: its last line stays cut")
                .size(),
            1u)
      << run.host.errors();
  run.readToTheEnd();
  // The output ends inside a result's line (the peer may have read whole
  // ones before): no line feed ends it.
  const std::string& output = run.host.output();
  ASSERT_FALSE(output.empty());
  EXPECT_NE(output.back(), '\n');
  const size_t lastResult = output.rfind("|browser_onEvalResult_b1|");
  ASSERT_NE(lastResult, std::string::npos);
  EXPECT_EQ(output.find('\n', lastResult), std::string::npos);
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

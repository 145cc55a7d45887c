// Faults through the real binaries: a peer that goes away mid-stream, and
// many browsers opened and closed.
#include <gtest/gtest.h>

#include <filesystem>

#include "HostProcess.h"
#include "TestSupport.h"

namespace {

using namespace ondrel::testing;

TEST(HostFaults, PeerGoingAwayWhileFramesFlowEndsTheHostAndChromium) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  peer.viewRect = "0,0,320,200";
  createFrameFile(dir.file("a"), 320 * 200 * 4);
  createFrameFile(dir.file("c"), 320 * 200 * 4);
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate", "a|" + dir.file("a") + "|256000|standin:animate?fps=200");
  peer.command("browsercreate",
               "c|" + dir.file("c") + "|256000|data:text/html,<body style=background:red>");
  ASSERT_TRUE(peer.waitForPaint("c", 30s));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(peer.waitForPaint("a"));

  // As when the peer is killed: both pipes close at once, mid-stream.
  host.closeInput();
  host.closeOutput();
  EXPECT_EQ(host.wait(20s), 0);
  const auto started = linesWith(dir.debugLog(), "Chromium started through");
  ASSERT_EQ(started.size(), 1u);
  const std::string profile = started[0].substr(started[0].find("profile ") + 8);
  EXPECT_FALSE(anyProcessMentions(profile.substr(0, profile.size() - 1)));
}

TEST(HostFaults, InputEndingWhileAPaintWaitsEndsTheHost) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  createFrameFile(dir.file("f"), 800 * 600 * 4);
  host.send(":s|cefstartmsgloop|");
  host.send(":c|browsercreate|b|" + dir.file("f") + "|1920000|standin:color/ff0000");
  for (;;) {
    const auto line = host.readLine();
    ASSERT_TRUE(line);
    if (line->find("browser_onPaint_b") != std::string::npos)
      break;  // Left unanswered.
    if (line->front() == ':')
      host.send(">" + line->substr(1, line->find('|') - 1) + "|0,0,800,600");
  }
  host.closeInput();  // Standard output stays open, unread.
  EXPECT_EQ(host.wait(5s), 0);
  EXPECT_EQ(linesWith(dir.debugLog(), "invocation of onPaint handler failed, event/frame "
                                      "likely ignored: channel closed")
                .size(),
            1u);
}

TEST(HostFaults, ThousandBrowsersOpenedAndClosedLeaveMemoryFlat) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  peer.viewRect = "0,0,64,64";
  createFrameFile(dir.file("f"), 64 * 64 * 4);
  peer.command("cefstartmsgloop", "");
  long afterWarmUp = 0;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    const std::string id = "b" + std::to_string(cycle);
    ASSERT_FALSE(peer.command("browsercreate",
                              id + "|" + dir.file("f") + "|16384|standin:color/00ff00")
                     .error);
    ASSERT_TRUE(peer.waitForPaint(id)) << cycle;
    ASSERT_FALSE(peer.command("browserclose", id).error);
    if (cycle == 99)
      afterWarmUp = residentKb(host.pid());
    peer.requests.clear();  // The peer's own record stays small too.
  }
  const long atEnd = residentKb(host.pid());
  // A sanitizer keeps freed memory in quarantine: there only the leak check
  // at exit speaks.
  if (!ONDREL_SANITIZED) {
    EXPECT_LT(atEnd - afterWarmUp, 4096) << afterWarmUp << " kB -> " << atEnd << " kB";
  }
  host.closeInput();
  EXPECT_EQ(host.wait(30s), 0);  // A leak found at exit would change the code.
  EXPECT_EQ(linesWith(dir.debugLog(), "destroying RenderHandler").size(), 1000u);
}

}  // namespace

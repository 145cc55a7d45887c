// Real pages: Chromium behind the stand-in, through the host over pipes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "HostProcess.h"
#include "TestSupport.h"

namespace {

using namespace ondrel::testing;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A page in the given colour with a button at its top left that turns the
// page blue.
std::string pageUrl(const std::string& color) {
  return "data:text/html,<html><body style=\"margin:0;background:" + color +
         "\"><button style=\"width:100px;height:50px\" "
         "onclick=\"document.body.style.background='#0000ff'\">go</button></body></html>";
}

class HostChromiumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.viewRect = "0,0," + std::to_string(kWidth) + "," + std::to_string(kHeight);
    ASSERT_FALSE(peer.command("cefstartmsgloop", "").error);
  }
  void TearDown() override {
    const auto started = linesWith(dir.debugLog(), "Chromium started through");
    host.closeInput();
    EXPECT_EQ(host.wait(20s), 0);
    // No Chromium outlives the program, and its profile folder is gone.
    ASSERT_EQ(started.size(), 1u) << dir.debugLog();
    const std::string profile =
        started[0].substr(started[0].find("profile ") + 8, std::string::npos);
    const std::string folder = profile.substr(0, profile.size() - 1);
    EXPECT_FALSE(anyProcessMentions(folder));
    EXPECT_FALSE(std::filesystem::exists(folder));
  }

  void create(const std::string& id, const std::string& url) {
    const std::string path = dir.file(id + ".frame");
    createFrameFile(path, uint64_t{kWidth} * kHeight * 4 * 4);
    peer.mapFrames(id, path);
    ASSERT_FALSE(peer.command("browsercreate", id + "|" + path + "|" +
                                                   std::to_string(kWidth * kHeight * 16) +
                                                   "|" + url)
                     .error);
  }

  // Waits for a frame of |id| whose pixel (x, y) is |color|.
  Request frameWith(const std::string& id, int x, int y, uint32_t color) {
    const std::string name = "browser_onPaint_" + id;
    auto frame = peer.waitFor(
        [&](const Request& r) {
          if (r.name != name)
            return false;
          const int width = std::stoi(r.payload);
          const int height = std::stoi(r.payload.substr(r.payload.find(',') + 1));
          return x < width && y < height && pixelAt(r.frame, width, x, y) == color;
        },
        30s);
    if (!frame)
      throw std::runtime_error("no frame with that colour for " + id);
    return *frame;
  }

  std::vector<std::string> loadLines() {
    std::vector<std::string> result;
    for (const auto& line : linesWith(dir.debugLog(), ":INFO:BrowserClient.cpp("))
      result.push_back(line.substr(line.find("] ") + 2));
    return result;
  }

  ExtractionDir dir;
  HostProcess host{{dir.path().string()}};
  Peer peer{host};
};

const uint32_t kRed = bgra(0, 0, 0xFF, 0xFF);
const uint32_t kBlue = bgra(0xFF, 0, 0, 0xFF);
const uint32_t kGreen = bgra(0, 0x80, 0, 0xFF);

TEST_F(HostChromiumTest, DialogsAreDismissedAndThePageGoesOn) {
  // The page paints green only when alert returned, confirm gave false and
  // prompt gave null; leaving it would ask first.
  create("d",
         "data:text/html,<body style=\"margin:0\"><script>alert('a');"
         "var dismissed = confirm('c') === false && prompt('p', 'x') === null;"
         "document.body.style.background = dismissed ? '#008000' : '#ff0000';"
         "onbeforeunload = e => { e.preventDefault(); e.returnValue = 'stay'; };"
         "</script></body>");
  frameWith("d", 200, 150, kGreen);
  // A click gives the page the user activation a leave prompt needs.
  peer.command("browser_evt-mouseclick_d", "20,20,f,1");
  peer.command("browser_evt-mouseclick_d", "20,20,t,1");
  peer.command("browser_load-url_d", pageUrl("#0000ff"));
  frameWith("d", 200, 150, kBlue);
  for (const char* type : {"alert", "confirm", "prompt", "beforeunload"}) {
    EXPECT_EQ(linesWith(dir.debugLog(), std::string("a ") + type + " dialog needs a parent window")
                  .size(),
              1u)
        << type;
  }
}

TEST_F(HostChromiumTest, PageShowsItsColourAndAClickRunsItsScript) {
  create("b", pageUrl("#ff0000"));
  const Request red = frameWith("b", 200, 150, kRed);
  EXPECT_EQ(red.payload, "320,200");
  peer.command("browser_evt-mouseclick_b", "20,20,f,1");
  peer.command("browser_evt-mouseclick_b", "20,20,t,1");
  frameWith("b", 200, 150, kBlue);

  const auto lines = loadLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "OnLoadEnd, httpStatusCode = 200"),
            lines.end());
}

TEST_F(HostChromiumTest, ResizeRepaintsAtTheNewSize) {
  create("b", pageUrl("#ff0000"));
  frameWith("b", 10, 150, kRed);
  peer.viewRect = "0,0,400,240";
  peer.command("browser_evt-resized_b", "");
  const Request frame = frameWith("b", 390, 230, kRed);
  EXPECT_EQ(frame.payload, "400,240");
}

TEST_F(HostChromiumTest, UnreachablePageFailsWithChromiumsErrorAndReloadWorks) {
  create("b", "http://localhost:1/");
  ASSERT_TRUE(peer.waitFor([&](const Request&) {
    return !linesWith(dir.debugLog(), "OnLoadError: net::ERR_").empty();
  }, 30s) || !linesWith(dir.debugLog(), "OnLoadError: net::ERR_").empty());
  EXPECT_EQ(linesWith(dir.debugLog(), "OnLoadError: net::ERR_UNSAFE_PORT").size(), 1u);

  peer.command("browser_load-url_b", pageUrl("#ff0000"));
  frameWith("b", 200, 150, kRed);
  peer.command("browser_evt-mouseclick_b", "20,20,f,1");
  peer.command("browser_evt-mouseclick_b", "20,20,t,1");
  frameWith("b", 200, 150, kBlue);
  peer.command("browser_reload_b", "t");  // The script's change is undone.
  frameWith("b", 200, 150, kRed);
}

TEST_F(HostChromiumTest, TwoBrowsersPaintTheirOwnPages) {
  create("r", pageUrl("#ff0000"));
  create("g", pageUrl("#008000"));
  frameWith("r", 200, 150, kRed);
  frameWith("g", 200, 150, kGreen);
  // The simulated engine still serves standin: pages in the same browser.
  peer.command("browser_load-url_g", "standin:color/0000ff");
  frameWith("g", 200, 150, kBlue);
}

TEST_F(HostChromiumTest, ChromiumDyingLeavesTheHostWorking) {
  create("b", pageUrl("#ff0000"));
  frameWith("b", 200, 150, kRed);
  const auto started = linesWith(dir.debugLog(), "Chromium started through");
  ASSERT_EQ(started.size(), 1u);
  const pid_t chromium = std::stoi(started[0].substr(started[0].find("(pid ") + 5));
  ::kill(chromium, SIGKILL);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (linesWith(dir.debugLog(), "Chromium has gone").empty() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(linesWith(dir.debugLog(), ":ERROR:chromium_engine.cc(").size(), 1u);

  peer.command("browser_load-url_b", pageUrl("#008000"));
  frameWith("b", 200, 150, bgra(0xE0, 0xE0, 0xE0, 0xFF));  // the error page
  EXPECT_EQ(linesWith(dir.debugLog(), "OnLoadError: net::ERR_FAILED").size(), 1u);
  peer.command("browser_load-url_b", "standin:color/0000ff");
  frameWith("b", 200, 150, kBlue);
}

TEST(HostWithoutChromium, PagesFailWithWhatToInstall) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()}, {"PATH=" + dir.path().string()});
  Peer peer(host);
  createFrameFile(dir.file("f"), uint64_t{kWidth} * kHeight * 4);
  peer.mapFrames("b", dir.file("f"));
  peer.viewRect = "0,0,320,200";
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate", "b|" + dir.file("f") + "|256000|" + pageUrl("#ff0000"));
  const auto frame = peer.waitForPaint("b");
  ASSERT_TRUE(frame);
  EXPECT_EQ(pixelAt(frame->frame, kWidth, 10, 10), bgra(0xE0, 0xE0, 0xE0, 0xFF));
  peer.command("browser_load-url_b", "https://example.org/");  // fails the same way
  ASSERT_TRUE(peer.waitForPaint("b"));
  host.closeInput();
  EXPECT_EQ(host.wait(), 0);

  const std::string log = dir.debugLog();
  EXPECT_EQ(linesWith(log, "OnLoadError: net::ERR_FAILED").size(), 2u);
  const auto errors = linesWith(log, ":ERROR:");
  ASSERT_EQ(errors.size(), 1u) << log;
  EXPECT_NE(errors[0].find("install the Debian package chromium-headless-shell"),
            std::string::npos);
}

}  // namespace

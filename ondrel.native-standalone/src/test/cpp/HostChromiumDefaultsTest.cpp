// What the host does, on Chromium's pages, where the peer decides nothing
// or too late: downloads nobody takes, a download cancelled before CEF
// told any progress, and a permission prompt a navigation takes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HostChromiumFixture.h"
#include "HttpTestServer.h"

namespace {

using namespace ondrel::testing;

// A host whose home is the test's: what Chrome saves on its own goes to
// its Downloads folder.
class HostAtHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page's size in pixels, 320 by 200 here, which the frame file made in create() has to
    // hold.
    peer.viewRect = "0,0," + std::to_string(kWidth) + "," + std::to_string(kHeight);
    ASSERT_FALSE(peer.command("cefstartmsgloop", "").error);
  }
  void TearDown() override {
    // The host ends when its input closes. An exit code other than 0, or none within 20 seconds,
    // fails the test that ran.
    host.closeInput();
    EXPECT_EQ(host.wait(20s), 0);
  }

  void create(const std::string& id, const std::string& url) {
    const std::string path = dir.file(id + ".frame");
    // A frame is 320 * 200 * 4 = 256000 bytes, and the file has room for four of them, 1024000
    // bytes. The size told to browsercreate below, kWidth * kHeight * 16, is the same number:
    // change both together.
    createFrameFile(path, uint64_t{kWidth} * kHeight * 4 * 4);
    peer.mapFrames(id, path);
    ASSERT_FALSE(
        peer.command("browsercreate",
                     id + "|" + path + "|" + std::to_string(kWidth * kHeight * 16) + "|" + url)
            .error);
    // Commands sent before the browser exists are dropped, so a first paint must have come before
    // create() returns. A failed ASSERT leaves only this helper; the test calling it goes on.
    ASSERT_TRUE(peer.waitForPaint(id, 30s));
  }
  // A browser on |url| that tells |groups|.
  void open(const std::string& id, const std::string& groups, const std::string& url) {
    // The blank page comes first so that the subscription is in place before |url| loads;
    // otherwise its title could be told to nobody.
    create(id, "about:blank");
    peer.command("browser_subscribe_" + id, groups);
    peer.command("browser_load-url_" + id, url);
  }
  void titled(const std::string& id, const std::string& title) {
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onTitle_" + id && r.payload == title; },
        30s))
        << "no title " << title;
  }
  std::optional<Request> event(const std::string& name) {
    return peer.waitFor([&](const Request& r) { return r.name == name; }, 30s);
  }
  std::vector<std::string> downloaded() const {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload a missing Downloads folder gives an empty list instead of an
    // exception. The cancelled download's test may well meet that case.
    for (const auto& entry : std::filesystem::directory_iterator(home.file("Downloads"), error))
      names.push_back(entry.path().filename().string());
    return names;
  }
  static std::string idOf(const Request& request) {
    // Events that carry more than the id put it before the first '|'. Without a '|', find gives
    // npos and the whole payload is the id.
    return request.payload.substr(0, request.payload.find('|'));
  }

  // The order of these members matters: host's arguments are made from home and dir, and peer
  // takes host. Destruction runs backwards, so the folders outlive the host using them.
  TempDir home;
  ExtractionDir dir;
  HostProcess host{{dir.path().string()},
                   {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + home.file("config")}};
  Peer peer{host};
};

// Paths starting with "/page" are pages titled by their own path, "/page-s" giving "page-s", so
// that titled() can tell one load from another. The rest are attachments, which make a navigation
// a download.
HttpTestServer::Response served(const std::string& path) {
  HttpTestServer::Response response;
  if (path.rfind("/page", 0) == 0) {
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<title>" + path.substr(1) + "</title>";
    return response;
  }
  response.headers = {{"Content-Type", "application/octet-stream"},
                      {"Content-Disposition", "attachment; filename=\"report.bin\""}};
  response.body = "the report";
  return response;
}

TEST_F(HostAtHomeTest, ADownloadNobodyDecidesIsChromesForTheCorePeerAndNeverStartsOtherwise) {
  HttpTestServer server(served);
  // A core peer gives CEF no download handler: Chrome's own handling saves
  // the file where it saves every file, as CEF 134 does.
  create("core", server.url("/core"));
  // Compares the content, not just the file's presence, so a file still being written does not
  // pass.
  ASSERT_TRUE(peer.answerUntil(
      [&] { return readFile(home.file("Downloads/report.bin")) == "the report"; }, 30s));

  // A peer that subscribed without "download" decides none: nothing starts.
  open("s", "nav", server.url("/page-s"));
  titled("s", "page-s");
  peer.command("browser_load-url_s", server.url("/unasked"));
  // The server has seen the request, so a missing file below means the download was refused, not
  // that it was never asked for.
  ASSERT_TRUE(peer.answerUntil([&] { return !server.rangesAsked("/unasked").empty(); }, 30s));
  // A later page's title shows that the browser still works after the refused download, and gives
  // a wrongly started one time to show itself.
  peer.command("browser_load-url_s", server.url("/page-after"));
  titled("s", "page-after");
  EXPECT_EQ(downloaded(), std::vector<std::string>{"report.bin"});
  // Looks through the requests of both browsers since the start: "core" saved a file, yet its peer
  // heard nothing of it either.
  EXPECT_EQ(std::count_if(peer.requests.begin(), peer.requests.end(),
                          [](const Request& r) {
                            return r.isEvent() && r.name.find("Download") != std::string::npos;
                          }),
            0);
}

TEST_F(HostAtHomeTest, ADownloadCancelledBeforeAnyProgressEndsAtOnce) {
  HttpTestServer server(served);
  open("d", "nav,download", server.url("/page-d"));
  titled("d", "page-d");
  // Small: CEF tells no progress of it while its file is not chosen, so
  // only the cancel itself can end it.
  peer.command("browser_load-url_d", server.url("/small"));
  const auto start = event("browser_onDownloadStart_d");
  ASSERT_TRUE(start);
  const std::string id = idOf(*start);
  EXPECT_FALSE(peer.command("browser_download-reply_d", id + ",cancel").error);
  const auto cancelled =
      peer.waitFor([&](const Request& r) { return r.name == "browser_onDownloadUpdated_d"; }, 30s);
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(cancelled->payload.rfind(id + "|cancelled|", 0), 0u) << cancelled->payload;
  // The cancel used up the id, so a second decision finds nothing to decide and is answered with
  // this text.
  EXPECT_EQ(peer.command("browser_download-reply_d", id + ",save|/tmp/x").payload,
            "no download " + id + " waiting");
  EXPECT_EQ(downloaded(), std::vector<std::string>{});
}

TEST_F(HostAtHomeTest, APermissionPromptTakenAwayIsToldAndWaitsNoMore) {
  HttpTestServer server(served);
  open("p", "nav,permission", server.url("/page-p"));
  titled("p", "page-p");
  const std::string locate =
      "navigator.geolocation.getCurrentPosition(() => document.title = 'located',"
      " e => document.title = 'error ' + e.code)";
  peer.command("browser_exec-js_p", locate);
  const auto asked = event("browser_onPermissionRequest_p");
  ASSERT_TRUE(asked);
  // The last field is the origin with its slash, not the address of the page that asked.
  EXPECT_EQ(asked->payload, idOf(*asked) + "|geolocation|" + server.url("/"));

  // The page goes: the prompt with it.
  peer.command("browser_load-url_p", server.url("/page-next"));
  const auto dismissed = event("browser_onPermissionDismissed_p");
  ASSERT_TRUE(dismissed);
  EXPECT_EQ(dismissed->payload, idOf(*asked));
  titled("p", "page-next");
  // The id went with the prompt: a grant arriving after the dismissal must not reach the new page.
  EXPECT_EQ(peer.command("browser_permission-reply_p", idOf(*asked) + ",t").payload,
            "no permission request " + idOf(*asked) + " waiting");

  // Granted, a location still fails as CEF's does on Linux: there is none.
  peer.command("browser_exec-js_p", locate);
  // The first prompt was dismissed undecided, so nothing was remembered for the origin and the
  // same script asks again.
  const auto again = event("browser_onPermissionRequest_p");
  ASSERT_TRUE(again);
  EXPECT_FALSE(peer.command("browser_permission-reply_p", idOf(*again) + ",t").error);
  // Code 2 is the web's "position unavailable"; a refusal would be code 1, so this title also
  // shows that the grant arrived.
  titled("p", "error 2");
}

// As a user's decision in Chrome, a permission decided stays with its
// origin, and with a profile across runs.
TEST(HostProfileTest, APermissionDecidedStaysWithItsOriginInTheProfile) {
  // One server for both runs: a new one could get another port, which is another origin, and the
  // stored decision would not apply to it.
  HttpTestServer server(served);
  TempDir profile;
  // The title joins two readings of the decision, the Permissions API's state and
  // Notification.permission, so "granted granted" needs both to agree.
  const std::string ask =
      "Notification.requestPermission().then(r => navigator.permissions.query("
      "{name: 'notifications'})).then(s => document.title = s.state + ' ' + "
      "Notification.permission)";
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first run" : "second run");
    ExtractionDir dir;
    // Each run has a fresh folder, and only the profile is shared. The setting is written before
    // the host starts.
    writeFile(dir.file("settings"), "profile=" + profile.file("p") + "\n");
    HostProcess host{{dir.path().string()}};
    Peer peer{host};
    peer.viewRect = "0,0," + std::to_string(kWidth) + "," + std::to_string(kHeight);
    ASSERT_FALSE(peer.command("cefstartmsgloop", "").error);
    const std::string path = dir.file("b.frame");
    createFrameFile(path, uint64_t{kWidth} * kHeight * 4 * 4);
    peer.mapFrames("b", path);
    ASSERT_FALSE(
        peer.command("browsercreate",
                     "b|" + path + "|" + std::to_string(kWidth * kHeight * 16) + "|about:blank")
            .error);
    ASSERT_TRUE(peer.waitForPaint("b", 30s));
    peer.command("browser_subscribe_b", "nav,permission");
    peer.command("browser_load-url_b", server.url("/page-p"));
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onTitle_b" && r.payload == "page-p"; },
        30s));
    peer.command("browser_exec-js_b", ask);
    // The second run answers nothing: if a prompt came, the promise would stay open and the wait
    // for the title below would fail.
    if (first) {
      const auto asked = peer.waitFor(
          [&](const Request& r) { return r.name == "browser_onPermissionRequest_b"; }, 30s);
      ASSERT_TRUE(asked);
      const std::string id = asked->payload.substr(0, asked->payload.find('|'));
      EXPECT_FALSE(peer.command("browser_permission-reply_b", id + ",t").error);
    }
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onTitle_b" && r.payload == "granted granted";
        },
        30s));
    // The peer is new in each run, so this counts the prompts of this run alone.
    EXPECT_EQ(
        std::count_if(peer.requests.begin(), peer.requests.end(),
                      [](const Request& r) { return r.name == "browser_onPermissionRequest_b"; }),
        first ? 1 : 0);
    // The first host must be gone before the next turn opens the same profile, and what it stored
    // must be there by then.
    host.closeInput();
    EXPECT_EQ(host.wait(20s), 0);
  }
}

}  // namespace

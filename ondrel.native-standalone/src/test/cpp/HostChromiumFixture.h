// A host whose pages are Chromium's, and a peer that answers it: for tests
// of real pages through the host over pipes.
#ifndef ONDREL_NATIVE_STANDALONE_TEST_HOSTCHROMIUMFIXTURE_H_
#define ONDREL_NATIVE_STANDALONE_TEST_HOSTCHROMIUMFIXTURE_H_

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostProcess.h"
#include "TestSupport.h"

namespace ondrel::testing {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// A page in the given colour with a button at its top left that turns the
// page blue.
inline std::string pageUrl(const std::string& color) {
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
    EXPECT_EQ(host.wait(20s), expectedExit);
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
    ASSERT_FALSE(
        peer.command("browsercreate",
                     id + "|" + path + "|" + std::to_string(kWidth * kHeight * 16) + "|" + url)
            .error);
  }

  // Waits for a frame of |id| whose pixel (x, y) is |color|.
  // Subscribes |groups| to a browser whose first page may still be
  // loading: loads a page of its own and waits for its load's end, so
  // that what the groups tell from then on is of later loads only.
  void subscribeAfterTheFirstLoad(const std::string& id, const std::string& groups) {
    peer.command("browser_subscribe_" + id, groups + ",load,nav");
    peer.command("browser_load-url_" + id, "data:text/html,<title>settled</title>");
    ASSERT_TRUE(peer.answerUntil(
        [&] {
          bool titled = false;
          for (const Request& r : peer.requests) {
            if (r.name == "browser_onTitle_" + id && r.payload == "settled")
              titled = true;
            else if (titled && r.name == "browser_onLoadingState_" + id && r.payload[0] == 'f')
              return true;
          }
          return false;
        },
        30s));
    peer.passAll();
    peer.command("browser_subscribe_" + id, groups);
  }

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

  // The outcome of |expression| in browser |id|: "t|" and its JSON, or "f|"
  // and its error; empty when none came.
  std::string evaluate(const std::string& id, const std::string& expression) {
    const std::string evalId = "eval" + std::to_string(++evaluations);
    peer.command("browser_eval-js_" + id, evalId + "|" + expression);
    const auto result = peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onEvalResult_" + id && r.payload.rfind(evalId + "|", 0) == 0;
        },
        30s);
    return result ? result->payload.substr(evalId.size() + 1) : std::string();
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
  int expectedExit = 0;  // As HostProcess::wait tells it.
  int evaluations = 0;
};

// The event lines so far, as "name payload", of names starting with |prefix|.
inline std::vector<std::string> eventsOf(const Peer& peer, const std::string& prefix) {
  std::vector<std::string> seen;
  for (const auto& request : peer.requests) {
    if (request.isEvent() && request.name.rfind(prefix, 0) == 0)
      seen.push_back(request.name + " " + request.payload);
  }
  return seen;
}

inline const uint32_t kRed = bgra(0, 0, 0xFF, 0xFF);
inline const uint32_t kBlue = bgra(0xFF, 0, 0, 0xFF);
inline const uint32_t kGreen = bgra(0, 0x80, 0, 0xFF);

// Types |text| with key events as a keyboard does: down, the character, up.
inline void typeKeys(Peer& peer, const std::string& id, const std::string& text) {
  for (char c : text) {
    const int code = std::toupper(static_cast<unsigned char>(c));
    peer.command("browser_evt-key_" + id, "down,0," + std::to_string(code) + ",0");
    peer.command("browser_evt-key_" + id,
                 "char,0," + std::to_string(code) + "," + std::to_string(static_cast<int>(c)));
    peer.command("browser_evt-key_" + id, "up,0," + std::to_string(code) + ",0");
  }
}

inline void press(Peer& peer, const std::string& id, int code, int character = 0) {
  peer.command("browser_evt-key_" + id, "down,0," + std::to_string(code) + ",0");
  if (character)
    peer.command("browser_evt-key_" + id,
                 "char,0," + std::to_string(code) + "," + std::to_string(character));
  peer.command("browser_evt-key_" + id, "up,0," + std::to_string(code) + ",0");
}

}  // namespace ondrel::testing

#endif  // ONDREL_NATIVE_STANDALONE_TEST_HOSTCHROMIUMFIXTURE_H_

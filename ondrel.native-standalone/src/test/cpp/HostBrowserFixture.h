// A host with its message loop running and a peer that answers it, for
// tests of browsers: creating them with frame files of their own, waiting for
// their paints, and reading what the stand-in saw.
#ifndef ONDREL_NATIVE_STANDALONE_TEST_HOSTBROWSERFIXTURE_H_
#define ONDREL_NATIVE_STANDALONE_TEST_HOSTBROWSERFIXTURE_H_

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "TestSupport.h"

namespace ondrel::testing {

constexpr uint64_t kViewBytes = 800 * 600 * 4;

inline bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

class HostBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(peer.command("cefstartmsgloop", "").payload, ""); }
  void TearDown() override {
    host.closeInput();
    EXPECT_EQ(host.wait(), 0);
  }

  // Creates browser |id| on |url| with a frame buffer file of |size| bytes.
  Response create(const std::string& id, const std::string& url, uint64_t size = kViewBytes) {
    // A new file each time: a closed browser may still write to the old one,
    // which must therefore keep its length.
    const std::string path = dir.file(id + "-" + std::to_string(files++) + ".frame");
    frameFile[id] = path;
    createFrameFile(path, size);
    peer.mapFrames(id, path);
    return peer.command("browsercreate", id + "|" + path + "|" + std::to_string(size) + "|" + url);
  }

  Request paint(const std::string& id) {
    auto request = peer.waitForPaint(id);
    if (!request)
      throw std::runtime_error("no paint for " + id);
    return *request;
  }

  // What the stand-in saw for CEF browser |cefId|, from its probe lines.
  std::vector<std::string> calls(int cefId) {
    const std::string prefix = "probe: browser " + std::to_string(cefId) + ": ";
    std::vector<std::string> result;
    for (const auto& line : linesWith(dir.debugLog(), prefix))
      result.push_back(line.substr(line.find(prefix) + prefix.size()));
    return result;
  }
  std::vector<std::string> callsLike(int cefId, const std::string& start) {
    std::vector<std::string> result;
    for (const auto& call : calls(cefId))
      if (startsWith(call, start))
        result.push_back(call);
    return result;
  }
  // The UI thread records after the peer has answered: wait for the lines.
  std::vector<std::string> waitForCalls(int cefId, const std::string& start, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto found = callsLike(cefId, start);
    while (found.size() < count && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
      found = callsLike(cefId, start);
    }
    return found;
  }
  // Commands answered in order: once this one is, the earlier ones reached CEF.
  void sync() { peer.command("browser_ready_sync", ""); }

  ExtractionDir dir;
  HostProcess host{{dir.path().string()}};
  Peer peer{host};
  int paintsFailed = 0;
  int files = 0;
  std::map<std::string, std::string> frameFile;  // The latest file of each id.
};

}  // namespace ondrel::testing

#endif  // ONDREL_NATIVE_STANDALONE_TEST_HOSTBROWSERFIXTURE_H_

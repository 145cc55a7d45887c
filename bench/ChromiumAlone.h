// Chromium driven straight over its DevTools pipe, nothing of ondrel in
// between: what this machine gives any client of Chromium's screencast.
#ifndef ONDREL_BENCH_CHROMIUM_ALONE_H_
#define ONDREL_BENCH_CHROMIUM_ALONE_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TestSupport.h"

namespace ondrel::bench {

class ChromiumAlone {
 public:
  // Starts Chromium with one page of |width| x |height| pixels, screencast
  // on. Throws when Chromium cannot be started or does not answer.
  ChromiumAlone(int width, int height);
  ChromiumAlone(const ChromiumAlone&) = delete;
  ChromiumAlone& operator=(const ChromiumAlone&) = delete;
  ~ChromiumAlone();

  void navigate(const std::string& url);
  void click(int x, int y);
  // Presses and releases a key: its Windows code and its DOM key and code.
  void key(int windowsKeyCode, const std::string& key, const std::string& code);
  // Waits for the next screencast frame, decodes it into |frame()| and
  // acknowledges it. False when none came in time.
  bool nextFrame(std::chrono::milliseconds timeout);
  // The pixel at the middle of the last frame, as 0xBBGGRRAA.
  uint32_t middlePixel() const;

 private:
  void openPage();
  void stop();
  int send(const std::string& method, nlohmann::json params);
  // Reads until the answer to request |id| arrives; screencast frames that
  // come meanwhile are acknowledged and dropped.
  nlohmann::json await(int id);
  // The next message from Chromium, or null when none came in time.
  std::optional<nlohmann::json> readMessage(std::chrono::milliseconds timeout);

  ondrel::testing::TempDir profile_;
  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string buffer_;
  std::string session_;
  int nextId_ = 1;
  int width_, height_;
  std::vector<uint32_t> frame_;
};

}  // namespace ondrel::bench

#endif  // ONDREL_BENCH_CHROMIUM_ALONE_H_

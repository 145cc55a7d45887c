// The process-wide lifecycle of CEF: start it from an extraction directory,
// run, pump or quit its message loop, shut it down.
//
// initialize, runMessageLoop, doMessageLoopWork and shutdown must be called
// on one and the same thread, which becomes CEF's UI thread; quitMessageLoop
// may be called from any thread. Where CEF has not started (or has shut
// down), they reach no CEF function: CEF takes every one of them then as a
// programming error (context.cc: "context not valid", fatal in a debug CEF).
#ifndef ONDREL_NATIVE_SHARED_CEFUTIL_H_
#define ONDREL_NATIVE_SHARED_CEFUTIL_H_

#include <string>
#include <utility>
#include <vector>

namespace ondrel {

struct RuntimeSettings;

class CefUtil {
 public:
  CefUtil() = delete;

  // |extractionDir| holds helper.sh, resources/ and resources/locales/; CEF
  // writes debug.log there. True when CEF started.
  static bool initialize(const std::string& extractionDir);
  // The same, with what the program asked for on top of the defaults, and
  // servers' requests for credentials going to GetAuthCredentials.
  static bool initialize(const std::string& extractionDir, const RuntimeSettings& asked);
  // Blocks until quitMessageLoop.
  static void runMessageLoop();
  static void quitMessageLoop();
  // One pass of pending work; never blocks.
  static void doMessageLoopWork();
  // After the message loop has ended.
  static void shutdown();
  // From initialize's success until shutdown begins. Any thread.
  static bool isRunning();

 private:
  static bool start(const std::string& extractionDir,
                    const RuntimeSettings& asked,
                    std::vector<std::pair<std::string, std::string>> switches);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_CEFUTIL_H_

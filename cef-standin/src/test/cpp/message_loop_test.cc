// The stand-in's threads and message loop, as CEF embedders rely on them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "include/base/cef_callback.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_closure_task.h"

namespace {

using ondrel::testing::TempDir;

// Posts tasks to CEF's threads before, during and after its lifetime, and checks which are
// accepted, in what order they run and on which thread. The thread that calls CefInitialize
// becomes the UI thread, so its tasks run when the test itself runs the loop or pumps it.
// CefInitialize works once per process, so these tests cannot share one.
bool initialize(const TempDir& dir) {
  CefSettings settings;
  settings.windowless_rendering_enabled = true;
  CefString(&settings.log_file) = dir.file("debug.log");
  // A folder of its own: tests run side by side.
  CefString(&settings.root_cache_path) = dir.path().string();
  return CefInitialize(CefMainArgs(), settings, nullptr, nullptr);
}

TEST(MessageLoop, PostingNeedsARunningThread) {
  EXPECT_FALSE(CefPostTask(TID_UI, base::BindOnce([] {})));
  TempDir dir;
  ASSERT_TRUE(initialize(dir));
  EXPECT_TRUE(CefPostTask(TID_UI, base::BindOnce([] {})));
  EXPECT_TRUE(CefPostTask(TID_IO, base::BindOnce([] {})));
  // The renderer thread lives in the render process, so this post is refused even while CEF runs.
  EXPECT_FALSE(CefPostTask(TID_RENDERER, base::BindOnce([] {})));
  CefShutdown();
  EXPECT_FALSE(CefPostTask(TID_UI, base::BindOnce([] {})));
  EXPECT_FALSE(CefPostTask(TID_FILE_BACKGROUND, base::BindOnce([] {})));
}

TEST(MessageLoop, RunsTasksFromOtherThreadsInOrderUntilQuitOnTheUiThread) {
  TempDir dir;
  ASSERT_TRUE(initialize(dir));
  std::vector<int> order;  // Only the UI thread writes it.
  std::thread poster([&order] {
    for (int i = 0; i < 100; ++i)
      CefPostTask(TID_UI, base::BindOnce([&order, i] { order.push_back(i); }));
    // Off the UI thread a quit is refused; it has to be posted.
    CefQuitMessageLoop();
    // Queued behind the hundred pushes, so the loop ends after all of them have run.
    CefPostTask(TID_UI, base::BindOnce(&CefQuitMessageLoop));
  });
  CefRunMessageLoop();
  poster.join();

  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(order[i], i);
  // One line: the direct call was refused and logged, the posted one was not.
  EXPECT_EQ(ondrel::testing::linesWith(ondrel::testing::readFile(dir.file("debug.log")),
                                       "CefQuitMessageLoop must be called on the UI thread")
                .size(),
            1u);
  CefShutdown();
}

TEST(MessageLoop, WorkPassRunsOnlyWhatIsDueAndNeverBlocks) {
  TempDir dir;
  ASSERT_TRUE(initialize(dir));
  int repeats = 0;
  // Each run posts the next one, so a pass that worked until the queue was empty would never
  // return.
  std::function<void()> repost = [&] {
    ++repeats;
    CefPostTask(TID_UI, base::BindOnce(repost));
  };
  CefPostTask(TID_UI, base::BindOnce(repost));
  bool delayed = false;
  CefPostDelayedTask(TID_UI, base::BindOnce([&delayed] { delayed = true; }), 200);

  CefDoMessageLoopWork();
  EXPECT_EQ(repeats, 1);
  CefDoMessageLoopWork();
  EXPECT_EQ(repeats, 2);
  EXPECT_FALSE(delayed);
  // The delayed task comes due after 200 ms, although the reposting task keeps the queue busy
  // meanwhile.
  EXPECT_TRUE(ondrel::testing::pumpUntil([&] { return delayed; }));
  CefShutdown();
}

TEST(MessageLoop, QuitWithoutARunningLoopIsDropped) {
  TempDir dir;
  ASSERT_TRUE(initialize(dir));
  CefQuitMessageLoop();  // No loop runs: the next one must not end at once.
  bool ran = false;
  CefPostTask(TID_UI, base::BindOnce([&ran] {
                ran = true;
                CefQuitMessageLoop();
              }));
  CefRunMessageLoop();
  EXPECT_TRUE(ran);
  CefShutdown();
}

TEST(MessageLoop, IoTasksRunOnTheWorkerThread) {
  TempDir dir;
  ASSERT_TRUE(initialize(dir));
  // The flags start opposite to what is expected, so a task that sets nothing fails the test. The
  // task sets done last, so both answers are in place once the pump sees it.
  std::atomic<bool> onIo{false};
  std::atomic<bool> onUi{true};
  std::atomic<bool> done{false};
  CefPostTask(TID_IO, base::BindOnce([&] {
                onIo = CefCurrentlyOn(TID_IO);
                onUi = CefCurrentlyOn(TID_UI);
                done = true;
              }));
  EXPECT_TRUE(ondrel::testing::pumpUntil([&] { return done.load(); }));
  EXPECT_TRUE(onIo);
  EXPECT_FALSE(onUi);
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
  CefShutdown();
  EXPECT_FALSE(CefCurrentlyOn(TID_UI));
}

}  // namespace

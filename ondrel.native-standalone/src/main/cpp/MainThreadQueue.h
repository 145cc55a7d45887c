// The host's main-thread task queue. CEF's UI thread is the main thread, so
// every call CEF wants there (running or pumping its message loop) is queued
// by a command handler on the reader thread and run here, one task at a time,
// in arrival order, never while the queue's mutex is held.
#ifndef ONDREL_NATIVE_STANDALONE_MAINTHREADQUEUE_H_
#define ONDREL_NATIVE_STANDALONE_MAINTHREADQUEUE_H_

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace ondrel {

class MainThreadQueue {
 public:
  using Task = std::function<void()>;

  MainThreadQueue() = default;
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Any thread.
  void post(Task task);
  // Main thread, once CEF's initialisation has returned.
  void runtimeStarted();
  // Reader thread: "cefquitmsgloop". Hands the quit to CEF's UI thread.
  void quitMessageLoop();
  // Reader thread, when its read loop has ended. Also quits CEF's message
  // loop if a task is running it and no quit is on its way to it yet: no
  // further "cefquitmsgloop" can arrive.
  void requestExit();

  // Main thread: runs tasks until requestExit; sleeps while there are none.
  // Tasks still queued then are dropped.
  void runUntilExit();
  // Main thread, as tasks: CEF's message loop (unless exit was requested)
  // and one pass of its work.
  void runMessageLoop();
  void doMessageLoopWork();

 private:
  std::mutex mutex;
  std::condition_variable wake;
  // Guarded by |mutex|. Quits are posted to CEF under it too: the main
  // thread clears |messageLoopRunning| under it before it shuts CEF down,
  // so no quit can reach CEF during or after CefShutdown.
  std::deque<Task> tasks;
  bool messageLoopRunning = false;
  // A quit has been posted that no loop or pass of work has taken yet: a
  // second one would outlive the loop it was meant for. A quit asked for
  // before CEF has started is lost (CEF refuses the post), so it counts
  // only once |started| is set.
  bool quitPosted = false;
  bool started = false;
  std::atomic<bool> exitRequested{false};  // Stored under |mutex|.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_MAINTHREADQUEUE_H_

#include "MainThreadQueue.h"

#include "CefUtil.h"

namespace ondrel {

void MainThreadQueue::post(Task task) {
  std::lock_guard<std::mutex> lock(mutex);
  tasks.push_back(std::move(task));
  wake.notify_one();
}

void MainThreadQueue::runtimeStarted() {
  std::lock_guard<std::mutex> lock(mutex);
  started = true;
}

void MainThreadQueue::quitMessageLoop() {
  std::lock_guard<std::mutex> lock(mutex);
  CefUtil::quitMessageLoop();
  if (started)
    quitPosted = true;
}

void MainThreadQueue::requestExit() {
  std::lock_guard<std::mutex> lock(mutex);
  exitRequested.store(true);
  wake.notify_one();
  // The quit is a task for CEF's UI thread: it ends the loop even when the
  // loop is only about to start.
  if (messageLoopRunning && !quitPosted) {
    CefUtil::quitMessageLoop();
    quitPosted = true;
  }
}

void MainThreadQueue::runUntilExit() {
  while (!exitRequested.load()) {
    std::unique_lock<std::mutex> lock(mutex);
    wake.wait(lock, [this] { return exitRequested.load() || !tasks.empty(); });
    if (exitRequested.load())
      break;
    Task task = std::move(tasks.front());
    tasks.pop_front();
    lock.unlock();
    task();
  }
}

void MainThreadQueue::runMessageLoop() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (exitRequested.load())
      return;
    messageLoopRunning = true;
  }
  CefUtil::runMessageLoop();
  std::lock_guard<std::mutex> lock(mutex);
  messageLoopRunning = false;
  quitPosted = false;  // The loop took it.
}

void MainThreadQueue::doMessageLoopWork() {
  CefUtil::doMessageLoopWork();
  std::lock_guard<std::mutex> lock(mutex);
  // The pass ran or dropped a quit that was waiting.
  quitPosted = false;
}

}  // namespace ondrel

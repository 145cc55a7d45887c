// A thread's queue of tasks, immediate and delayed. The owning thread drains
// it with Run() (sleeps when idle) or RunReady() (never blocks); any thread
// posts. No lock is held while a task runs or is released.
#ifndef CEF_STANDIN_SRC_TASK_QUEUE_H_
#define CEF_STANDIN_SRC_TASK_QUEUE_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <queue>
#include <vector>

#include "include/cef_task.h"

namespace standin {

class TaskQueue {
 public:
  using Clock = std::chrono::steady_clock;

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Posting works between Open() and Close().
  void Open();
  // Refuses further tasks and drops the queued ones; returns the ready ones
  // it dropped (not the delayed ones: they were not due).
  std::vector<CefRefPtr<CefTask>> Close();

  bool Post(CefRefPtr<CefTask> task, Clock::duration delay = {});

  // Runs tasks until Quit(); sleeps while none is due.
  void Run();
  // Makes a running Run() return; false (and nothing done) when none runs.
  bool Quit();
  // Runs the tasks that are due now; never waits.
  void RunReady();

 private:
  struct Delayed {
    Clock::time_point due;
    uint64_t sequence;
    CefRefPtr<CefTask> task;
    bool operator>(const Delayed& other) const {
      return due != other.due ? due > other.due : sequence > other.sequence;
    }
  };

  // Moves due delayed tasks to |ready_|. Needs |mutex_|.
  void PromoteDue(Clock::time_point now);
  static void Execute(CefRefPtr<CefTask>& task);

  std::mutex mutex_;
  std::condition_variable wake_;
  // Everything below is guarded by |mutex_|.
  bool open_ = false;
  bool running_ = false;
  bool quit_ = false;
  uint64_t next_sequence_ = 0;
  std::deque<CefRefPtr<CefTask>> ready_;
  std::priority_queue<Delayed, std::vector<Delayed>, std::greater<>> delayed_;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_TASK_QUEUE_H_

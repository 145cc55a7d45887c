#include "task_queue.h"

#include <exception>

#include "log.h"

namespace standin {

void TaskQueue::Open() {
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = true;
}

std::vector<CefRefPtr<CefTask>> TaskQueue::Close() {
  std::deque<CefRefPtr<CefTask>> dropped;
  std::vector<Delayed> dropped_delayed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    dropped.swap(ready_);
    while (!delayed_.empty()) {
      dropped_delayed.push_back(delayed_.top());
      delayed_.pop();
    }
  }
  // Released outside the lock: a task's destructor may post again.
  return {dropped.begin(), dropped.end()};
}

bool TaskQueue::Post(CefRefPtr<CefTask> task, Clock::duration delay) {
  if (!task)
    return false;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_)
    return false;
  if (delay <= Clock::duration::zero())
    ready_.push_back(std::move(task));
  else
    delayed_.push({Clock::now() + delay, next_sequence_++, std::move(task)});
  wake_.notify_one();
  return true;
}

void TaskQueue::PromoteDue(Clock::time_point now) {
  while (!delayed_.empty() && delayed_.top().due <= now) {
    ready_.push_back(delayed_.top().task);
    delayed_.pop();
  }
}

void TaskQueue::Execute(CefRefPtr<CefTask>& task) {
  try {
    task->Execute();
  } catch (const std::exception& e) {
    SLOG_ERROR << "task failed: " << e.what();
  } catch (...) {
    SLOG_ERROR << "task failed";
  }
  task = nullptr;
}

void TaskQueue::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  running_ = true;
  for (;;) {
    if (quit_)
      break;
    PromoteDue(Clock::now());
    if (ready_.empty()) {
      if (delayed_.empty())
        wake_.wait(lock);
      else
        // A copy: a task posted while this waits may move the queue's storage.
        wake_.wait_until(lock, Clock::time_point(delayed_.top().due));
      continue;
    }
    CefRefPtr<CefTask> task = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    Execute(task);
    lock.lock();
  }
  quit_ = false;
  running_ = false;
}

bool TaskQueue::Quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!running_)
    return false;
  quit_ = true;
  wake_.notify_one();
  return true;
}

void TaskQueue::RunReady() {
  size_t count;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    PromoteDue(Clock::now());
    count = ready_.size();
  }
  // Only what was due at the start: tasks posted meanwhile wait for the next
  // pass, so a task that reposts itself cannot keep this call from returning.
  for (; count > 0; --count) {
    CefRefPtr<CefTask> task;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ready_.empty())
        return;
      task = std::move(ready_.front());
      ready_.pop_front();
    }
    Execute(task);
  }
}

}  // namespace standin

/*
 * Wraps a one-shot closure in a reference-counted CefTask, so that code holding a closure can use
 * CEF's task-posting functions. The posting overloads here make the task first and hand it to the
 * CefTask overloads of the same name, whose result they return.
 */
#include "include/wrapper/cef_closure_task.h"

#include "include/base/cef_callback.h"

namespace {

class CefOnceClosureTask : public CefTask {
 public:
  explicit CefOnceClosureTask(base::OnceClosure closure)
      : closure_(std::move(closure)) {}
  CefOnceClosureTask(const CefOnceClosureTask&) = delete;
  CefOnceClosureTask& operator=(const CefOnceClosureTask&) = delete;

  // CefTask methods:
  void Execute() override {
    // Running consumes the closure, so a second Execute finds it null and does nothing.
    if (closure_)
      std::move(closure_).Run();
  }

 private:
  base::OnceClosure closure_;

  IMPLEMENT_REFCOUNTING(CefOnceClosureTask);
};

}  // namespace

CefRefPtr<CefTask> CefCreateClosureTask(base::OnceClosure closure) {
  return new CefOnceClosureTask(std::move(closure));
}

bool CefPostTask(CefThreadId threadId, base::OnceClosure closure) {
  return CefPostTask(threadId, CefCreateClosureTask(std::move(closure)));
}

bool CefPostDelayedTask(CefThreadId threadId, base::OnceClosure closure,
                        int64_t delay_ms) {
  return CefPostDelayedTask(threadId, CefCreateClosureTask(std::move(closure)),
                            delay_ms);
}

// Tasks made from closures.
#ifndef CEF_INCLUDE_WRAPPER_CEF_CLOSURE_TASK_H_
#define CEF_INCLUDE_WRAPPER_CEF_CLOSURE_TASK_H_

#include <cstdint>

#include "include/base/cef_callback_forward.h"
#include "include/cef_task.h"

// The task takes the closure over, so the caller's copy is spent once this is called.
CefRefPtr<CefTask> CefCreateClosureTask(base::OnceClosure closure);
// Wraps the closure first, so it is consumed even when posting fails.
bool CefPostTask(CefThreadId threadId, base::OnceClosure closure);
bool CefPostDelayedTask(CefThreadId threadId, base::OnceClosure closure,
                        int64_t delay_ms);

#endif  // CEF_INCLUDE_WRAPPER_CEF_CLOSURE_TASK_H_

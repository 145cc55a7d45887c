#include "GuardedCopy.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <cstring>
#include <mutex>

namespace ondrel {
namespace {

// The copy in progress on this thread, read by the signal handler. Plain
// pointers, so reading them in the handler needs no initialisation.
thread_local sigjmp_buf* guardJump = nullptr;
thread_local const char* targetBegin = nullptr;
thread_local const char* targetEnd = nullptr;
thread_local const char* sourceBegin = nullptr;
thread_local const char* sourceEnd = nullptr;

struct sigaction previousAction;

void onBusError(int signal, siginfo_t* info, void* context) {
  const char* address = static_cast<const char*>(info->si_addr);
  const bool inCopy = (address >= targetBegin && address < targetEnd) ||
                      (address >= sourceBegin && address < sourceEnd);
  if (guardJump && inCopy) {
    // The jump does not restore the signal mask (that would cost a system
    // call for every frame): a handler run without SA_NODEFER, as under a
    // sanitizer's own, leaves SIGBUS blocked, and the next fault would kill.
    sigset_t bus;
    sigemptyset(&bus);
    sigaddset(&bus, SIGBUS);
    pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
    siglongjmp(*guardJump, 1);
  }
  // Not ours: whatever was there before decides, as if we were not here.
  if (previousAction.sa_flags & SA_SIGINFO) {
    previousAction.sa_sigaction(signal, info, context);
    return;
  }
  if (previousAction.sa_handler == SIG_IGN)
    return;
  if (previousAction.sa_handler != SIG_DFL) {
    previousAction.sa_handler(signal);
    return;
  }
  // Returning retries the faulting access, which now ends the process.
  ::signal(SIGBUS, SIG_DFL);
}

void installHandler() {
  struct sigaction action {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, &previousAction);
}

// Kept apart from the caller's objects: siglongjmp skips no destructor here.
bool copyOrFault(sigjmp_buf& jump, void* target, const void* source, size_t length) {
  // The handler unblocks SIGBUS itself: the mask need not be saved here.
  if (sigsetjmp(jump, 0) != 0)
    return false;
  std::memcpy(target, source, length);
  return true;
}

}  // namespace

bool guardedCopy(void* target, const void* source, size_t length) {
  static std::once_flag installed;
  std::call_once(installed, installHandler);
  sigjmp_buf jump;
  targetBegin = static_cast<const char*>(target);
  targetEnd = targetBegin + length;
  sourceBegin = static_cast<const char*>(source);
  sourceEnd = sourceBegin + length;
  guardJump = &jump;
  const bool copied = copyOrFault(jump, target, source, length);
  guardJump = nullptr;
  return copied;
}

}  // namespace ondrel

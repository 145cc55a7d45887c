// Runs a command as the reaper of every process it starts, and fails when
// one of them outlives it: a test run must leave nothing running (a
// Chromium whose parent was killed, say). What is still there once the
// command has ended and a grace period has passed is named on stderr and
// killed.
//
//   ondrel_left_behind [--grace SECONDS] COMMAND [ARGUMENT...]
//
// Exits with the command's status, or 1 when it succeeded but left a
// process behind. Orphans of the command's processes come to this one
// (PR_SET_CHILD_SUBREAPER), so only what this run started counts, however
// many other programs run on the machine.
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProcessTree.h"

extern char** environ;

namespace {

using ondrel::testing::awaitEnd;
using ondrel::testing::commandLineOf;
using ondrel::testing::descendantsOf;

volatile sig_atomic_t commandPid = 0;

// Passes a signal meant for the run on to the command, which ends it.
void forward(int signal) {
  if (commandPid > 0)
    ::kill(commandPid, signal);
}

// Reaps the children that have ended, orphans included.
void reapEnded() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

int usage() {
  std::fprintf(stderr, "usage: ondrel_left_behind [--grace SECONDS] COMMAND [ARGUMENT...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  long graceSeconds = 10;
  if (argc > 2 && std::strcmp(argv[1], "--grace") == 0) {
    char* end = nullptr;
    graceSeconds = std::strtol(argv[2], &end, 10);
    if (*end != '\0' || graceSeconds < 0)
      return usage();
    first = 3;
  }
  if (first >= argc)
    return usage();
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::perror("ondrel_left_behind: PR_SET_CHILD_SUBREAPER");
    return 2;
  }
  struct sigaction action {};
  action.sa_handler = forward;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    ::sigaction(signal, &action, nullptr);

  pid_t pid = -1;
  if (const int error =
          ::posix_spawnp(&pid, argv[first], nullptr, nullptr, argv + first, environ)) {
    std::fprintf(stderr, "ondrel_left_behind: cannot run %s: %s\n", argv[first],
                 std::strerror(error));
    return 127;
  }
  commandPid = pid;
  // Orphans that end meanwhile are reaped as they go, or they would stay
  // zombies for as long as the run lasts.
  int status = 0;
  for (;;) {
    const pid_t ended = ::waitpid(-1, &status, 0);
    if (ended == pid)
      break;
    if (ended < 0 && errno != EINTR) {
      std::perror("ondrel_left_behind: waitpid");
      return 2;
    }
  }
  commandPid = 0;
  const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

  // A process that is ending (Chromium after its pipe closed) may take a moment.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
  std::vector<pid_t> left;
  for (;;) {
    reapEnded();
    left = descendantsOf(::getpid());
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.empty() || rest.count() <= 0)
      break;
    awaitEnd(left, rest);
  }
  if (left.empty())
    return result;

  std::string command = argv[first];
  for (int i = first + 1; i < argc; ++i)
    command += std::string(" ") + argv[i];
  std::fprintf(stderr, "%zu process(es) outlived %s by %ld s:\n", left.size(), command.c_str(),
               graceSeconds);
  for (const pid_t process : left)
    std::fprintf(stderr, "  left behind: pid %d: %s\n", process, commandLineOf(process).c_str());
  // Whatever they started meanwhile goes with them.
  for (int round = 0; round < 10 && !left.empty(); ++round) {
    for (const pid_t process : left)
      ::kill(process, SIGKILL);
    awaitEnd(left, std::chrono::seconds(5));
    reapEnded();
    left = descendantsOf(::getpid());
  }
  return result == 0 ? 1 : result;
}

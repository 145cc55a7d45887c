/*
 * Spawns a child process and pairs it with a thread that waits for its end. That thread sets
 * exited_ under mutex_, wakes the destructor, collects the child and then runs the caller's
 * callback. Kill and the destructor take the same mutex, so exited_ cannot change between their
 * check and their signal to the child.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "log.h"

extern char** environ;

namespace standin {

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv,
                                                  Options options) {
  // These pointers borrow from argv, which must hold at least one element because argv[0] is the
  // program path.
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!options.output_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.output_file.c_str(),
                                     O_WRONLY | O_APPEND | O_CREAT, 0644);
  }
  // dup2 clears close-on-exec on the copies, so only these are inherited.
  for (const auto& [ours, theirs] : options.inherited)
    posix_spawn_file_actions_adddup2(&actions, ours, theirs);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (options.own_group) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Zero makes the child's own pid its group id, which is why the destructor can signal the
    // group as -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
  }

  pid_t pid = -1;
  // Returns the error number instead of setting errno, and does not search PATH.
  int error = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    SLOG_ERROR << "child process " << argv[0] << " failed to start: " << std::strerror(error);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, argv[0], std::move(options)));
}

// reaper_ is declared last, so the mutex, condition variable and options exist before the thread
// uses them.
ChildProcess::ChildProcess(pid_t pid, std::string path, Options options)
    : pid_(pid),
      path_(std::move(path)),
      options_(std::move(options)),
      reaper_([this] { Reap(); }) {}

ChildProcess::~ChildProcess() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ended_.wait_for(lock, kExitGrace, [this] { return exited_; })) {
      SLOG_WARNING << "child process " << path_ << " (pid " << pid_ << ") did not end, killing it";
      ::kill(pid_, SIGKILL);
    }
    // The child may have left helpers of its own behind.
    if (options_.own_group)
      ::kill(-pid_, SIGKILL);
  }
  // Returns only after on_exit has finished, so that callback must not destroy this object.
  reaper_.join();
  if (options_.own_group)
    WaitForTheGroupToEnd();
}

void ChildProcess::WaitForTheGroupToEnd() const {
  // A killed helper dies, and is reaped by whoever adopted it, a moment
  // after the signal: until then it may still write into what its owner
  // removes next (Chromium's profile). No event tells a group's end.
  const auto deadline = std::chrono::steady_clock::now() + kGroupEndGrace;
  // Signal 0 delivers nothing and only tests whether the group still has members.
  while (::kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void ChildProcess::Kill() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!exited_)
    ::kill(pid_, SIGKILL);
}

void ChildProcess::Reap() {
  siginfo_t info{};
  // WNOWAIT leaves the child uncollected, keeping its pid reserved until exited_ is set.
  while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    exited_ = true;
  }
  ended_.notify_all();

  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    SLOG_ERROR << "child process " << path_ << " (pid " << pid_ << ") failed with exit code "
               << WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    SLOG_ERROR << "child process " << path_ << " (pid " << pid_ << ") failed: killed by signal "
               << WTERMSIG(status);
  }
  // Gets the raw wait status, so on Linux exit code 3 arrives as 768. mutex_ is not held here.
  if (options_.on_exit)
    options_.on_exit(status);
}

}  // namespace standin

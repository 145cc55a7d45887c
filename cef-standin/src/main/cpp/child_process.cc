#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log.h"

extern char** environ;

namespace standin {

std::unique_ptr<ChildProcess> ChildProcess::Start(
    const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null",
                                   O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);

  pid_t pid = -1;
  int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SLOG_ERROR << "child process " << argv[0]
               << " failed to start: " << std::strerror(error);
    return nullptr;
  }
  return std::unique_ptr<ChildProcess>(new ChildProcess(pid, argv[0]));
}

ChildProcess::ChildProcess(pid_t pid, std::string path)
    : pid_(pid), path_(std::move(path)), reaper_([this] { Reap(); }) {}

ChildProcess::~ChildProcess() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!ended_.wait_for(lock, kExitGrace, [this] { return exited_; })) {
      SLOG_WARNING << "child process " << path_ << " (pid " << pid_
                   << ") did not end, killing it";
      ::kill(pid_, SIGKILL);
    }
  }
  reaper_.join();
}

void ChildProcess::Reap() {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 &&
         errno == EINTR) {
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
    SLOG_ERROR << "child process " << path_ << " (pid " << pid_
               << ") failed with exit code " << WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    SLOG_ERROR << "child process " << path_ << " (pid " << pid_
               << ") failed: killed by signal " << WTERMSIG(status);
  }
}

}  // namespace standin

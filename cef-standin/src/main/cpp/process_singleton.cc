/*
 * Takes and releases a profile folder's lock, a symbolic link whose target text names its holder.
 * NotifyOtherProcessOrCreate tries to make the link and, if one exists, reads the holder from it
 * to choose between giving way and removing it for one more try. The destructor removes the link
 * only if it was taken here and still carries this process's text.
 */
#include "process_singleton.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "log.h"

namespace standin {
namespace {

std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};
  // One byte less than the zeroed buffer, so the name stays terminated even if cut short.
  if (::gethostname(name, sizeof(name) - 1) != 0)
    return {};
  return name;
}

std::string ReadLink(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t size = ::readlink(path.c_str(), target, sizeof(target) - 1);
  // readlink adds no terminator, so the length it returns bounds the string.
  return size < 0 ? std::string() : std::string(target, static_cast<size_t>(size));
}

std::string ExecutableName(const std::string& proc_link) {
  return std::filesystem::path(ReadLink(proc_link)).filename().string();
}

// Chrome's IsChromeProcess: a live process whose program has our name.
bool IsSameProgram(pid_t pid) {
  const std::string other = ExecutableName("/proc/" + std::to_string(pid) + "/exe");
  return !other.empty() && other == ExecutableName("/proc/self/exe");
}

bool IsAlive(pid_t pid) {
  // Signal 0 only tests for existence, and EPERM means the process exists under another user. Zero
  // and negative numbers would address process groups.
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

ProcessSingleton::ProcessSingleton(std::string user_data_dir)
    : lock_path_((std::filesystem::path(user_data_dir) / "SingletonLock").string()),
      lock_content_(HostName() + "-" + std::to_string(::getpid())) {}

ProcessSingleton::~ProcessSingleton() {
  if (held_ && ReadLink(lock_path_) == lock_content_)
    ::unlink(lock_path_.c_str());
}

ProcessSingleton::Result ProcessSingleton::NotifyOtherProcessOrCreate() {
  // A stale lock is removed once and the link tried again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Creating the link is both test and claim: it fails with EEXIST if another process was first,
    // leaving no gap between the two.
    if (::symlink(lock_content_.c_str(), lock_path_.c_str()) == 0) {
      held_ = true;
      return Result::kProcessNone;
    }
    if (errno != EEXIST) {
      SLOG_ERROR << "Failed to create " << lock_path_ << ": " << std::strerror(errno);
      SLOG_ERROR << "Failed to create a ProcessSingleton for your profile directory. This "
                    "means that running multiple instances would start multiple browser "
                    "processes rather than opening a new window in the existing process. "
                    "Aborting now to avoid profile corruption.";
      return Result::kLockError;
    }
    const std::string holder = ReadLink(lock_path_);
    // Host names may contain dashes, so the last one splits: "build-box-4711" gives "build-box"
    // and 4711.
    const size_t dash = holder.rfind('-');
    const std::string host = dash == std::string::npos ? std::string() : holder.substr(0, dash);
    const pid_t pid =
        dash == std::string::npos ? 0 : static_cast<pid_t>(std::atol(holder.c_str() + dash + 1));
    // A process on another host cannot be probed from here, so its lock is never removed.
    if (!host.empty() && host != HostName()) {
      SLOG_ERROR << "The profile appears to be in use by another Chromium process (" << pid
                 << ") on another computer (" << host
                 << "). Chromium has locked the profile so that it doesn't get corrupted. If "
                    "you are sure no other processes are using this profile, you can unlock the "
                    "profile and relaunch Chromium.";
      return Result::kProfileInUse;
    }
    // Our own number in the link is a leftover, though the two probes would both find us alive.
    if (!host.empty() && pid != ::getpid() && IsAlive(pid) && IsSameProgram(pid))
      return Result::kProcessNotified;
    // Orphaned: an invalid lock, or its process ended or is another program.
    ::unlink(lock_path_.c_str());
  }
  SLOG_ERROR << "Failed to create a ProcessSingleton for your profile directory.";
  return Result::kLockError;
}

}  // namespace standin

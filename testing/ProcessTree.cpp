/*
 * Reads process states from /proc and waits for processes to end. One scan of /proc yields a
 * child-by-parent map, which is then walked from the given process down. Waiting rests on pidfds,
 * which poll() reports as readable once their process ends, and falls back on rereading /proc
 * where a pidfd can't be had.
 */
#include "ProcessTree.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace ondrel::testing {
namespace {

struct ProcessState {
  char state = '?';
  pid_t parent = 0;
};

// From /proc/PID/stat, whose second field (the name) may hold blanks and
// parentheses: what follows its last ')' is " STATE PPID ...".
bool readState(pid_t pid, ProcessState& out) {
  // For "42 (a) b) S 7 ..." the last ')' is the one before " S 7", so the state is two characters
  // after it and the parent's number starts four after it.
  const std::string stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 4 >= stat.size())
    return false;
  out.state = stat[end + 2];
  out.parent = static_cast<pid_t>(std::atol(stat.c_str() + end + 4));
  return true;
}

// An unreadable stat file counts as ended, since a reaped process has no /proc entry.
bool hasEnded(pid_t pid) {
  ProcessState state;
  return !readState(pid, state) || state.state == 'Z' || state.state == 'X';
}

int openPidfd(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

}  // namespace

// |pid| itself isn't in the result; an unreadable /proc gives an empty one.
std::vector<pid_t> descendantsOf(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const pid_t child = static_cast<pid_t>(std::atol(name.c_str()));
    ProcessState state;
    if (readState(child, state) && state.state != 'Z' && state.state != 'X')
      children.emplace(state.parent, child);
  }
  std::vector<pid_t> found;
  std::vector<pid_t> parents = {pid};
  while (!parents.empty()) {
    const pid_t parent = parents.back();
    parents.pop_back();
    const auto [first, last] = children.equal_range(parent);
    for (auto it = first; it != last; ++it) {
      // A process is listed before it is queued as a parent itself, which keeps parents ahead of
      // their children.
      found.push_back(it->second);
      parents.push_back(it->second);
    }
  }
  return found;
}

bool awaitEnd(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<pollfd> waiting;
  bool polling = false;  // A kernel without pidfds: looked at now and then.
  for (const pid_t pid : pids) {
    const int fd = openPidfd(pid);
    if (fd >= 0)
      waiting.push_back({fd, POLLIN, 0});
    else if (errno != ESRCH)
      polling = true;
  }
  // One failed pidfd puts all the still running |pids| here, including those that have a
  // descriptor; both lists must then empty.
  std::vector<pid_t> unwatched;
  if (polling) {
    for (const pid_t pid : pids) {
      if (!hasEnded(pid))
        unwatched.push_back(pid);
    }
  }
  for (;;) {
    // On the first pass revents is still 0, so nothing is dropped before poll() has run. Each
    // descriptor is closed as it leaves the list; those left at a timeout are closed after the
    // loop.
    std::erase_if(waiting, [](const pollfd& fd) {
      if (!(fd.revents & (POLLIN | POLLHUP | POLLERR)))
        return false;
      ::close(fd.fd);
      return true;
    });
    std::erase_if(unwatched, hasEnded);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if ((waiting.empty() && unwatched.empty()) || left.count() <= 0)
      break;
    // With 1200 ms left, poll() may sleep all of it when pidfds cover everything, but 50 ms at
    // most when /proc must be looked at again.
    const int wait = unwatched.empty() ? static_cast<int>(left.count())
                                       : static_cast<int>(std::min<long>(left.count(), 50));
    if (::poll(waiting.data(), waiting.size(), wait) < 0 && errno != EINTR)
      break;
  }
  const bool ended = waiting.empty() && unwatched.empty();
  for (const pollfd& fd : waiting)
    ::close(fd.fd);
  return ended;
}

// A file of /proc, whole; empty once its process has gone. Read with
// read(2): libstdc++'s file streams throw on the ESRCH a vanishing
// process's file gives, whatever their exception mask.
std::string readProcFile(const std::string& path) {
  std::string content;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return content;
  char buffer[4096];
  for (;;) {
    // Files in /proc don't report their real size, so reading goes on until read() returns 0.
    const ssize_t got = ::read(fd, buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    content.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return content;
}

std::string commandLineOf(pid_t pid) {
  std::string line = readProcFile("/proc/" + std::to_string(pid) + "/cmdline");
  // Arguments each end in a NUL: "ls\0-l\0" loses its last one here, then becomes "ls -l" without
  // a trailing blank.
  while (!line.empty() && line.back() == '\0')
    line.pop_back();
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

}  // namespace ondrel::testing

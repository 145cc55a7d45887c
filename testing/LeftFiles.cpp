// Runs a command with a temporary folder of its own, and fails when the run
// leaves anything behind there, or in /tmp or /dev/shm where one of its
// programs ignores TMPDIR: a test run must leave them as it found them.
//
//   ondrel_left_files COMMAND [ARGUMENT...]
//
// The command runs with TMPDIR set to a fresh folder of this program (the
// tests hand it on to every JVM as java.io.tmpdir); whatever is in it at the
// end is named on stderr and removed. Some programs ignore TMPDIR: a JVM's
// perf data in /tmp/hsperfdata_USER, the Java library's frame folders in
// /dev/shm. Other programs on the machine write /tmp and /dev/shm too, so
// there an entry counts as the run's only when its name holds the pid of a
// process of the run (told by that process's TMPDIR, read while it lives);
// such an entry still there at the end is named and removed likewise.
// /tmp/hsperfdata_USER and /tmp/.X11-unix, which the JVM and the X server
// keep for all the user's programs, go when the run made them and they are
// empty again.
//
// Exits with the command's status, or 1 when it succeeded but left
// something.
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProcessTree.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

volatile sig_atomic_t commandPid = 0;

void forward(int signal) {
  if (commandPid > 0)
    ::kill(commandPid, signal);
}

// The numbers in |name| that stand alone ("ondrel-123-x", "123"), as a
// pid in a name does; digits within a random suffix ("a1b2") are none.
std::vector<pid_t> pidsIn(const std::string& name) {
  std::vector<pid_t> pids;
  const auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t i = 0; i < name.size();) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end])))
      ++end;
    const bool alone = (i == 0 || !alnum(name[i - 1])) && (end == name.size() || !alnum(name[end]));
    if (alone && end - i <= 9) {
      const long pid = std::strtol(name.substr(i, end - i).c_str(), nullptr, 10);
      if (pid > 1)
        pids.push_back(static_cast<pid_t>(pid));
    }
    i = end;
  }
  return pids;
}

// Entries of /tmp and /dev/shm that belong to the run, found as they appear.
class Watch {
 public:
  Watch(std::string tmpdir, std::vector<std::string> folders, std::string perfFolder)
      : marker_(std::string(1, '\0') + "TMPDIR=" + tmpdir + '\0'),
        tmpdir_(std::move(tmpdir)),
        folders_(std::move(folders)),
        perfFolder_(std::move(perfFolder)) {
    inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    stop_ = ::eventfd(0, EFD_CLOEXEC);
    for (const auto& folder : folders_)
      watch(folder);
    watch(perfFolder_);
    for (const auto& folder : all())
      for (const auto& name : namesIn(folder))
        before_.insert(folder + "/" + name);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() {
    for (const int fd : {inotify_, stop_})
      if (fd >= 0)
        ::close(fd);
  }

  void start() {
    if (inotify_ >= 0 && stop_ >= 0)
      thread_ = std::thread([this] { run(); });
  }

  // Stops watching, and looks once more at what is new: a process of the run
  // that still runs tells its own.
  void stop() {
    if (thread_.joinable()) {
      const uint64_t one = 1;
      [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
      thread_.join();
    }
    drain();
    for (const auto& folder : all())
      for (const auto& name : namesIn(folder))
        if (!before_.count(folder + "/" + name))
          consider(folder, name);
  }

  // Removes the folders a JVM and an X server make in /tmp for every program
  // of the user, when the run made them and left them empty.
  void removeSharedFoldersMade() const {
    for (const auto& path : {perfFolder_, std::string("/tmp/.X11-unix")}) {
      if (!before_.count(path))
        ::rmdir(path.c_str());
    }
  }

  // The run's entries still there.
  std::vector<std::string> left() const {
    std::vector<std::string> result;
    for (const auto& path : theRuns_) {
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && info.st_uid == ::getuid())
        result.push_back(path);
    }
    return result;
  }

 private:
  std::vector<std::string> all() const {
    std::vector<std::string> result = folders_;
    result.push_back(perfFolder_);
    return result;
  }

  static std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      names.push_back(entry.path().filename().string());
    return names;
  }

  void watch(const std::string& folder) {
    if (inotify_ < 0)
      return;
    const int wd =
        ::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
    if (wd >= 0)
      watched_[wd] = folder;
  }

  bool ofTheRun(pid_t pid) const {
    const std::string environment =
        std::string(1, '\0') +
        ondrel::testing::readProcFile("/proc/" + std::to_string(pid) + "/environ");
    return environment.find(marker_) != std::string::npos;
  }

  void consider(const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    if (path == tmpdir_ || theRuns_.count(path))
      return;
    for (const pid_t pid : pidsIn(name)) {
      if (ofTheRun(pid)) {
        theRuns_.insert(path);
        return;
      }
    }
  }

  void run() {
    pollfd fds[] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
    for (;;) {
      if (::poll(fds, 2, -1) < 0 && errno != EINTR)
        return;
      drain();
      if (fds[1].revents & POLLIN)
        return;
    }
  }

  void drain() {
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      if (n <= 0)
        return;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const auto folder = watched_.find(event->wd);
        if (folder == watched_.end() || event->len == 0)
          continue;
        const std::string name = event->name;
        if (folder->second + "/" + name == perfFolder_) {
          // Made by the run's first JVM: its own file may come before the watch.
          watch(perfFolder_);
          for (const auto& inside : namesIn(perfFolder_))
            consider(perfFolder_, inside);
        }
        consider(folder->second, name);
      }
    }
  }

  const std::string marker_;
  const std::string tmpdir_;
  const std::vector<std::string> folders_;
  const std::string perfFolder_;
  int inotify_ = -1;
  int stop_ = -1;
  std::map<int, std::string> watched_;
  std::set<std::string> before_;
  std::set<std::string> theRuns_;  // The watching thread's until stop().
  std::thread thread_;
};

// "NAME/ (N entries)" for a folder, NAME for anything else.
std::string described(const fs::path& path) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(path, error)))
    return path.string();
  size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(path, error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error))
    ++entries;
  return path.string() + "/ (" + std::to_string(entries) + " entries inside)";
}

int usage() {
  std::fprintf(stderr, "usage: ondrel_left_files COMMAND [ARGUMENT...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return usage();
  const char* outer = std::getenv("TMPDIR");
  std::string tmpdir = std::string(outer && *outer ? outer : "/tmp") + "/ondrel-run-XXXXXX";
  if (!::mkdtemp(tmpdir.data())) {
    std::fprintf(stderr, "ondrel_left_files: cannot make %s: %s\n", tmpdir.c_str(),
                 std::strerror(errno));
    return 2;
  }
  const passwd* user = ::getpwuid(::getuid());
  const std::string perfFolder =
      std::string("/tmp/hsperfdata_") + (user && user->pw_name ? user->pw_name : "");
  Watch watch(tmpdir, {"/tmp", "/dev/shm"}, perfFolder);

  std::vector<std::string> environment = {"TMPDIR=" + tmpdir};
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "TMPDIR=", 7) != 0)
      environment.push_back(*entry);
  }
  std::vector<char*> envp;
  for (auto& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  struct sigaction action {};
  action.sa_handler = forward;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    ::sigaction(signal, &action, nullptr);
  watch.start();
  pid_t pid = -1;
  if (const int error = ::posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, envp.data())) {
    std::fprintf(stderr, "ondrel_left_files: cannot run %s: %s\n", argv[1], std::strerror(error));
    watch.stop();
    fs::remove_all(tmpdir);
    return 127;
  }
  commandPid = pid;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("ondrel_left_files: waitpid");
      return 2;
    }
  }
  commandPid = 0;
  const int result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  watch.stop();

  std::vector<std::string> left;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(tmpdir, error))
    left.push_back(described(entry.path()));
  for (const auto& path : watch.left())
    left.push_back(described(path));
  for (const auto& path : watch.left())
    fs::remove_all(path, error);
  fs::remove_all(tmpdir, error);
  watch.removeSharedFoldersMade();
  if (left.empty())
    return result;

  std::string command = argv[1];
  for (int i = 2; i < argc; ++i)
    command += std::string(" ") + argv[i];
  std::fprintf(stderr, "%zu temporary entr%s left by %s (TMPDIR was %s), now removed:\n",
               left.size(), left.size() == 1 ? "y" : "ies", command.c_str(), tmpdir.c_str());
  for (const auto& entry : left)
    std::fprintf(stderr, "  left behind: %s\n", entry.c_str());
  return result == 0 ? 1 : result;
}

#include "log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "fd_io.h"
#include "include/base/cef_logging.h"

namespace standin {
namespace {

// Severity numbers of cef_log: -n is VLOG(n).
constexpr int kInfo = 0;
constexpr int kError = 2;
constexpr int kFatal = 3;

std::atomic<int> g_min_level{kInfo};
std::atomic<int> g_vlog_level{0};

// Guards the descriptor; held for exactly one write of one line.
std::mutex g_fd_mutex;
int g_fd = STDERR_FILENO;
std::string g_path;  // Guarded by |g_fd_mutex|.

// Every line names its process and thread; asking the kernel each time
// would cost two system calls per line, and a line is written per frame.
std::atomic<long> g_pid{0};
thread_local long t_tid = 0;

// Runs in the child after a fork, on its only thread. The cached ids are still the parent's there,
// and zero makes the next line ask the kernel again.
void ForgetIds() {
  g_pid = 0;
  t_tid = 0;
}

const int g_fork_handler = pthread_atfork(nullptr, nullptr, ForgetIds);

long ProcessId() {
  long pid = g_pid;
  if (pid == 0) {
    // Threads that get here together store the same number, so no lock is needed.
    pid = getpid();
    g_pid = pid;
  }
  return pid;
}

long ThreadId() {
  if (t_tid == 0)
    t_tid = syscall(SYS_gettid);
  return t_tid;
}

std::string LevelName(int severity) {
  switch (severity) {
    case 0:
      return "INFO";
    case 1:
      return "WARNING";
    case 2:
      return "ERROR";
    case 3:
      return "FATAL";
  }
  // Negative severities carry their VLOG number: -2 gives "VERBOSE2".
  return severity < 0 ? "VERBOSE" + std::to_string(-severity) : "UNKNOWN";
}

std::string FormatLine(const char* file, int line, int severity, const char* message) {
  timeval now{};
  gettimeofday(&now, nullptr);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char stamp[32];
  std::snprintf(stamp, sizeof(stamp), "%02d%02d/%02d%02d%02d.%06ld", local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<long>(now.tv_usec));
  // Keeps what follows the last slash: "src/log.cc" becomes "log.cc", and a null file an empty
  // name.
  const char* base = file ? std::strrchr(file, '/') : nullptr;
  base = base ? base + 1 : (file ? file : "");

  std::string out = "[" + std::to_string(ProcessId()) + ":" + std::to_string(ThreadId()) + ":" +
                    stamp + ":" + LevelName(severity) + ":" + base + "(" + std::to_string(line) +
                    ")] " + (message ? message : "");
  out += '\n';
  return out;
}

}  // namespace

void ConfigureLog(const std::string& log_file, cef_log_severity_t severity) {
  int min_level = kInfo;
  int vlog_level = 0;
  switch (severity) {
    case LOGSEVERITY_VERBOSE:
      min_level = -1;
      vlog_level = 1;
      break;
    case LOGSEVERITY_WARNING:
      min_level = 1;
      break;
    case LOGSEVERITY_ERROR:
      min_level = 2;
      break;
    case LOGSEVERITY_FATAL:
      min_level = kFatal;
      break;
    case LOGSEVERITY_DISABLE:
      min_level = 99;
      break;
    default:
      break;
  }
  g_min_level = min_level;
  g_vlog_level = vlog_level;

  int fd = STDERR_FILENO;
  if (!log_file.empty()) {
    fd = ::open(log_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
      fd = STDERR_FILENO;
  }
  // The swap shares the lock with cef_log, so no line is written to a descriptor already closed.
  // stderr is never closed.
  std::lock_guard<std::mutex> lock(g_fd_mutex);
  if (g_fd != STDERR_FILENO)
    ::close(g_fd);
  g_fd = fd;
  g_path = fd == STDERR_FILENO ? std::string() : log_file;
}

std::string LogFilePath() {
  std::lock_guard<std::mutex> lock(g_fd_mutex);
  return g_path;
}

bool LogIsOn(int severity) {
  // FATAL passes even at min level 99, because cef_log must be reached to abort. With
  // LOGSEVERITY_VERBOSE the vlog level is 1, so -1 passes and -2 does not.
  return severity >= kFatal || (severity < 0 ? -severity <= g_vlog_level : severity >= g_min_level);
}

LogLine::~LogLine() {
  cef_log(file_, line_, severity_, stream_.str().c_str());
}

}  // namespace standin

extern "C" {

int cef_get_min_log_level() {
  return standin::g_min_level;
}

int cef_get_vlog_level(const char*, size_t) {
  return standin::g_vlog_level;
}

void cef_log(const char* file, int line, int severity, const char* message) {
  std::string text = standin::FormatLine(file, line, severity, message);
  {
    std::lock_guard<std::mutex> lock(standin::g_fd_mutex);
    standin::WriteAll(standin::g_fd, text);
    // CEF logs to its file only, and Chromium's logging writes errors and
    // above to stderr as well (kAlwaysPrintErrorLevel in base/logging.cc,
    // named in chrome_main_delegate_cef.cc InitLogging). "disable" leaves
    // only FATAL lines to be written at all.
    if (severity >= standin::kError && standin::g_fd != STDERR_FILENO)
      standin::WriteAll(STDERR_FILENO, text);
  }
  if (severity >= standin::kFatal)
    std::abort();
}

}  // extern "C"

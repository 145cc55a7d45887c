// A helper process started the way CEF starts its helpers, through
// Chromium's launcher (base/process/launch_posix.cc): standard input from
// /dev/null, standard output and standard error inherited from the process
// that started it, which is the embedder's, whatever it holds there (Debian's
// Chromium shows the same of every child it starts). Its end is collected by
// a thread of its own and reported at ERROR when it failed.
#ifndef CEF_STANDIN_SRC_CHILD_PROCESS_H_
#define CEF_STANDIN_SRC_CHILD_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace standin {

struct ChildOptions {
  // Descriptors of ours and the numbers the child gets them as.
  std::vector<std::pair<int, int>> inherited;
  // The child leads a process group of its own, and whatever of that group
  // is left when the ChildProcess goes is killed with it.
  bool own_group = false;
  // Runs on the reaper thread once the child has ended, with its wait status.
  std::function<void(int status)> on_exit;
  // Where the child's stderr goes: appended to this file, or our stderr
  // when empty. Its stdout is always ours.
  std::string output_file;
};

class ChildProcess {
 public:
  using Options = ChildOptions;

  // Null when the process could not be started (already logged).
  static std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& argv,
                                             Options options = {});

  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Waits up to |kExitGrace| for the child, kills it after that.
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // SIGKILL, unless it has ended already (its pid may then be another's).
  void Kill();

 private:
  static constexpr std::chrono::seconds kExitGrace{5};
  static constexpr std::chrono::seconds kGroupEndGrace{2};

  ChildProcess(pid_t pid, std::string path, Options options);
  void Reap();
  void WaitForTheGroupToEnd() const;

  const pid_t pid_;
  const std::string path_;
  const Options options_;

  std::mutex mutex_;
  std::condition_variable ended_;
  // Guarded by |mutex_|: the child has ended. It may not be reaped yet, so
  // its pid cannot have been reused.
  bool exited_ = false;

  std::thread reaper_;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHILD_PROCESS_H_

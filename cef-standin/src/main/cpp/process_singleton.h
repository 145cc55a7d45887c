// Chrome's process singleton on the user data folder, which CEF keeps
// (include/internal/cef_types.h, root_cache_path; Chrome's
// process_singleton_posix.cc): the link "SingletonLock" in the folder names
// the host and the process holding it, "HOST-PID". A live process of the
// same program holding it gets the new launch and this one exits early; a
// lock whose process has ended, or that another program holds, is taken
// over. UI thread only.
#ifndef CEF_STANDIN_SRC_PROCESS_SINGLETON_H_
#define CEF_STANDIN_SRC_PROCESS_SINGLETON_H_

#include <string>

namespace standin {

class ProcessSingleton {
 public:
  enum class Result {
    kProcessNone,      // This process holds the folder now.
    kProcessNotified,  // Another process of this program holds it.
    kProfileInUse,     // A process on another host holds it.
    kLockError,        // The lock cannot be made.
  };

  explicit ProcessSingleton(std::string user_data_dir);
  ProcessSingleton(const ProcessSingleton&) = delete;
  ProcessSingleton& operator=(const ProcessSingleton&) = delete;
  // Lets the folder go, as Chrome's Cleanup does at shutdown.
  ~ProcessSingleton();

  Result NotifyOtherProcessOrCreate();

 private:
  std::string lock_path_;
  std::string lock_content_;  // Ours: "HOST-PID".
  bool held_ = false;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_PROCESS_SINGLETON_H_

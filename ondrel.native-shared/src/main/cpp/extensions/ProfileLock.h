// Holds a profile folder for this process, so that a second runtime of any
// process on the same folder is refused before CEF starts: Chromium would
// otherwise corrupt or silently hand over the profile.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PROFILELOCK_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PROFILELOCK_H_

#include <string>

#include "OwnedFd.h"

namespace ondrel {

class ProfileLock {
 public:
  // Makes |folder| (private) when it is missing and takes it. Throws
  // std::runtime_error saying why it cannot: another runtime holds it, or
  // it is another user's or others may write to it.
  explicit ProfileLock(const std::string& folder);
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;
  // Closing lets the folder go; so does the process ending.
  ~ProfileLock() = default;

 private:
  OwnedFd fd_;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PROFILELOCK_H_

#include "ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "QuotedValue.h"

namespace ondrel {

ProfileLock::ProfileLock(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A new profile is private, as CEF makes it.
  if (fs::create_directories(folder, error))
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error)
    throw std::runtime_error("cannot make the profile folder " + ondrel::quoted(folder) + ": " +
                             error.message());
  const std::string lockFile = folder + "/ondrel.lock";
  // Close-on-exec: Chromium's processes must not keep the profile held.
  fd_ = OwnedFd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd_)
    throw std::runtime_error("cannot use the profile folder " + ondrel::quoted(folder) + ": " +
                             std::strerror(errno));
  if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0)
    return;
  if (errno == EWOULDBLOCK)
    throw std::runtime_error("the profile folder " + ondrel::quoted(folder) +
                             " is in use by another runtime; one runtime at a time may use it");
  throw std::runtime_error("cannot lock the profile folder " + ondrel::quoted(folder) + ": " +
                           std::strerror(errno));
}

}  // namespace ondrel

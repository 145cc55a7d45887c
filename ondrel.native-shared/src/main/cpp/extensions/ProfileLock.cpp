#include "ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "QuotedValue.h"

namespace ondrel {

namespace {

// A profile keeps the runtime's cookies, storage and cache: a folder that
// others may change (another user's, or one anybody may write to, such as
// /tmp) is refused. A group's write is the user's own choice (umask 002);
// root's folder, as OpenSSH takes it, is the machine's.
void checkOwnFolder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    throw std::runtime_error("cannot use the profile folder " + ondrel::quoted(folder) + ": " +
                             std::strerror(errno));
  if (!S_ISDIR(info.st_mode))
    throw std::runtime_error("the profile folder " + ondrel::quoted(folder) + " is not a folder");
  if (info.st_uid != ::geteuid() && info.st_uid != 0)
    throw std::runtime_error("the profile folder " + ondrel::quoted(folder) +
                             " belongs to another user, who could read and change what it keeps");
  if (info.st_mode & S_IWOTH)
    throw std::runtime_error(
        "the profile folder " + ondrel::quoted(folder) +
        " may be written by others, who could change and replace what it keeps");
}

}  // namespace

ProfileLock::ProfileLock(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // A new profile is private, as CEF makes it.
  if (fs::create_directories(folder, error))
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  if (error)
    throw std::runtime_error("cannot make the profile folder " + ondrel::quoted(folder) + ": " +
                             error.message());
  checkOwnFolder(folder);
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

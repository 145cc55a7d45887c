// A file descriptor closed with its owner.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_OWNEDFD_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_OWNEDFD_H_

#include <unistd.h>

#include <utility>

namespace ondrel {

// Closes a descriptor exactly once by having a single owner: a move leaves -1 behind, which reset
// does not close, and assignment closes the old descriptor first. get only lends the number, so
// callers must not close it.
class OwnedFd {
 public:
  explicit OwnedFd(int fd = -1) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~OwnedFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  void reset() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

  int fd_;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_OWNEDFD_H_

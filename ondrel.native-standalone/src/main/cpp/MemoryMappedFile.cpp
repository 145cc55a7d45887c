#include "MemoryMappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "GuardedCopy.h"

namespace ondrel {
namespace {

// Closes the descriptor and keeps errno as the failed call left it.
void closeKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// A sparse file maps fine, but its holes take blocks only at the first
// store: on a filesystem without room for them, fail here rather than at
// every frame. Nothing is reserved (a frame file sized for a screen costs
// memory only for what is painted); should the room go later, the copy of
// a frame fails safely instead.
void checkRoom(int fd, uint64_t size) {
  struct stat info {};
  struct statvfs filesystem {};
  if (::fstat(fd, &info) != 0 || ::fstatvfs(fd, &filesystem) != 0)
    return;
  const uint64_t allocated = static_cast<uint64_t>(info.st_blocks) * 512;
  const uint64_t missing = size > allocated ? size - allocated : 0;
  const uint64_t free = static_cast<uint64_t>(filesystem.f_bavail) * filesystem.f_frsize;
  if (missing <= free)
    return;
  ::close(fd);
  throw std::system_error(ENOSPC, std::generic_category(),
                          "failed to map file into memory: no room for the file's " +
                              std::to_string(size) + " bytes (its filesystem has " +
                              std::to_string(free) + " bytes free)");
}

void* mapFile(const std::string& path, uint64_t size) {
  // The system would see the path end at the NUL and map another file.
  if (path.find('\0') != std::string::npos) {
    throw std::system_error(EINVAL, std::generic_category(),
                            "failed to open buffer file: the path holds a NUL byte");
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0)
    throw MemoryMappedFile::createLastErrorException("failed to open buffer file");

  // A mapping past the end of the file would crash the first large frame
  // with SIGBUS instead of failing here.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) < size) {
    ::close(fd);
    throw std::system_error(EINVAL, std::generic_category(),
                            "failed to map file into memory: the file holds " +
                                std::to_string(info.st_size) + " bytes, less than the " +
                                std::to_string(size) + " bytes to map");
  }

  checkRoom(fd, size);

  void* buffer = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  closeKeepingErrno(fd);
  if (buffer == MAP_FAILED)
    throw MemoryMappedFile::createLastErrorException("failed to map file into memory");
  return buffer;
}

}  // namespace

MemoryMappedFile::MemoryMappedFile(const std::string& path, uint64_t size)
    : size(size), buffer(mapFile(path, size)) {}

MemoryMappedFile::~MemoryMappedFile() {
  ::munmap(buffer, size);
}

bool MemoryMappedFile::write(const void* source, uint64_t length) {
  return guardedCopy(buffer, source, std::min(length, size));
}

uint64_t MemoryMappedFile::inside(uint64_t offset, uint64_t length) const {
  return offset >= size ? 0 : std::min(length, size - offset);
}

bool MemoryMappedFile::writeAt(uint64_t offset, const void* source, uint64_t length) {
  const uint64_t copied = inside(offset, length);
  return copied == 0 || guardedCopy(static_cast<char*>(buffer) + offset, source, copied);
}

bool MemoryMappedFile::readAt(uint64_t offset, void* target, uint64_t length) {
  const uint64_t copied = inside(offset, length);
  std::memset(static_cast<char*>(target) + copied, 0, length - copied);
  return copied == 0 || guardedCopy(target, static_cast<const char*>(buffer) + offset, copied);
}

std::system_error MemoryMappedFile::createLastErrorException(const std::string& text) {
  return std::system_error(errno, std::generic_category(), text);
}

}  // namespace ondrel

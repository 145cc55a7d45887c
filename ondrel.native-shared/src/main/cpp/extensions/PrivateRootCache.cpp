#include "PrivateRootCache.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "include/base/cef_logging.h"

namespace ondrel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "cef-root-cache-";

// The folder made last; only the thread that starts and stops CEF uses it.
std::string& current() {
  static std::string folder;
  return folder;
}

// The process a folder's name says made it: "cef-root-cache-PID-XXXXXX".
pid_t ownerOf(std::string_view name) {
  if (name.substr(0, kPrefix.size()) != kPrefix)
    return 0;
  name.remove_prefix(kPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc() || end == name.data() + name.size() || *end != '-')
    return 0;
  return pid;
}

// Only folders of this user, never a link: in a shared temporary folder
// another user's entry could otherwise lead the removal elsewhere.
void removeThoseOfEndedProcesses(const fs::path& parent) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(parent, error)) {
    const pid_t owner = ownerOf(entry.path().filename().native());
    if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH)
      continue;
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid())
      continue;
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
}

// A new private folder in |parent|; empty with |why| set when it cannot.
std::string makeIn(const fs::path& parent, std::string& why) {
  removeThoseOfEndedProcesses(parent);
  std::string folder =
      (parent / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (::mkdtemp(folder.data()))
    return folder;
  why += (why.empty() ? "" : "; ") + parent.string() + ": " + std::strerror(errno);
  return {};
}

}  // namespace

std::string PrivateRootCache::make(const std::string& extractionDir) {
  // CEF takes only an absolute root_cache_path (libcef/browser/context.cc).
  std::error_code error;
  const fs::path dir = fs::absolute(extractionDir.empty() ? "." : extractionDir, error);
  std::string why;
  std::string folder = error ? std::string() : makeIn(dir, why);
  if (folder.empty()) {
    const char* temp = std::getenv("TMPDIR");
    folder = makeIn(temp && *temp ? temp : "/tmp", why);
  }
  if (folder.empty()) {
    LOG(ERROR) << "cannot make a private folder for CEF's root_cache_path: " << why;
    return {};
  }
  current() = folder;
  return folder;
}

void PrivateRootCache::remove() {
  std::string& folder = current();
  if (folder.empty())
    return;
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  folder.clear();
}

}  // namespace ondrel

/*
 * Walks the PATH's folders in order and gives the first one's Chromium that this process may
 * execute.
 */
#include "chromium_locator.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace standin {

std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry would turn the candidate into a path at the root.
    if (dir.empty())
      continue;
    const std::string candidate = dir + "/" + kChromiumPackage;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return {};
}

}  // namespace standin

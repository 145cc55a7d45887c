// A root_cache_path of the runtime's own, for a runtime without a profile.
// Left empty, CEF takes the user's ~/.config/cef_user_data, which every CEF
// program of the user shares and which a process singleton guards: a second
// runtime there would fail to start (libcef/common/resource_util.cc,
// include/cef_app.h). Called on the thread that starts and stops CEF.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PRIVATEROOTCACHE_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PRIVATEROOTCACHE_H_

#include <string>

namespace ondrel {

class PrivateRootCache {
 public:
  PrivateRootCache() = delete;

  // A fresh private folder inside |extractionDir|, or inside the temporary
  // folder where the extraction directory cannot hold one, as an absolute
  // path; folders there that ended processes left behind are removed first.
  // Empty, with an ERROR line saying why, when neither can hold one.
  static std::string make(const std::string& extractionDir);
  // Removes the folder made last, with everything CEF wrote into it.
  static void remove();
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PRIVATEROOTCACHE_H_

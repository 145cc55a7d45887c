// CEF's user data folder: the root_cache_path, else the cache_path, else the
// default every CEF program of the user shares (libcef/common/
// resource_util.cc, libcef/browser/context.cc).
#ifndef CEF_STANDIN_SRC_USER_DATA_DIR_H_
#define CEF_STANDIN_SRC_USER_DATA_DIR_H_

#include <string>

#include "include/internal/cef_types.h"

namespace standin {

// The folder, made when missing with its "Dictionaries" as CEF makes it;
// logs CEF's warning when it is the default.
std::string UserDataDirOf(const cef_settings_t& settings);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_USER_DATA_DIR_H_

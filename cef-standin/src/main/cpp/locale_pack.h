// Chromium's locale packs (locales/*.pak, format version 5): the localized
// strings, by resource id.
#ifndef CEF_STANDIN_SRC_LOCALE_PACK_H_
#define CEF_STANDIN_SRC_LOCALE_PACK_H_

#include <cstdint>
#include <map>
#include <string>

namespace standin {

// The pack's resources; empty when the file is missing or not a pack.
std::map<uint16_t, std::string> ReadLocalePack(const std::string& path);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_LOCALE_PACK_H_

// Where Chromium is on this machine, and how it is started for the stand-in.
#ifndef CEF_STANDIN_SRC_CHROMIUM_LOCATOR_H_
#define CEF_STANDIN_SRC_CHROMIUM_LOCATOR_H_

#include <string>

namespace standin {

// The chromium-headless-shell on the PATH (/usr/bin without one); empty
// when there is none.
std::string FindChromium();

constexpr char kChromiumPackage[] = "chromium-headless-shell";
// Debian's locale packs beside its Chromium (chromium-common has en-US's,
// chromium-l10n the others').
constexpr char kChromiumLocales[] = "/usr/lib/chromium/locales";

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_LOCATOR_H_

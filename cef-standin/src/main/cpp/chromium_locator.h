// Where Chromium is on this machine, and how it is started for the stand-in.
#ifndef CEF_STANDIN_SRC_CHROMIUM_LOCATOR_H_
#define CEF_STANDIN_SRC_CHROMIUM_LOCATOR_H_

#include <string>

namespace standin {

// The chromium-headless-shell on the PATH (/usr/bin without one); empty
// when there is none.
std::string FindChromium();

constexpr char kChromiumPackage[] = "chromium-headless-shell";

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_LOCATOR_H_

// The simulated engine's pages: what a URL shows or how it fails.
#ifndef CEF_STANDIN_SRC_PAGE_H_
#define CEF_STANDIN_SRC_PAGE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "include/internal/cef_types.h"

namespace standin {

// Pixels are 32-bit words in memory order B, G, R, A (little-endian ARGB).
constexpr uint32_t Bgra(uint8_t r, uint8_t g, uint8_t b) {
  return 0xFF000000u | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

constexpr uint32_t kWhite = Bgra(0xFF, 0xFF, 0xFF);
constexpr uint32_t kBlack = Bgra(0, 0, 0);
constexpr uint32_t kErrorPageGrey = Bgra(0xE0, 0xE0, 0xE0);
constexpr uint32_t kPopupColor = Bgra(0x40, 0x80, 0xC0);
constexpr uint32_t kAnimateColor = Bgra(0x20, 0x20, 0x40);

// The host of scheme://host[:port]/..., empty when there is none.
std::string_view HostOf(std::string_view url);

struct Page {
  enum class Kind { kPlain, kPopup, kAnimate };

  Kind kind = Kind::kPlain;
  uint32_t color = kWhite;
  cef_errorcode_t error = ERR_NONE;  // Not ERR_NONE: the load fails.
  // kAnimate only: 1 to 1000, or kUnpaced ("?fps=max"), which paints the
  // next frame as soon as the last OnPaint has returned.
  int fps = 0;
  static constexpr int kUnpaced = -1;

  // |default_fps| is the browser's windowless_frame_rate (0: CEF's 30).
  static Page FromUrl(const std::string& url, int default_fps);
  // standin: pages and .invalid hosts are simulated; every other URL,
  // about:blank included, is Chromium's.
  static bool IsSimulated(const std::string& url);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_PAGE_H_

/*
 * Turns base64 PNG text into 32-bit pixels through libpng's simplified API. The header is read
 * first, and the size it gives picks the path: an equal size is decoded straight into the frame,
 * another one goes to a buffer of its own and is then enlarged by a whole factor or copied to the
 * top left corner over white.
 */
#include "png_frame.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base64.h"
#include "page.h"

namespace standin {
namespace {}  // namespace

bool DecodePngFrame(const std::string& base64_png,
                    std::vector<uint32_t>& frame,
                    int width,
                    int height) {
  const std::vector<uint8_t> png = DecodeBase64(base64_png);
  png_image image{};
  // libpng checks the version before it reads, and wants the rest of the struct zeroed, as the
  // braces above do.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    return false;
  // Set between the two read calls: libpng then converts whatever the PNG holds to four bytes a
  // pixel, and the row stride 0 passed below means rows without gaps.
  image.format = PNG_FORMAT_BGRA;
  const size_t pixels = static_cast<size_t>(width) * height;
  frame.resize(pixels);

  if (static_cast<int>(image.width) == width && static_cast<int>(image.height) == height) {
    const bool ok = png_image_finish_read(&image, nullptr, frame.data(), 0, nullptr);
    png_image_free(&image);
    return ok;
  }
  // Chromium's frame differs from the view: decode, then enlarge, crop or pad.
  const int source_width = static_cast<int>(image.width);
  const int source_height = static_cast<int>(image.height);
  std::vector<uint32_t> decoded(static_cast<size_t>(source_width) * source_height);
  const bool ok = png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr);
  png_image_free(&image);
  if (!ok)
    return false;
  // Chromium's screencast sends frames in device-independent pixels: at a
  // whole scale factor each becomes a square of the view's pixels.
  const int factor = source_width > 0 ? width / source_width : 0;
  // Both axes must fit exactly: 400x300 for a view of 800x600 gives factor 2, while for 800x601
  // the image is padded instead.
  if (factor > 1 && source_width * factor == width && source_height * factor == height) {
    for (int y = 0; y < height; ++y) {
      // With factor 2, target rows 0 and 1 both read source row 0, and rows 2 and 3 read source
      // row 1.
      const uint32_t* source = &decoded[static_cast<size_t>(y / factor) * source_width];
      uint32_t* target = &frame[static_cast<size_t>(y) * width];
      for (int x = 0; x < width; ++x)
        target[x] = source[x / factor];
    }
    return true;
  }
  const int columns = std::min(width, source_width);
  const int rows = std::min(height, source_height);
  std::fill(frame.begin(), frame.end(), kWhite);
  for (int y = 0; y < rows; ++y) {
    std::memcpy(&frame[static_cast<size_t>(y) * width],
                &decoded[static_cast<size_t>(y) * source_width], static_cast<size_t>(columns) * 4);
  }
  return true;
}

}  // namespace standin

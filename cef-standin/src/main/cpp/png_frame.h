// Decoding Chromium's screencast frames (base64 PNG) into a BGRA frame.
#ifndef CEF_STANDIN_SRC_PNG_FRAME_H_
#define CEF_STANDIN_SRC_PNG_FRAME_H_

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// Decodes |base64_png| into |frame| (|width| x |height| pixels, BGRA words),
// straight into it when the sizes match, enlarged when the view is a whole
// multiple of it, else cropped or padded with white.
// False when the data is not a PNG; |frame| is then unchanged.
bool DecodePngFrame(const std::string& base64_png,
                    std::vector<uint32_t>& frame,
                    int width,
                    int height);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_PNG_FRAME_H_

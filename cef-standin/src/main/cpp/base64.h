// Base64 as DevTools carries binary data: screencast frames in, response
// bodies out.
#ifndef CEF_STANDIN_SRC_BASE64_H_
#define CEF_STANDIN_SRC_BASE64_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

std::string EncodeBase64(std::string_view bytes);
// Characters outside the alphabet (padding, line breaks) are skipped.
std::vector<uint8_t> DecodeBase64(const std::string& text);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_BASE64_H_

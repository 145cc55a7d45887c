// The Java peer's answers to the render handler's geometry requests. Each
// parser throws with the message the host logs ("stoi", "stof", or which
// fields are missing); "null" answers nullopt where the request allows it.
#ifndef ONDREL_NATIVE_STANDALONE_GEOMETRYANSWERS_H_
#define ONDREL_NATIVE_STANDALONE_GEOMETRYANSWERS_H_

#include <optional>
#include <string>
#include <utility>

#include "include/internal/cef_types_wrappers.h"

namespace ondrel {

// "x,y,width,height"; "null" is no answer here.
CefRect parseViewRect(const std::string& answer);
std::optional<CefRect> parseRootScreenRect(const std::string& answer);
// scale, depth, depth per component, monochrome flag, rect, available rect.
std::optional<CefScreenInfo> parseScreenInfo(const std::string& answer);
// Two numbers, each truncated toward zero.
std::optional<std::pair<int, int>> parseScreenPoint(const std::string& answer);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_GEOMETRYANSWERS_H_

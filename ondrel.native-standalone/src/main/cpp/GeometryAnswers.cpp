/*
 * Converts comma-separated geometry answers into CEF values. Each parser first handles the null
 * answer where it is allowed, then has the field count checked, and only then converts by index. A
 * field that fails to convert ends the parse with an exception, so no partial result is returned.
 */
#include "GeometryAnswers.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "PayloadFields.h"

namespace ondrel {
namespace {

constexpr char kNull[] = "null";
constexpr char kRectFields[] = "x,y,width,height";

CefRect toRect(const std::vector<std::string>& fields, size_t first) {
  return CefRect(toInt(fields[first]), toInt(fields[first + 1]), toInt(fields[first + 2]),
                 toInt(fields[first + 3]));
}

// A screen coordinate truncated toward zero; values no int can hold fail.
int toScreenCoordinate(const std::string& field) {
  // Both bounds are powers of two, exact as floats: -2^31 fits an int.
  constexpr float kLimit = 2147483648.0f;
  const float value = toFloat(field);
  // Checked before the cast, since converting NaN or an out-of-range float to int is undefined;
  // -1.9 passes and becomes -1.
  if (!std::isfinite(value) || value >= kLimit || value < -kLimit)
    throw std::out_of_range("stof");
  return static_cast<int>(value);
}

}  // namespace

CefRect parseViewRect(const std::string& answer) {
  return toRect(requireFields(answer, ',', 4, kRectFields), 0);
}

std::optional<CefRect> parseRootScreenRect(const std::string& answer) {
  if (answer == kNull)
    return std::nullopt;
  return parseViewRect(answer);
}

std::optional<CefScreenInfo> parseScreenInfo(const std::string& answer) {
  if (answer == kNull)
    return std::nullopt;
  const auto fields =
      requireFields(answer, ',', 12,
                    "scale,depth,depthPerComponent,monochrome,rect x,y,width,height,"
                    "available x,y,width,height");
  // Separate statements fix the conversion order, which constructor arguments would not, so the
  // first bad field among these four decides the error.
  const float scale = toFloat(fields[0]);
  const int depth = toInt(fields[1]);
  const int depthPerComponent = toInt(fields[2]);
  const bool monochrome = toFlag(fields[3]);
  // The rectangles take fields 4 to 7 and 8 to 11, within the twelve required above.
  return CefScreenInfo(scale, depth, depthPerComponent, monochrome, toRect(fields, 4),
                       toRect(fields, 8));
}

std::optional<std::pair<int, int>> parseScreenPoint(const std::string& answer) {
  if (answer == kNull)
    return std::nullopt;
  const auto fields = requireFields(answer, ',', 2, "x,y");
  const int x = toScreenCoordinate(fields[0]);
  return std::make_pair(x, toScreenCoordinate(fields[1]));
}

}  // namespace ondrel

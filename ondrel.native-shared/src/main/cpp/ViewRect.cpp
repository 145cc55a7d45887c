#include "ViewRect.h"

#include <algorithm>
#include <climits>

namespace ondrel {

const char* makeUsable(CefRect& rect) {
  const bool negative = rect.width < 0 || rect.height < 0;
  rect.width = std::max(rect.width, 0);
  rect.height = std::max(rect.height, 0);
  if (rect.width != 0 && rect.height != 0)
    return nullptr;
  if (rect.width < INT_MAX)
    ++rect.width;
  if (rect.height < INT_MAX)
    ++rect.height;
  return negative ? kNegativeViewWarning : kEnlargedViewWarning;
}

}  // namespace ondrel

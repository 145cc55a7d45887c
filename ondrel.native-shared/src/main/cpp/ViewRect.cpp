/*
 * Grows an empty view in both dimensions, so 0 x 600 becomes 1 x 601.
 */
#include "ViewRect.h"

#include <climits>

namespace ondrel {

bool makeUsable(CefRect& rect) {
  if (rect.width != 0 && rect.height != 0)
    return false;
  if (rect.width < INT_MAX)
    ++rect.width;
  if (rect.height < INT_MAX)
    ++rect.height;
  return true;
}

}  // namespace ondrel

// The view rectangle both render handlers give CEF.
#ifndef ONDREL_NATIVE_SHARED_VIEWRECT_H_
#define ONDREL_NATIVE_SHARED_VIEWRECT_H_

#include "include/internal/cef_types_wrappers.h"

namespace ondrel {

// |rect| as CEF can use it: a renderer crashes on an empty view, so a zero
// width or height is made one more (never past what an int holds). True
// when it was; the render handler then warns, in its own log line:
inline constexpr char kEnlargedViewWarning[] =
    "zero-sized view rect, enlarging to avoid crash of renderer";
bool makeUsable(CefRect& rect);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_VIEWRECT_H_

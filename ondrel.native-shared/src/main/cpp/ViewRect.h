// The view rectangle both render handlers give CEF.
#ifndef ONDREL_NATIVE_SHARED_VIEWRECT_H_
#define ONDREL_NATIVE_SHARED_VIEWRECT_H_

#include "include/internal/cef_types_wrappers.h"

namespace ondrel {

// The render handler's warning, in its own log line, when makeUsable
// changed a zero size:
inline constexpr char kEnlargedViewWarning[] =
    "zero-sized view rect, enlarging to avoid crash of renderer";
// and when it changed a negative one:
inline constexpr char kNegativeViewWarning[] =
    "negative-sized view rect, taken as zero-sized and enlarged to avoid crash of CEF";

// |rect| as CEF can use it. CEF ends its process on a view whose width or
// height is below 1, and a renderer crashes on an empty view: a negative
// width or height is taken as 0, and a zero one makes both one more (never
// past what an int holds). The warning to log when it changed |rect|, else
// null.
const char* makeUsable(CefRect& rect);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_VIEWRECT_H_

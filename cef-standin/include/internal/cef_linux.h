// Linux wrappers: main arguments and window information.
#ifndef CEF_INCLUDE_INTERNAL_CEF_LINUX_H_
#define CEF_INCLUDE_INTERNAL_CEF_LINUX_H_

#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"

using CefWindowHandle = cef_window_handle_t;
using CefCursorHandle = cef_cursor_handle_t;

// Keeps the caller's argv pointer without copying, so the array must outlive this object and its
// copies.
class CefMainArgs : public cef_main_args_t {
 public:
  CefMainArgs() : cef_main_args_t{0, nullptr} {}
  CefMainArgs(int argc_arg, char** argv_arg)
      : cef_main_args_t{argc_arg, argv_arg} {}
};

// Owns window_name only; the window handles are plain numbers that copying duplicates.
class CefWindowInfo
    : public CefOwningStruct<cef_window_info_t, &cef_window_info_t::window_name> {
 public:
  void SetAsWindowless(CefWindowHandle parent) {
    windowless_rendering_enabled = true;
    parent_window = parent;
    // Replaces CEF_RUNTIME_STYLE_DEFAULT, the 0 that the zeroed structure starts with.
    runtime_style = CEF_RUNTIME_STYLE_ALLOY;
  }
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_LINUX_H_

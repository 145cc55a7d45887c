// Linux-specific C types: window handles, main arguments and accelerated
// paint information (cef_window_info_t is in cef_types.h, after cef_rect_t).
#ifndef CEF_INCLUDE_INTERNAL_CEF_TYPES_LINUX_H_
#define CEF_INCLUDE_INTERNAL_CEF_TYPES_LINUX_H_

#include <cstddef>
#include <cstdint>

#include "include/internal/cef_string_types.h"

extern "C" {

typedef unsigned long cef_window_handle_t;
typedef unsigned long cef_cursor_handle_t;

typedef struct _cef_main_args_t {
  int argc;
  char** argv;
} cef_main_args_t;

typedef struct _cef_accelerated_paint_native_pixmap_plane_t {
  uint32_t stride;
  uint64_t offset;
  uint64_t size;
  int fd;
} cef_accelerated_paint_native_pixmap_plane_t;

#define kAcceleratedPaintMaxPlanes 4

typedef struct _cef_accelerated_paint_info_t {
  size_t size;
  cef_accelerated_paint_native_pixmap_plane_t planes[kAcceleratedPaintMaxPlanes];
  int plane_count;
  uint64_t modifier;
  int format;
} cef_accelerated_paint_info_t;
}

#endif  // CEF_INCLUDE_INTERNAL_CEF_TYPES_LINUX_H_

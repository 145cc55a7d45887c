// C++ wrappers of the C structures: zero-initialised, sized, owning their
// strings.
#ifndef CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_
#define CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_

#include <cstring>
#include <initializer_list>

#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"

// Owns the cef_string_t members named by |Strings| of a C structure |T|.
template <class T, cef_string_t T::*... Strings>
class CefOwningStruct : public T {
 public:
  // Zeroing comes first, so that the strings can be cleared or assigned from the start; size then
  // covers the C structure alone.
  CefOwningStruct() : T{} { this->size = sizeof(T); }
  // Runs the default constructor first because the assignment clears this object's strings, which
  // must not be indeterminate by then.
  CefOwningStruct(const CefOwningStruct& other) : CefOwningStruct() {
    *this = other;
  }
  CefOwningStruct& operator=(const CefOwningStruct& other) {
    // Without this test, self-assignment would free the very strings it is about to copy.
    if (this == &other)
      return *this;
    // Must precede the byte copy, which overwrites the only pointers to the old buffers and would
    // leak them.
    ClearStrings();
    // Carries over the plain fields and size. A string member missing from Strings stays shared
    // after this, with two structures pointing at one buffer.
    std::memcpy(static_cast<T*>(this), static_cast<const T*>(&other), sizeof(T));
    // The byte copy shares the other's buffers; give this object its own.
    ((this->*Strings = cef_string_t{}), ...);
    (cef_string_utf16_set((other.*Strings).str, (other.*Strings).length,
                          &(this->*Strings), 1),
     ...);
    return *this;
  }
  // Frees the listed strings, so a plain T copied from this object must not use them afterwards.
  ~CefOwningStruct() { ClearStrings(); }

 private:
  // Folds over the list with the comma operator. For an empty list, as in CefPopupFeatures, it
  // expands to nothing.
  void ClearStrings() { (cef_string_utf16_clear(&(this->*Strings)), ...); }
};

using CefSettings = CefOwningStruct<
    cef_settings_t, &cef_settings_t::browser_subprocess_path,
    &cef_settings_t::framework_dir_path, &cef_settings_t::main_bundle_path,
    &cef_settings_t::cache_path, &cef_settings_t::root_cache_path,
    &cef_settings_t::user_agent, &cef_settings_t::user_agent_product,
    &cef_settings_t::locale, &cef_settings_t::log_file,
    &cef_settings_t::javascript_flags, &cef_settings_t::resources_dir_path,
    &cef_settings_t::locales_dir_path, &cef_settings_t::accept_language_list,
    &cef_settings_t::cookieable_schemes_list, &cef_settings_t::chrome_policy_id>;

using CefBrowserSettings = CefOwningStruct<
    cef_browser_settings_t, &cef_browser_settings_t::standard_font_family,
    &cef_browser_settings_t::fixed_font_family,
    &cef_browser_settings_t::default_encoding>;

using CefCookie = CefOwningStruct<cef_cookie_t, &cef_cookie_t::name, &cef_cookie_t::value,
                                   &cef_cookie_t::domain, &cef_cookie_t::path>;

using CefPdfPrintSettings =
    CefOwningStruct<cef_pdf_print_settings_t, &cef_pdf_print_settings_t::page_ranges,
                    &cef_pdf_print_settings_t::header_template,
                    &cef_pdf_print_settings_t::footer_template>;

using CefPopupFeatures = CefOwningStruct<cef_popup_features_t>;
using CefTouchHandleState = CefOwningStruct<cef_touch_handle_state_t>;
using CefAcceleratedPaintInfo = CefOwningStruct<cef_accelerated_paint_info_t>;

// Adds no data to the C structure, so it can be passed wherever a cef_rect_t is expected.
class CefRect : public cef_rect_t {
 public:
  CefRect() : cef_rect_t{} {}
  CefRect(const cef_rect_t& r) : cef_rect_t(r) {}
  CefRect(int x, int y, int width, int height)
      : cef_rect_t{x, y, width, height} {}

  void Set(int x_val, int y_val, int width_val, int height_val) {
    x = x_val;
    y = y_val;
    width = width_val;
    height = height_val;
  }
  // A negative side counts as empty too: 10 by -5 is empty, while a negative x or y does not
  // matter.
  bool IsEmpty() const { return width <= 0 || height <= 0; }

  friend bool operator==(const CefRect& a, const CefRect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width &&
           a.height == b.height;
  }
};

class CefSize : public cef_size_t {
 public:
  CefSize() : cef_size_t{} {}
  CefSize(int width, int height) : cef_size_t{width, height} {}
};

class CefRange : public cef_range_t {
 public:
  CefRange() : cef_range_t{} {}
  CefRange(uint32_t from, uint32_t to) : cef_range_t{from, to} {}

  // Both ends at the maximum mark "no range"; (0, 0) cannot, being a real empty range at the start
  // of the text.
  static CefRange InvalidRange() {
    return CefRange(UINT32_MAX, UINT32_MAX);
  }
};

class CefPoint : public cef_point_t {
 public:
  CefPoint() : cef_point_t{} {}
  CefPoint(int x, int y) : cef_point_t{x, y} {}
};

// A new event has type 0, which is KEYEVENT_RAWKEYDOWN, so set the type for any other kind.
class CefKeyEvent : public cef_key_event_t {
 public:
  CefKeyEvent() : cef_key_event_t{} { size = sizeof(cef_key_event_t); }
};

class CefCompositionUnderline : public cef_composition_underline_t {
 public:
  CefCompositionUnderline() : cef_composition_underline_t{} {
    size = sizeof(cef_composition_underline_t);
  }
};

class CefCursorInfo : public cef_cursor_info_t {
 public:
  // Sets no byte count: size in this structure is the image's width and height.
  CefCursorInfo() : cef_cursor_info_t{} {}
};

class CefScreenInfo : public cef_screen_info_t {
 public:
  // Only size is filled in; the scale factor and both rectangles stay 0 until Set.
  CefScreenInfo() : cef_screen_info_t{} { size = sizeof(cef_screen_info_t); }
  CefScreenInfo(float device_scale_factor, int depth, int depth_per_component,
                bool is_monochrome, const cef_rect_t& rect,
                const cef_rect_t& available_rect)
      : CefScreenInfo() {
    Set(device_scale_factor, depth, depth_per_component, is_monochrome, rect,
        available_rect);
  }

  void Set(float device_scale_factor_val, int depth_val,
           int depth_per_component_val, bool is_monochrome_val,
           const cef_rect_t& rect_val, const cef_rect_t& available_rect_val) {
    device_scale_factor = device_scale_factor_val;
    depth = depth_val;
    depth_per_component = depth_per_component_val;
    // The C field is an int, so true is stored as 1.
    is_monochrome = is_monochrome_val;
    rect = rect_val;
    available_rect = available_rect_val;
  }
};

class CefMouseEvent : public cef_mouse_event_t {
 public:
  // There is no size to set, and modifiers starts as EVENTFLAG_NONE.
  CefMouseEvent() : cef_mouse_event_t{} {}
};

#endif  // CEF_INCLUDE_INTERNAL_CEF_TYPES_WRAPPERS_H_

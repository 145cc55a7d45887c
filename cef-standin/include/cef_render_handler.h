// Windowless rendering: geometry questions and painted frames. Called on the
// UI thread.
#ifndef CEF_INCLUDE_CEF_RENDER_HANDLER_H_
#define CEF_INCLUDE_CEF_RENDER_HANDLER_H_

#include <vector>

#include "include/cef_accessibility_handler.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_drag_data.h"

// Stands in for a window when a browser has none: CEF asks it where and how large the view is, and
// it receives the resulting pixels. GetViewRect and OnPaint are pure because windowless rendering
// cannot work without a size and a target. The other methods have defaults that do nothing or
// decline. Popup widgets such as select lists arrive as a separate layer, which the embedder draws
// over the view.
class CefRenderHandler : public virtual CefBaseRefCounted {
 public:
  using DragOperation = cef_drag_operations_mask_t;
  using DragOperationsMask = cef_drag_operations_mask_t;
  using PaintElementType = cef_paint_element_type_t;
  using RectList = std::vector<CefRect>;
  using TextInputMode = cef_text_input_mode_t;

  virtual CefRefPtr<CefAccessibilityHandler> GetAccessibilityHandler() {
    return nullptr;
  }
  virtual bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
    return false;
  }
  // Fill in a non-empty rectangle, in view coordinates rather than device pixels.
  virtual void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) = 0;
  virtual bool GetScreenPoint(CefRefPtr<CefBrowser> browser, int viewX,
                              int viewY, int& screenX, int& screenY) {
    return false;
  }
  // Return true after setting the scale factor: an 800x600 view at scale 2 is painted as 1600x1200
  // pixels.
  virtual bool GetScreenInfo(CefRefPtr<CefBrowser> browser,
                             CefScreenInfo& screen_info) {
    return false;
  }
  // On show, OnPopupSize follows with the place, then OnPaint with type PET_POPUP; on hide, drop
  // the layer and repaint the view beneath.
  virtual void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {}
  virtual void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) {}
  // buffer holds width * height * 4 bytes of BGRA, 1,920,000 for 800x600, and row y starts at y *
  // width * 4. Copy what you need, as it is valid only during the call.
  virtual void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type,
                       const RectList& dirtyRects, const void* buffer,
                       int width, int height) = 0;
  // Takes the place of OnPaint when shared textures are enabled.
  virtual void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                                  PaintElementType type,
                                  const RectList& dirtyRects,
                                  const CefAcceleratedPaintInfo& info) {}
  virtual void GetTouchHandleSize(CefRefPtr<CefBrowser> browser,
                                  cef_horizontal_alignment_t orientation,
                                  CefSize& size) {}
  virtual void OnTouchHandleStateChanged(CefRefPtr<CefBrowser> browser,
                                         const CefTouchHandleState& state) {}
  // False abandons the drag.
  virtual bool StartDragging(CefRefPtr<CefBrowser> browser,
                             CefRefPtr<CefDragData> drag_data,
                             DragOperationsMask allowed_ops, int x, int y) {
    return false;
  }
  virtual void UpdateDragCursor(CefRefPtr<CefBrowser> browser,
                                DragOperation operation) {}
  virtual void OnScrollOffsetChanged(CefRefPtr<CefBrowser> browser, double x,
                                     double y) {}
  virtual void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser,
                                            const CefRange& selected_range,
                                            const RectList& character_bounds) {}
  virtual void OnTextSelectionChanged(CefRefPtr<CefBrowser> browser,
                                      const CefString& selected_text,
                                      const CefRange& selected_range) {}
  virtual void OnVirtualKeyboardRequested(CefRefPtr<CefBrowser> browser,
                                          TextInputMode input_mode) {}
};

#endif  // CEF_INCLUDE_CEF_RENDER_HANDLER_H_

// Popups (a <select>'s list and the like) drawn into the view's frame, for
// an embedder that asked for it: it then gets one frame of the view's size,
// what the user should see, instead of the popup's own paints. Wraps either
// deliverable's render handler, which keeps the frames (FrameStore) and
// answers everything else; without composing, every call goes to it as it
// came. CEF's UI thread, but compose(), which any thread may call.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_POPUPCOMPOSITINGRENDERHANDLER_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_POPUPCOMPOSITINGRENDERHANDLER_H_

#include <atomic>

#include "FrameStore.h"
#include "OwnBrowser.h"
#include "PopupCompositor.h"
#include "include/cef_render_handler.h"

namespace ondrel {

class PopupCompositingRenderHandler : public CefRenderHandler {
 public:
  // |view| is the render handler wrapped, a CefRenderHandler and FrameStore.
  template <class ViewHandler>
  explicit PopupCompositingRenderHandler(CefRefPtr<ViewHandler> view) : view(view), frames(*view) {}
  PopupCompositingRenderHandler(const PopupCompositingRenderHandler&) = delete;
  PopupCompositingRenderHandler& operator=(const PopupCompositingRenderHandler&) = delete;

  // Whether popups are drawn into the view's frame from the next paint on.
  void compose(bool on) { composing = on; }

  // CefRenderHandler methods the wrapped handler answers:
  CefRefPtr<CefAccessibilityHandler> GetAccessibilityHandler() override;
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser,
                      int viewX,
                      int viewY,
                      int& screenX,
                      int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) override;
  void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                          PaintElementType type,
                          const RectList& dirtyRects,
                          const CefAcceleratedPaintInfo& info) override;
  void GetTouchHandleSize(CefRefPtr<CefBrowser> browser,
                          cef_horizontal_alignment_t orientation,
                          CefSize& size) override;
  void OnTouchHandleStateChanged(CefRefPtr<CefBrowser> browser,
                                 const CefTouchHandleState& state) override;
  bool StartDragging(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefDragData> drag_data,
                     DragOperationsMask allowed_ops,
                     int x,
                     int y) override;
  void UpdateDragCursor(CefRefPtr<CefBrowser> browser, DragOperation operation) override;
  void OnScrollOffsetChanged(CefRefPtr<CefBrowser> browser, double x, double y) override;
  void OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser,
                                    const CefRange& selected_range,
                                    const RectList& character_bounds) override;
  void OnTextSelectionChanged(CefRefPtr<CefBrowser> browser,
                              const CefString& selected_text,
                              const CefRange& selected_range) override;
  void OnVirtualKeyboardRequested(CefRefPtr<CefBrowser> browser, TextInputMode input_mode) override;
  // And those that composing changes:
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser,
               PaintElementType type,
               const RectList& dirtyRects,
               const void* buffer,
               int width,
               int height) override;

 private:
  void paintComposed(PaintElementType type, const void* buffer, int width, int height);

  const CefRefPtr<CefRenderHandler> view;
  FrameStore& frames;  // |view| itself.
  std::atomic<bool> composing{false};
  PopupCompositor popups;  // CEF's UI thread only.
  OwnBrowser own;          // Another browser of the same client is ignored.

  IMPLEMENT_REFCOUNTING(PopupCompositingRenderHandler);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_POPUPCOMPOSITINGRENDERHANDLER_H_

/*
 * Stands between CEF and a wrapped render handler and draws popups into the view's frames, so that
 * the receiver gets whole pictures. Most callbacks go straight to the wrapped handler; those on
 * scale, popup state and painting also feed the popup compositor, but only for the handler's own
 * browser. While composing, OnPaint() sends that browser's pixels to paintComposed() and the
 * wrapped handler does not see them; otherwise it gets them as they come. CEF reports popup
 * visibility, size and pixels separately, so the compositor carries that state from one call to
 * the next.
 */
#include "PopupCompositingRenderHandler.h"

#include "include/base/cef_logging.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

// Nothing to put back: the view is painted anew.
const PopupCompositor::FrameAccess kNoFrame{[](uint64_t, const void*, size_t) { return true; },
                                            [](uint64_t, void*, size_t) { return true; }};

}  // namespace

CefRefPtr<CefAccessibilityHandler> PopupCompositingRenderHandler::GetAccessibilityHandler() {
  return view->GetAccessibilityHandler();
}

bool PopupCompositingRenderHandler::GetRootScreenRect(CefRefPtr<CefBrowser> browser,
                                                      CefRect& rect) {
  return view->GetRootScreenRect(browser, rect);
}

void PopupCompositingRenderHandler::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  view->GetViewRect(browser, rect);
}

bool PopupCompositingRenderHandler::GetScreenPoint(CefRefPtr<CefBrowser> browser,
                                                   int viewX,
                                                   int viewY,
                                                   int& screenX,
                                                   int& screenY) {
  return view->GetScreenPoint(browser, viewX, viewY, screenX, screenY);
}

bool PopupCompositingRenderHandler::GetScreenInfo(CefRefPtr<CefBrowser> browser,
                                                  CefScreenInfo& screen_info) {
  CEF_REQUIRE_UI_THREAD();
  if (!view->GetScreenInfo(browser, screen_info))
    return false;
  // The scale is taken from what the wrapped handler has just filled in, so it must be asked
  // first. When it gives no answer, the compositor keeps the scale it had.
  if (own.is(browser))
    popups.setScale(screen_info.device_scale_factor);
  return true;
}

// Passed on even while composing: only the software frames of OnPaint() get popups drawn into
// them.
void PopupCompositingRenderHandler::OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                                                       PaintElementType type,
                                                       const RectList& dirtyRects,
                                                       const CefAcceleratedPaintInfo& info) {
  view->OnAcceleratedPaint(browser, type, dirtyRects, info);
}

void PopupCompositingRenderHandler::GetTouchHandleSize(CefRefPtr<CefBrowser> browser,
                                                       cef_horizontal_alignment_t orientation,
                                                       CefSize& size) {
  view->GetTouchHandleSize(browser, orientation, size);
}

void PopupCompositingRenderHandler::OnTouchHandleStateChanged(CefRefPtr<CefBrowser> browser,
                                                              const CefTouchHandleState& state) {
  view->OnTouchHandleStateChanged(browser, state);
}

// The wrapped handler decides: its false makes CEF abandon the drag.
bool PopupCompositingRenderHandler::StartDragging(CefRefPtr<CefBrowser> browser,
                                                  CefRefPtr<CefDragData> drag_data,
                                                  DragOperationsMask allowed_ops,
                                                  int x,
                                                  int y) {
  return view->StartDragging(browser, drag_data, allowed_ops, x, y);
}

void PopupCompositingRenderHandler::UpdateDragCursor(CefRefPtr<CefBrowser> browser,
                                                     DragOperation operation) {
  view->UpdateDragCursor(browser, operation);
}

void PopupCompositingRenderHandler::OnScrollOffsetChanged(CefRefPtr<CefBrowser> browser,
                                                          double x,
                                                          double y) {
  view->OnScrollOffsetChanged(browser, x, y);
}

void PopupCompositingRenderHandler::OnImeCompositionRangeChanged(CefRefPtr<CefBrowser> browser,
                                                                 const CefRange& selected_range,
                                                                 const RectList& character_bounds) {
  view->OnImeCompositionRangeChanged(browser, selected_range, character_bounds);
}

void PopupCompositingRenderHandler::OnTextSelectionChanged(CefRefPtr<CefBrowser> browser,
                                                           const CefString& selected_text,
                                                           const CefRange& selected_range) {
  view->OnTextSelectionChanged(browser, selected_text, selected_range);
}

void PopupCompositingRenderHandler::OnVirtualKeyboardRequested(CefRefPtr<CefBrowser> browser,
                                                               TextInputMode input_mode) {
  view->OnVirtualKeyboardRequested(browser, input_mode);
}

void PopupCompositingRenderHandler::OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) {
  CEF_REQUIRE_UI_THREAD();
  view->OnPopupShow(browser, show);
  // Another browser's popup must not touch the compositor, which keeps the state of one browser's
  // view and popup.
  if (!own.is(browser))
    return;
  popups.show(show, kNoFrame);
  // An opening popup needs no new view paint, as its own pixels come through OnPaint(). Without
  // composing, the wrapped handler got the popup by itself and no stored frame has to be replaced.
  if (show || !composing)
    return;
  // The frame kept still shows the popup that went: a popup that comes
  // before the view is painted again (CEF closes one popup and opens the
  // next before that paint) waits for the new view frame. CEF leaves the
  // view as it is when a popup goes: a new paint shows it without the
  // popup, as CEF's own windowless client asks for.
  popups.viewLost();
  // Asked for only after viewLost(), so that the compositor has already given up the old frame
  // when the new paint arrives.
  browser->GetHost()->Invalidate(PET_VIEW);
}

void PopupCompositingRenderHandler::OnPopupSize(CefRefPtr<CefBrowser> browser,
                                                const CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  view->OnPopupSize(browser, rect);
  // Kept even while not composing, so the position is known should composing start later.
  if (own.is(browser))
    popups.setRect(rect);
}

void PopupCompositingRenderHandler::OnPaint(CefRefPtr<CefBrowser> browser,
                                            PaintElementType type,
                                            const RectList& dirtyRects,
                                            const void* buffer,
                                            int width,
                                            int height) {
  CEF_REQUIRE_UI_THREAD();
  // The wrapped handler gets the pixels in two cases: composing is off, or the browser is not the
  // own one. Only the first goes on to update the compositor below.
  if (!composing || !own.is(browser)) {
    view->OnPaint(browser, type, dirtyRects, buffer, width, height);
    if (!own.is(browser))
      return;
    // Should composing start, the next popup is drawn into the last view
    // frame, where there is one. A popup shown now is not drawn.
    if (type == PET_VIEW)
      popups.viewPaintedAlone(width, height);
    else
      popups.viewLost();
    return;
  }
  VLOG(1) << "OnPaint";
  paintComposed(type, buffer, width, height);
}

// A view paint starts a new frame, while a popup paint reopens the last one and changes it. Either
// way a frame is delivered only after the compositor has handled it and returned true.
void PopupCompositingRenderHandler::paintComposed(PaintElementType type,
                                                  const void* buffer,
                                                  int width,
                                                  int height) {
  // An empty paint has no pixels to store or draw, and would otherwise replace the last good
  // frame.
  if (width <= 0 || height <= 0)
    return;
  if (type == PET_VIEW) {
    const auto frame = frames.storeFrame(buffer, width, height);
    // Runs between storing and delivering, with access to the stored frame, so that a popup on
    // show is in the picture before anyone receives it. If the frame could not be stored, nothing
    // is delivered.
    if (!frame || !popups.viewPainted(width, height, *frame))
      return;
    frames.deliverFrame(width, height, true);
    return;
  }
  // A width of 0 means that the compositor knows no view frame, so none is reopened. Reopening can
  // fail as well, and both cases end in the same empty result.
  const auto frame = popups.frameWidth() > 0
                         ? frames.reopenFrame(popups.frameWidth(), popups.frameHeight())
                         : std::nullopt;
  if (!frame) {
    // No view frame to draw it into yet: kept for the first one.
    popups.viewLost();
    // The popup's pixels are handed over with an access that touches no frame, and nothing is
    // delivered: the popup appears with the next view paint.
    popups.popupPainted(buffer, width, height, kNoFrame);
    return;
  }
  // |width| and |height| are the popup's here, so the delivery uses the view's size: a 200x100
  // popup over an 800x600 view delivers a frame of 800x600.
  if (popups.popupPainted(buffer, width, height, *frame))
    frames.deliverFrame(popups.frameWidth(), popups.frameHeight(), true);
}

}  // namespace ondrel

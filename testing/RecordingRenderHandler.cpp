/*
 * Answers CEF's off-screen rendering callbacks with preset values and keeps a log of them. Each
 * callback first appends a text entry to events, so a test can check order across different kinds
 * of call. OnPaint also adds to paints, which therefore runs in step with the OnPaint entries.
 * Neither list is emptied here, so entries pile up over the handler's life.
 */
#include "RecordingRenderHandler.h"

#include <cstring>

namespace ondrel::testing {

uint32_t Paint::pixel(int x, int y) const {
  return pixelAt(pixels, width, x, y);
}

bool RecordingRenderHandler::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect&) {
  events.push_back("GetRootScreenRect");
  return false;
}

void RecordingRenderHandler::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  events.push_back("GetViewRect");
  rect = viewRect;
}

bool RecordingRenderHandler::GetScreenPoint(CefRefPtr<CefBrowser>,
                                            int viewX,
                                            int viewY,
                                            int& screenX,
                                            int& screenY) {
  events.push_back("GetScreenPoint " + std::to_string(viewX) + "," + std::to_string(viewY));
  // The two offsets differ, so swapped axes show up in a test: view point 10,20 becomes screen
  // point 1010,520.
  screenX = viewX + 1000;
  screenY = viewY + 500;
  return true;
}

bool RecordingRenderHandler::GetScreenInfo(CefRefPtr<CefBrowser>, CefScreenInfo& info) {
  events.push_back("GetScreenInfo");
  if (scale == 0)
    return false;
  info.device_scale_factor = scale;
  return true;
}

void RecordingRenderHandler::OnPopupShow(CefRefPtr<CefBrowser>, bool show) {
  events.push_back("OnPopupShow " + std::to_string(show));
}

void RecordingRenderHandler::OnPopupSize(CefRefPtr<CefBrowser>, const CefRect& rect) {
  events.push_back("OnPopupSize " + std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
                   std::to_string(rect.width) + "," + std::to_string(rect.height));
}

void RecordingRenderHandler::OnPaint(CefRefPtr<CefBrowser>,
                                     PaintElementType type,
                                     const RectList&,
                                     const void* buffer,
                                     int width,
                                     int height) {
  events.push_back(std::string("OnPaint ") + (type == PET_VIEW ? "view " : "popup ") +
                   std::to_string(width) + "x" + std::to_string(height));
  Paint paint{type, width, height, {}};
  if (keepPixels) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // CEF's buffer is valid only during this call, hence the copy. Widening width first keeps the
    // product out of int arithmetic; 800x600 gives 1,920,000 bytes. Without keepPixels the vector
    // stays empty and Paint::pixel throws.
    paint.pixels.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
  }
  paints.push_back(std::move(paint));
}

}  // namespace ondrel::testing

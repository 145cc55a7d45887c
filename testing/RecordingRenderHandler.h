// A render handler for in-process tests: answers CEF's geometry questions
// from its fields and records what CEF asked and painted. Touched only on
// CEF's UI thread, which in these tests is the test's own thread.
#ifndef ONDREL_TESTING_RECORDINGRENDERHANDLER_H_
#define ONDREL_TESTING_RECORDINGRENDERHANDLER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "include/cef_render_handler.h"

namespace ondrel::testing {

struct Paint {
  cef_paint_element_type_t type;
  int width;
  int height;
  std::vector<uint8_t> pixels;  // B, G, R, A

  // The B, G, R, A bytes of the pixel at column |x|, row |y|.
  uint32_t pixel(int x, int y) const;
};

class RecordingRenderHandler : public CefRenderHandler {
 public:
  CefRect viewRect{0, 0, 800, 600};
  float scale = 0;  // 0: GetScreenInfo answers false.
  bool keepPixels = true;

  std::vector<std::string> events;
  std::vector<Paint> paints;

  // CefRenderHandler methods:
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser,
                      int viewX,
                      int viewY,
                      int& screenX,
                      int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) override;
  void OnPopupShow(CefRefPtr<CefBrowser> browser, bool show) override;
  void OnPopupSize(CefRefPtr<CefBrowser> browser, const CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser,
               PaintElementType type,
               const RectList& dirtyRects,
               const void* buffer,
               int width,
               int height) override;

 private:
  IMPLEMENT_REFCOUNTING(RecordingRenderHandler);
};

}  // namespace ondrel::testing

#endif  // ONDREL_TESTING_RECORDINGRENDERHANDLER_H_

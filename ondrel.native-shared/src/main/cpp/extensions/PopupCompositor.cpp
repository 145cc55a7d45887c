/*
 * Keeps copies, four bytes a pixel, of the popup's last frame and of the view's pixels beneath it,
 * and moves them through FrameAccess. A view paint makes the saved pixels stale, so they are
 * dropped and a shown popup is drawn again. A popup paint first puts the saved pixels back, then
 * draws at the current rectangle. That works because draw() saves what it is about to cover, with
 * drawnAt telling restore() where it belongs.
 */
#include "PopupCompositor.h"

#include <algorithm>
#include <cmath>

namespace ondrel {
namespace {

int toPixels(int length, float scale) {
  return static_cast<int>(std::lround(length * static_cast<double>(scale)));
}

}  // namespace

// Only hiding touches the frame: showing short-circuits past restore() and waits for pixels from
// popupPainted() or for the next view paint.
bool PopupCompositor::show(bool showing, const FrameAccess& frame) {
  const bool restored = showing || restore(frame);  // CEF repaints the view next.
  shown = showing;
  if (!showing)
    popupPixels.clear();
  return restored;
}

bool PopupCompositor::viewPainted(int width, int height, const FrameAccess& frame) {
  viewWidth = width;
  viewHeight = height;
  underPopup.clear();  // The view's new pixels are all in the frame now.
  return !shown || popupPixels.empty() || draw(frame);
}

void PopupCompositor::viewPaintedAlone(int width, int height) {
  viewWidth = width;
  viewHeight = height;
  underPopup.clear();
  shown = false;
  popupPixels.clear();
}

bool PopupCompositor::popupPainted(const void* pixels,
                                   int width,
                                   int height,
                                   const FrameAccess& frame) {
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  // Copied because viewPainted() draws the popup again from here when the view repaints and the
  // popup does not.
  popupPixels.assign(bytes, bytes + static_cast<size_t>(width) * height * 4);
  popupWidth = width;
  popupHeight = height;
  if (viewWidth == 0)
    return false;
  // Restoring must come first: otherwise draw() would save the old popup's pixels as if they were
  // the view's.
  return restore(frame) && draw(frame);
}

CefRect PopupCompositor::pixelRect() const {
  const int x = toPixels(popupRect.x, scale);
  const int y = toPixels(popupRect.y, scale);
  // Both edges are clamped, not the size: in a view 800 wide, a popup 300 wide at x 700 gives left
  // 700, right 800, width 100. One wholly outside gives an empty rectangle, never a negative size.
  const int left = std::clamp(x, 0, viewWidth);
  const int top = std::clamp(y, 0, viewHeight);
  const int right = std::clamp(x + popupWidth, 0, viewWidth);
  const int bottom = std::clamp(y + popupHeight, 0, viewHeight);
  return CefRect(left, top, right - left, bottom - top);
}

bool PopupCompositor::copyRect(const CefRect& rect,
                               std::vector<uint8_t>& pixels,
                               bool toFrame,
                               const FrameAccess& frame) const {
  const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
  pixels.resize(rowBytes * static_cast<size_t>(rect.height));
  for (int row = 0; row < rect.height; ++row) {
    const uint64_t offset =
        (static_cast<uint64_t>(rect.y + row) * static_cast<uint64_t>(viewWidth) + rect.x) * 4;
    uint8_t* line = pixels.data() + row * rowBytes;
    if (!(toFrame ? frame.write(offset, line, rowBytes) : frame.read(offset, line, rowBytes)))
      return false;
  }
  return true;
}

bool PopupCompositor::restore(const FrameAccess& frame) {
  const bool restored = underPopup.empty() || copyRect(drawnAt, underPopup, true, frame);
  underPopup.clear();
  return restored;
}

bool PopupCompositor::draw(const FrameAccess& frame) {
  drawnAt = pixelRect();
  // A save that failed halfway is dropped, so that no later restore() writes incomplete pixels
  // into the frame.
  if (!copyRect(drawnAt, underPopup, false, frame)) {
    underPopup.clear();
    return false;
  }
  // The popup's rows, each cut to the part inside the view.
  const int x = toPixels(popupRect.x, scale);
  const int y = toPixels(popupRect.y, scale);
  std::vector<uint8_t> rows(static_cast<size_t>(drawnAt.width) * drawnAt.height * 4);
  for (int row = 0; row < drawnAt.height; ++row) {
    // Skips the rows and columns clipped off at the top and left: with x at -20, drawnAt.x is 0
    // and each row starts 20 pixels in.
    const uint8_t* source =
        popupPixels.data() +
        (static_cast<size_t>(drawnAt.y - y + row) * popupWidth + (drawnAt.x - x)) * 4;
    std::copy(source, source + static_cast<size_t>(drawnAt.width) * 4,
              rows.begin() + static_cast<ptrdiff_t>(row) * drawnAt.width * 4);
  }
  return copyRect(drawnAt, rows, true, frame);
}

}  // namespace ondrel

#include "RenderHandler.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "GeometryAnswers.h"
#include "include/base/cef_logging.h"

namespace ondrel {
namespace {

std::string pointPayload(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

// One more, but never past what an int holds.
int enlarged(int length) {
  return length == INT_MAX ? length : length + 1;
}

}  // namespace

RenderHandler::RenderHandler(IPCHandler& ipcHandler,
                             const std::string& browserId,
                             const std::string& path, uint64_t size,
                             std::shared_ptr<const EventGroups> groups)
    : ipcHandler(ipcHandler), browserId(browserId), groups(std::move(groups)),
      file(path, size) {}

RenderHandler::~RenderHandler() {
  VLOG(1) << "destroying RenderHandler";
}

std::string RenderHandler::request(const char* prefix,
                                   const std::string& payload) {
  return ipcHandler.sendCommand(prefix + browserId, payload).get();
}

void RenderHandler::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  LOG(INFO) << "GetViewRect";
  try {
    CefRect answer = parseViewRect(request("browser_getViewRect_", ""));
    if (answer.width == 0 || answer.height == 0) {
      LOG(WARNING) << "zero-sized view rect, enlarging to avoid crash of renderer";
      answer.width = enlarged(answer.width);
      answer.height = enlarged(answer.height);
    }
    rect = answer;
  } catch (const std::exception& e) {
    LOG(ERROR) << "failed to retrieve view rect: " << e.what();
    rect = CefRect(0, 0, 1, 1);
  }
}

bool RenderHandler::GetRootScreenRect(CefRefPtr<CefBrowser>, CefRect& rect) {
  LOG(INFO) << "GetRootScreenRect";
  try {
    const std::optional<CefRect> answer =
        parseRootScreenRect(request("browser_getRootScreenRect_", ""));
    if (!answer)
      return false;
    rect = *answer;
    return true;
  } catch (const std::exception& e) {
    LOG(WARNING) << "failed to retrieve root screen rect: " << e.what();
    return false;
  }
}

bool RenderHandler::GetScreenInfo(CefRefPtr<CefBrowser>,
                                  CefScreenInfo& screen_info) {
  LOG(INFO) << "GetScreenInfo";
  try {
    const std::optional<CefScreenInfo> answer =
        parseScreenInfo(request("browser_getScreenInfo_", ""));
    if (!answer)
      return false;
    screen_info = *answer;
    scale = answer->device_scale_factor > 0 ? answer->device_scale_factor : 1.0f;
    return true;
  } catch (const std::exception& e) {
    LOG(WARNING) << "failed to retrieve screen info: " << e.what();
    return false;
  }
}

bool RenderHandler::GetScreenPoint(CefRefPtr<CefBrowser>, int viewX, int viewY,
                                   int& screenX, int& screenY) {
  try {
    const auto answer =
        parseScreenPoint(request("browser_getScreenPoint_", pointPayload(viewX, viewY)));
    if (!answer)
      return false;
    screenX = answer->first;
    screenY = answer->second;
    return true;
  } catch (const std::exception& e) {
    LOG(WARNING) << "failed to get screen point: " << e.what();
    return false;
  }
}

void RenderHandler::OnPaint(CefRefPtr<CefBrowser>, PaintElementType type,
                            const RectList&, const void* buffer, int width,
                            int height) {
  VLOG(1) << "OnPaint";
  if (groups->has(EventGroup::kPopup)) {
    paintComposited(type, buffer, width, height);
    return;
  }
  const uint64_t frameBytes =
      width > 0 && height > 0
          ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4
          : 0;
  // The only copy of the frame: straight into the peer's mapping.
  if (!writeFrame(buffer, frameBytes))
    return;
  // Should the popup group come, it draws into the view's frame: know
  // whether the file holds one.
  viewWidth = type == PET_VIEW ? width : 0;
  viewHeight = type == PET_VIEW ? height : 0;
  notifyPaint(width, height);
}

bool RenderHandler::writeFrame(const void* buffer, uint64_t bytes) {
  if (file.write(buffer, bytes))
    return true;
  return frameFileFailed();
}

bool RenderHandler::frameFileFailed() {
  if (!frameFileLost) {
    LOG(WARNING) << "the frame buffer file of browser " << browserId
                 << " no longer holds " << file.getSize()
                 << " bytes (truncated, or its filesystem is full): its frames are "
                    "not delivered until it does";
    frameFileLost = true;
  }
  return false;
}

void RenderHandler::notifyPaint(int width, int height) {
  try {
    request("browser_onPaint_", pointPayload(width, height));
  } catch (const std::exception& e) {
    LOG(WARNING) << "invocation of onPaint handler failed, event/frame likely "
                    "ignored: "
                 << e.what();
  }
}

void RenderHandler::OnPopupShow(CefRefPtr<CefBrowser>, bool show) {
  if (!show && popupShown && groups->has(EventGroup::kPopup))
    restoreUnderPopup();  // CEF repaints the view next, without it.
  popupShown = show;
  if (!show) {
    popupPixels.clear();
    underPopup.clear();
  }
}

void RenderHandler::OnPopupSize(CefRefPtr<CefBrowser>, const CefRect& rect) {
  popupRect = rect;
}

void RenderHandler::paintComposited(PaintElementType type, const void* buffer, int width,
                                    int height) {
  if (width <= 0 || height <= 0)
    return;
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4;
  if (type == PET_POPUP) {
    const auto* pixels = static_cast<const uint8_t*>(buffer);
    popupPixels.assign(pixels, pixels + bytes);
    popupWidth = width;
    popupHeight = height;
    if (viewWidth == 0)
      return;  // Nothing to draw it into yet.
    restoreUnderPopup();  // It may have moved.
  } else {
    if (!writeFrame(buffer, bytes))
      return;
    viewWidth = width;
    viewHeight = height;
    underPopup.clear();  // The view's new pixels are in the file now.
  }
  if (popupShown && !popupPixels.empty()) {
    saveUnderPopup();
    drawPopup();
  }
  notifyPaint(viewWidth, viewHeight);
}

CefRect RenderHandler::popupPixelRect() const {
  const int x = static_cast<int>(std::lround(popupRect.x * static_cast<double>(scale)));
  const int y = static_cast<int>(std::lround(popupRect.y * static_cast<double>(scale)));
  const int left = std::clamp(x, 0, viewWidth);
  const int top = std::clamp(y, 0, viewHeight);
  const int right = std::clamp(x + popupWidth, 0, viewWidth);
  const int bottom = std::clamp(y + popupHeight, 0, viewHeight);
  return CefRect(left, top, right - left, bottom - top);
}

bool RenderHandler::copyRect(const CefRect& rect, std::vector<uint8_t>& pixels, bool toFile) {
  const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
  pixels.resize(rowBytes * static_cast<size_t>(rect.height));
  for (int row = 0; row < rect.height; ++row) {
    const uint64_t offset =
        (static_cast<uint64_t>(rect.y + row) * static_cast<uint64_t>(viewWidth) + rect.x) * 4;
    uint8_t* line = pixels.data() + row * rowBytes;
    const bool copied =
        toFile ? file.writeAt(offset, line, rowBytes) : file.readAt(offset, line, rowBytes);
    if (!copied)
      return frameFileFailed();
  }
  return true;
}

void RenderHandler::saveUnderPopup() {
  popupDrawn = popupPixelRect();
  if (!copyRect(popupDrawn, underPopup, false))
    underPopup.clear();
}

void RenderHandler::restoreUnderPopup() {
  if (!underPopup.empty())
    copyRect(popupDrawn, underPopup, true);
  underPopup.clear();
}

void RenderHandler::drawPopup() {
  // The popup's rows, each cut to the part inside the view.
  const CefRect drawn = popupPixelRect();
  const int x = static_cast<int>(std::lround(popupRect.x * static_cast<double>(scale)));
  const int y = static_cast<int>(std::lround(popupRect.y * static_cast<double>(scale)));
  std::vector<uint8_t> rows(static_cast<size_t>(drawn.width) * drawn.height * 4);
  for (int row = 0; row < drawn.height; ++row) {
    const uint8_t* source = popupPixels.data() +
                            (static_cast<size_t>(drawn.y - y + row) * popupWidth + (drawn.x - x)) * 4;
    std::copy(source, source + static_cast<size_t>(drawn.width) * 4,
              rows.begin() + static_cast<size_t>(row) * drawn.width * 4);
  }
  copyRect(drawn, rows, true);
}

void RenderHandler::OnAcceleratedPaint(CefRefPtr<CefBrowser>, PaintElementType,
                                       const RectList&,
                                       const CefAcceleratedPaintInfo&) {
  VLOG(1) << "OnAcceleratedPaint";
  LOG(WARNING) << "OnAcceleratedPaint not implemented!";
}

}  // namespace ondrel

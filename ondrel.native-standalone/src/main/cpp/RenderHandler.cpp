#include "RenderHandler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "PayloadFields.h"
#include "include/base/cef_logging.h"

namespace ondrel {
namespace {

constexpr char kNull[] = "null";

CefRect toRect(const std::vector<std::string>& fields, size_t first) {
  return CefRect(toInt(fields[first]), toInt(fields[first + 1]),
                 toInt(fields[first + 2]), toInt(fields[first + 3]));
}

// A screen coordinate truncated toward zero; values no int can hold fail.
int toScreenCoordinate(const std::string& field) {
  const float value = toFloat(field);
  if (!std::isfinite(value) ||
      std::fabs(value) >= static_cast<float>(std::numeric_limits<int>::max()))
    throw std::out_of_range("stof");
  return static_cast<int>(value);
}

std::string pointPayload(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

}  // namespace

RenderHandler::RenderHandler(IPCHandler& ipcHandler,
                             const std::string& browserId,
                             const std::string& path, uint64_t size)
    : ipcHandler(ipcHandler), browserId(browserId), file(path, size) {}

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
    const auto fields = requireFields(request("browser_getViewRect_", ""), ',',
                                      4, "x,y,width,height");
    CefRect answer = toRect(fields, 0);
    if (answer.width == 0 || answer.height == 0) {
      LOG(WARNING) << "zero-sized view rect, enlarging to avoid crash of renderer";
      ++answer.width;
      ++answer.height;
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
    const std::string answer = request("browser_getRootScreenRect_", "");
    if (answer == kNull)
      return false;
    rect = toRect(requireFields(answer, ',', 4, "x,y,width,height"), 0);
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
    const std::string answer = request("browser_getScreenInfo_", "");
    if (answer == kNull)
      return false;
    const auto fields = requireFields(
        answer, ',', 12,
        "scale,depth,depthPerComponent,monochrome,rect x,y,width,height,"
        "available x,y,width,height");
    const float scale = toFloat(fields[0]);
    const int depth = toInt(fields[1]);
    const int depthPerComponent = toInt(fields[2]);
    const bool monochrome = toFlag(fields[3]);
    const CefRect screen = toRect(fields, 4);
    const CefRect available = toRect(fields, 8);
    screen_info.Set(scale, depth, depthPerComponent, monochrome, screen,
                    available);
    return true;
  } catch (const std::exception& e) {
    LOG(WARNING) << "failed to retrieve screen info: " << e.what();
    return false;
  }
}

bool RenderHandler::GetScreenPoint(CefRefPtr<CefBrowser>, int viewX, int viewY,
                                   int& screenX, int& screenY) {
  try {
    const std::string answer =
        request("browser_getScreenPoint_", pointPayload(viewX, viewY));
    if (answer == kNull)
      return false;
    const auto fields = requireFields(answer, ',', 2, "x,y");
    const int x = toScreenCoordinate(fields[0]);
    const int y = toScreenCoordinate(fields[1]);
    screenX = x;
    screenY = y;
    return true;
  } catch (const std::exception& e) {
    LOG(WARNING) << "failed to get screen point: " << e.what();
    return false;
  }
}

void RenderHandler::OnPaint(CefRefPtr<CefBrowser>, PaintElementType,
                            const RectList&, const void* buffer, int width,
                            int height) {
  VLOG(1) << "OnPaint";
  try {
    const uint64_t frameBytes =
        width > 0 && height > 0
            ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4
            : 0;
    // The only copy of the frame: straight into the peer's mapping.
    std::memcpy(file.getBuffer(), buffer, std::min(frameBytes, file.getSize()));
    request("browser_onPaint_", pointPayload(width, height));
  } catch (const std::exception& e) {
    LOG(WARNING) << "invocation of onPaint handler failed, event/frame likely "
                    "ignored: "
                 << e.what();
  }
}

void RenderHandler::OnAcceleratedPaint(CefRefPtr<CefBrowser>, PaintElementType,
                                       const RectList&,
                                       const CefAcceleratedPaintInfo&) {
  VLOG(1) << "OnAcceleratedPaint";
  LOG(WARNING) << "OnAcceleratedPaint not implemented!";
}

}  // namespace ondrel

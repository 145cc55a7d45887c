#include "RenderHandler.h"

#include <utility>

#include "GeometryAnswers.h"
#include "ViewRect.h"
#include "include/base/cef_logging.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

std::string pointPayload(int x, int y) {
  return std::to_string(x) + "," + std::to_string(y);
}

void warnPaintFailed(const std::exception& e) {
  LOG(WARNING) << "invocation of onPaint handler failed, event/frame likely ignored: " << e.what();
}

}  // namespace

// The two lambdas capture this, so a copy of fileAccess handed out by storeFrame or reopenFrame
// may be called only while the handler lives. frameFileFailed returns false, so a failed range
// copy is logged and still comes back as false.
RenderHandler::RenderHandler(IPCHandler& ipcHandler,
                             const std::string& browserId,
                             const std::string& path,
                             uint64_t size)
    : ipcHandler(ipcHandler), browserId(browserId), file(path, size) {
  fileAccess.write = [this](uint64_t offset, const void* source, size_t length) {
    return file.writeAt(offset, source, length) || frameFileFailed();
  };
  fileAccess.read = [this](uint64_t offset, void* target, size_t length) {
    return file.readAt(offset, target, length) || frameFileFailed();
  };
}

RenderHandler::~RenderHandler() {
  VLOG(1) << "destroying RenderHandler";
}

std::string RenderHandler::request(const char* prefix, const std::string& payload) {
  // get() blocks until the answer is there and rethrows a failure stored in its place, which is
  // why callers wrap this in a try block.
  return ipcHandler.sendCommand(prefix + browserId, payload).get();
}

void RenderHandler::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(browser)) {
    rect = CefRect(0, 0, 1, 1);  // Another browser's: none of this view.
    return;
  }
  VLOG(1) << "GetViewRect";
  try {
    CefRect answer = parseViewRect(request("browser_getViewRect_", ""));
    if (const char* warning = makeUsable(answer))
      LOG(WARNING) << warning;
    rect = answer;
  } catch (const std::exception& e) {
    LOG(ERROR) << "failed to retrieve view rect: " << e.what();
    rect = CefRect(0, 0, 1, 1);
  }
}

bool RenderHandler::GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(browser))
    return false;
  VLOG(1) << "GetRootScreenRect";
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

bool RenderHandler::GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(browser))
    return false;
  VLOG(1) << "GetScreenInfo";
  try {
    const std::optional<CefScreenInfo> answer =
        parseScreenInfo(request("browser_getScreenInfo_", ""));
    if (!answer)
      return false;
    screen_info = *answer;
    return true;
  } catch (const std::exception& e) {
    LOG(WARNING) << "failed to retrieve screen info: " << e.what();
    return false;
  }
}

bool RenderHandler::GetScreenPoint(CefRefPtr<CefBrowser> browser,
                                   int viewX,
                                   int viewY,
                                   int& screenX,
                                   int& screenY) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(browser))
    return false;
  try {
    const auto answer =
        parseScreenPoint(request("browser_getScreenPoint_", pointPayload(viewX, viewY)));
    if (!answer)
      return false;
    // Both outputs are set together after the whole answer has been parsed, so CEF never sees one
    // new coordinate beside an old one.
    screenX = answer->first;
    screenY = answer->second;
    return true;
  } catch (const std::exception& e) {
    LOG(WARNING) << "failed to get screen point: " << e.what();
    return false;
  }
}

void RenderHandler::OnPaint(CefRefPtr<CefBrowser> browser,
                            PaintElementType,
                            const RectList&,
                            const void* buffer,
                            int width,
                            int height) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(browser))
    return;
  VLOG(1) << "OnPaint";
  // Storing must come first: the peer may read the file as soon as the announcement arrives. A
  // frame that could not be stored is not announced.
  if (storeFrame(buffer, width, height))
    deliverFrame(width, height, false);
}

std::optional<FrameStore::Access> RenderHandler::storeFrame(const void* pixels,
                                                            int width,
                                                            int height) {
  CEF_REQUIRE_UI_THREAD();
  // Four bytes a pixel, widened before multiplying: 40000 by 20000 needs 3,200,000,000 bytes,
  // which would overflow an int. A width or height of zero or less counts as an empty frame rather
  // than wrapping to a huge size.
  const uint64_t frameBytes = width > 0 && height > 0
                                  ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4
                                  : 0;
  // The only copy of the frame: straight into the peer's mapping.
  if (!writeFrame(pixels, frameBytes))
    return std::nullopt;
  return fileAccess;
}

std::optional<FrameStore::Access> RenderHandler::reopenFrame(int, int) {
  CEF_REQUIRE_UI_THREAD();
  // The frame is still in the mapping, so there is nothing to reload and the size is not needed.
  return fileAccess;
}

bool RenderHandler::writeFrame(const void* buffer, uint64_t bytes) {
  // A frame larger than the file is cut to the mapped size and still counts as written. Only
  // success here clears the flag; a range copy through fileAccess that works leaves it set.
  if (file.write(buffer, bytes)) {
    frameFileLost = false;  // Should it be lost again, that is told too.
    return true;
  }
  return frameFileFailed();
}

bool RenderHandler::frameFileFailed() {
  // Warns on the change from working to lost only, however many frames or range copies fail in a
  // row. The constant false lets callers return this call directly as their own result.
  if (!frameFileLost) {
    LOG(WARNING) << "the frame buffer file of browser " << browserId << " no longer holds "
                 << file.getSize()
                 << " bytes (truncated, or its filesystem is full): its frames are "
                    "not delivered until it does";
    frameFileLost = true;
  }
  return false;
}

void RenderHandler::deliverFrame(int width, int height, bool) {
  CEF_REQUIRE_UI_THREAD();
  try {
    // The answer's text is dropped, but waiting for it matters: it keeps the next paint from
    // overwriting the file while the peer still takes this one. The payload is the size, such as
    // "800,600".
    request("browser_onPaint_", pointPayload(width, height));
  } catch (const ChannelClosed& e) {
    // Every later frame fails alike until the loop ends: told once, not for
    // every frame painted meanwhile.
    if (!std::exchange(channelClosedTold, true))
      warnPaintFailed(e);
  } catch (const std::exception& e) {
    // Other failures concern this one frame, so each is logged.
    warnPaintFailed(e);
  }
}

void RenderHandler::OnAcceleratedPaint(CefRefPtr<CefBrowser>,
                                       PaintElementType,
                                       const RectList&,
                                       const CefAcceleratedPaintInfo&) {
  VLOG(1) << "OnAcceleratedPaint";
  // Nothing is stored or announced for a frame that arrives this way.
  LOG(WARNING) << "OnAcceleratedPaint not implemented!";
}

}  // namespace ondrel

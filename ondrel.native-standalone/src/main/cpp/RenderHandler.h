// The host's render handler for one browser. CEF's geometry questions become
// requests to the Java peer ("browser_getViewRect_" + id, ...), and every
// painted frame is copied into the browser's frame buffer file and announced
// with "browser_onPaint_" + id. Callbacks run on CEF's UI thread (the main
// thread) and block it until the peer answers: no further frame is written
// before the peer has taken the last one.
#ifndef ONDREL_NATIVE_STANDALONE_RENDERHANDLER_H_
#define ONDREL_NATIVE_STANDALONE_RENDERHANDLER_H_

#include <cstdint>
#include <optional>
#include <string>

#include "FrameStore.h"
#include "IPCHandler.h"
#include "MemoryMappedFile.h"
#include "OwnBrowser.h"
#include "include/cef_render_handler.h"

namespace ondrel {

class RenderHandler : public CefRenderHandler, public FrameStore {
 public:
  // Maps the frame buffer file; throws when it cannot (MemoryMappedFile).
  RenderHandler(IPCHandler& ipcHandler,
                const std::string& browserId,
                const std::string& path,
                uint64_t size);
  RenderHandler(const RenderHandler&) = delete;
  RenderHandler& operator=(const RenderHandler&) = delete;
  ~RenderHandler() override;

  // CefRenderHandler methods:
  bool GetRootScreenRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  bool GetScreenPoint(CefRefPtr<CefBrowser> browser,
                      int viewX,
                      int viewY,
                      int& screenX,
                      int& screenY) override;
  bool GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) override;
  void OnPaint(CefRefPtr<CefBrowser> browser,
               PaintElementType type,
               const RectList& dirtyRects,
               const void* buffer,
               int width,
               int height) override;
  void OnAcceleratedPaint(CefRefPtr<CefBrowser> browser,
                          PaintElementType type,
                          const RectList& dirtyRects,
                          const CefAcceleratedPaintInfo& info) override;

  // FrameStore methods: the frame file holds the frame delivered last.
  std::optional<Access> storeFrame(const void* pixels, int width, int height) override;
  std::optional<Access> reopenFrame(int width, int height) override;
  void deliverFrame(int width, int height, bool keep) override;

 private:
  // Sends |prefix| + browser id and waits for the answer; throws the peer's
  // error text or the channel's failure.
  std::string request(const char* prefix, const std::string& payload);
  // Copies a frame of |bytes| to the file; false, warned once, when the
  // file has lost its backing.
  bool writeFrame(const void* buffer, uint64_t bytes);
  bool frameFileFailed();

  // Not owned; outlives every use: the channel is destroyed after CEF.
  IPCHandler& ipcHandler;
  const std::string browserId;

  // Used only on CEF's UI thread from here on.
  MemoryMappedFile file;
  bool frameFileLost = false;      // Warned once each time, not for every frame.
  bool channelClosedTold = false;  // Likewise for frames after the channel closed.
  Access fileAccess;               // The file, as ranges of bytes.

  OwnBrowser own;  // Another browser of the same client is ignored.

  IMPLEMENT_REFCOUNTING(RenderHandler);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_RENDERHANDLER_H_

// The JNI library's render handler: answers CEF's geometry questions by
// calling the Java render callback object and hands it every painted frame
// in a direct ByteBuffer: a new one per frame, which the Java side may keep,
// or one per browser, used again for every frame (FrameBuffers). Callbacks
// run on CEF's UI thread, attached to the VM on first use. A callback whose
// Java call fails (an exception, a null answer it cannot use) logs the
// failure and gives CEF its fixed failure result; no exception stays pending.
#ifndef ONDREL_NATIVE_JNI_RENDERHANDLER_H_
#define ONDREL_NATIVE_JNI_RENDERHANDLER_H_

#include <jni.h>

#include <cstdint>
#include <optional>

#include "FrameStore.h"
#include "JavaCalls.h"
#include "OwnBrowser.h"
#include "include/cef_render_handler.h"

namespace ondrel {

// How frames reach the Java side.
enum class FrameBuffers {
  // A new buffer of the frame's size for each: the Java side may keep it,
  // and the JVM frees it only once collected.
  kNewEach,
  // One buffer per browser, of the largest frame so far, the frame in its
  // first width x height x 4 bytes: valid during the call only, and no
  // memory is taken per frame.
  kReused,
};

class RenderHandler : public CefRenderHandler, public FrameStore {
 public:
  // On the Java thread of createBrowser, with its environment.
  RenderHandler(JNIEnv* env, jobject renderCallback, FrameBuffers buffers = FrameBuffers::kNewEach);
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

  // The four int fields of a tiberwick.cef.Rectangle.
  CefRect convertJavaRect(JNIEnv* env, jobject rectangle);

  // FrameStore methods. The Java side must not write into a frame's
  // buffer: a kept one, or the one reused, is read again.
  std::optional<Access> storeFrame(const void* pixels, int width, int height) override;
  std::optional<Access> reopenFrame(int width, int height) override;
  void deliverFrame(int width, int height, bool keep) override;

 private:
  // A new direct buffer of |bytes|, and its address; throws when there is none.
  LocalRef<jobject> newFrame(JNIEnv* env, int64_t bytes, void*& address);
  // A new frame of |bytes| as the next to deliver, |source| copied into it.
  std::optional<Access> prepareFrame(const void* source, int64_t bytes);
  // The same in the reused buffer, made larger when the frame needs it.
  std::optional<Access> prepareReusedFrame(const void* source, int64_t bytes);
  // Replaces a global reference, deleting the old one.
  void replace(JNIEnv* env, jobject& ref, jobject with);

  // Set once in the constructor, read on CEF's UI thread afterwards.
  jobject renderCallback;  // Global reference.
  jclass byteBufferClass;  // Global reference.
  jmethodID allocateDirectMID;
  jfieldID rectXField;
  jfieldID rectYField;
  jfieldID rectWidthField;
  jfieldID rectHeightField;
  const FrameBuffers buffers;

  // CEF's UI thread only; global references.
  jobject nextFrame = nullptr;  // Prepared, not yet delivered.
  jobject keptFrame = nullptr;  // Delivered last, with keep (kNewEach).
  jobject reused = nullptr;     // kReused: every frame's buffer.
  void* reusedPixels = nullptr;
  int64_t reusedBytes = 0;

  OwnBrowser own;  // Another browser of the same client is ignored.

  IMPLEMENT_REFCOUNTING(RenderHandler);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_RENDERHANDLER_H_

// The JNI library's render handler: answers CEF's geometry questions by
// calling the Java render callback object and hands it every painted frame
// as a new direct ByteBuffer. Callbacks run on CEF's UI thread, attached to
// the VM on first use. A callback whose Java call fails (an exception, a
// null answer it cannot use) logs the failure and gives CEF its fixed
// failure result; no exception stays pending.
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

class RenderHandler : public CefRenderHandler, public FrameStore {
 public:
  // On the Java thread of createBrowser, with its environment.
  RenderHandler(JNIEnv* env, jobject renderCallback);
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

  // FrameStore methods: each frame is a new direct buffer, which the Java
  // side must not write into: a kept one is read again.
  std::optional<Access> storeFrame(const void* pixels, int width, int height) override;
  std::optional<Access> reopenFrame(int width, int height) override;
  void deliverFrame(int width, int height, bool keep) override;

 private:
  // A new direct buffer of |bytes|, and its address; throws when there is none.
  LocalRef<jobject> newFrame(JNIEnv* env, int64_t bytes, void*& address);
  // A new frame of |bytes| as the next to deliver, |source| copied into it.
  std::optional<Access> prepareFrame(const void* source, int64_t bytes);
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

  // CEF's UI thread only; global references.
  jobject nextFrame = nullptr;  // Prepared, not yet delivered.
  jobject keptFrame = nullptr;  // Delivered last, with keep.

  OwnBrowser own;  // Another browser of the same client is ignored.

  IMPLEMENT_REFCOUNTING(RenderHandler);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_JNI_RENDERHANDLER_H_

/*
 * Answers CEF's questions about the view and the screen by calling a Java callback object, and
 * hands that object the painted frames in direct byte buffers. A frame takes two steps: it is
 * first copied into a buffer held by nextFrame, and deliverFrame then passes that buffer to Java's
 * onPaint and clears nextFrame. Between the two, storeFrame and reopenFrame give their caller
 * access to the bytes, so a frame can be changed before it is delivered. Buffers are either new
 * for each frame or one that is reused, and the mode decides what reopenFrame goes back to. Java
 * failures end here as a logged error and a fallback answer.
 */
#include "RenderHandler.h"

#include <climits>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "JNIHelper.h"
#include "JavaCalls.h"
#include "JavaMembers.h"
#include "ViewRect.h"
#include "include/base/cef_logging.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

// Method or field IDs found on the class of |object|; null (logged, the
// lookup's exception cleared) when it lacks them.
jmethodID methodOfObject(JNIEnv* env, jobject object, const JavaMember& member) {
  // GetObjectClass makes a local reference; the wrapper frees it at once, since on an attached CEF
  // thread there may be no return to Java that would.
  LocalRef<jclass> clazz(env, env->GetObjectClass(object));
  return methodOf(env, clazz.get(), member);
}

jfieldID fieldOfObject(JNIEnv* env, jobject object, const JavaMember& member) {
  LocalRef<jclass> clazz(env, env->GetObjectClass(object));
  return fieldOf(env, clazz.get(), member);
}

// A frame in memory as ranges of bytes; a range outside it is refused.
FrameStore::Access memoryAccess(uint8_t* frame, int64_t bytes) {
  // |bytes| must not be negative: as an unsigned number it would become huge and let every range
  // through.
  const auto inside = [size = static_cast<uint64_t>(bytes)](uint64_t offset, size_t length) {
    // Compares by subtraction because offset + length could wrap round. For a frame of 100 bytes,
    // offset 96 with length 8 fails, as 8 is more than the 4 left; offset 100 with length 0
    // passes.
    return offset <= size && length <= size - offset;
  };
  // The first function writes into the frame, the second reads from it. Both hold the bare address
  // and keep no reference to the Java buffer, so they may be used only while the handler still
  // holds that buffer.
  return {[frame, inside](uint64_t offset, const void* source, size_t length) {
            if (!inside(offset, length))
              return false;
            std::memcpy(frame + offset, source, length);
            return true;
          },
          [frame, inside](uint64_t offset, void* target, size_t length) {
            if (!inside(offset, length))
              return false;
            std::memcpy(target, frame + offset, length);
            return true;
          }};
}

}  // namespace

// The callback arrives as a local reference, good only for the current native call, so a global
// one is kept. The IDs start as null and stay so when a lookup fails: the constructor does not
// throw, and the calls that need them report it later.
RenderHandler::RenderHandler(JNIEnv* env, jobject renderCallback, FrameBuffers buffers)
    : renderCallback(env->NewGlobalRef(renderCallback)),
      byteBufferClass(nullptr),
      allocateDirectMID(nullptr),
      rectXField(nullptr),
      rectYField(nullptr),
      rectWidthField(nullptr),
      rectHeightField(nullptr),
      buffers(buffers) {
  LocalRef<jclass> byteBuffer(env, JNIHelper::ResolveClass(env, "java/nio/ByteBuffer"));
  // ResolveClass leaves its exception pending on failure, and few JNI functions may be called with
  // one pending.
  env->ExceptionClear();
  if (byteBuffer) {
    // Held globally because newFrame calls a static method on the class later, from other native
    // calls and threads.
    byteBufferClass = static_cast<jclass>(env->NewGlobalRef(byteBuffer.get()));
    allocateDirectMID =
        env->GetStaticMethodID(byteBufferClass, "allocateDirect", "(I)Ljava/nio/ByteBuffer;");
    env->ExceptionClear();
  }
  if (!allocateDirectMID)
    LOG(ERROR) << "allocateDirect method not found";

  LocalRef<jclass> rectangle(env, JNIHelper::ResolveClass(env, java::kRectangleX.className));
  env->ExceptionClear();
  if (rectangle) {
    // A failed lookup leaves an exception pending: cleared after each, so
    // the next lookup is not made with one.
    rectXField = fieldOf(env, rectangle.get(), java::kRectangleX);
    rectYField = fieldOf(env, rectangle.get(), java::kRectangleY);
    rectWidthField = fieldOf(env, rectangle.get(), java::kRectangleWidth);
    rectHeightField = fieldOf(env, rectangle.get(), java::kRectangleHeight);
  }
}

RenderHandler::~RenderHandler() {
  VLOG(1) << "destroying RenderHandler";
  // A destructor must not let an exception out, and GetJNIEnv throws when the VM refuses to attach
  // the thread.
  try {
    // The last reference may go on a CEF thread the VM does not know yet.
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    env->DeleteGlobalRef(renderCallback);
    if (byteBufferClass)
      env->DeleteGlobalRef(byteBufferClass);
    // nextFrame is still set here if a frame was prepared and not delivered.
    for (jobject frame : {nextFrame, keptFrame, reused}) {
      if (frame)
        env->DeleteGlobalRef(frame);
    }
  } catch (const std::exception& e) {
    LOG(ERROR) << "releasing the render callback failed: " << e.what();
  }
}

// |rectangle| must not be null; the callers check that first. A Rectangle of x 10, y 20, width 800
// and height 600 becomes CefRect(10, 20, 800, 600).
CefRect RenderHandler::convertJavaRect(JNIEnv* env, jobject rectangle) {
  if (!rectXField || !rectYField || !rectWidthField || !rectHeightField)
    throw JavaCallFailed("the fields of tiberwick.cef.Rectangle are unknown");
  return CefRect(env->GetIntField(rectangle, rectXField), env->GetIntField(rectangle, rectYField),
                 env->GetIntField(rectangle, rectWidthField),
                 env->GetIntField(rectangle, rectHeightField));
}

void RenderHandler::GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(browser)) {
    rect = CefRect(0, 0, 1, 1);  // Another browser's: none of this view.
    return;
  }
  VLOG(1) << "GetViewRect";
  try {
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    // Looked up at the first call and then shared by all handlers, which is why every callback
    // object must have the same class.
    static const jmethodID getViewRectMID = methodOfObject(env, renderCallback, java::kGetViewRect);
    LocalRef<jobject> answer = callForObject(env, renderCallback, getViewRectMID, "getViewRect");
    // Null is not accepted here: this callback has no way to tell CEF "no answer", so it goes to
    // the catch block and its 1 by 1 rectangle.
    CefRect view = convertJavaRect(env, requireNonNull(answer.get(), "getViewRect's answer"));
    if (const char* warning = makeUsable(view))
      LOG(WARNING) << warning;
    // Set only once everything has worked; a warning from makeUsable does not stop the view from
    // being used.
    rect = view;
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
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    static const jmethodID getRootScreenRectMID =
        methodOfObject(env, renderCallback, java::kGetRootScreenRect);
    LocalRef<jobject> answer =
        callForObject(env, renderCallback, getRootScreenRectMID, "getRootScreenRect");
    // A null from Java is a valid "no answer", not an error: false tells CEF to do without, and
    // nothing is logged.
    if (!answer)
      return false;
    rect = convertJavaRect(env, answer.get());
    return true;
  } catch (const std::exception& e) {
    LOG(ERROR) << "failed to retrieve root screen rect: " << e.what();
    return false;
  }
}

bool RenderHandler::GetScreenInfo(CefRefPtr<CefBrowser> browser, CefScreenInfo& screen_info) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(browser))
    return false;
  VLOG(1) << "GetScreenInfo";
  try {
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    static const jmethodID getScreenInfoMID =
        methodOfObject(env, renderCallback, java::kGetScreenInfo);
    LocalRef<jobject> info = callForObject(env, renderCallback, getScreenInfoMID, "getScreenInfo");
    if (!info)
      return false;

    // These lookups need an object to take the class from, so they must stay below the null check.
    // The first ScreenInfo that Java returns settles them for the whole process.
    static const jfieldID scaleFactorField = fieldOfObject(env, info.get(), java::kScreenScale);
    static const jfieldID depthField = fieldOfObject(env, info.get(), java::kScreenDepth);
    static const jfieldID depthPerComponentField =
        fieldOfObject(env, info.get(), java::kScreenDepthPerComponent);
    static const jfieldID monochromeField = fieldOfObject(env, info.get(), java::kScreenMonochrome);
    static const jfieldID rectField = fieldOfObject(env, info.get(), java::kScreenRect);
    static const jfieldID rectAvailableField =
        fieldOfObject(env, info.get(), java::kScreenAvailableRect);

    // A null field ID must not reach JNI, so each is checked as it is used; the error then names
    // the field that is missing.
    LocalRef<jobject> screen(
        env, env->GetObjectField(info.get(), requireNonNull(rectField, "ScreenInfo.rect")));
    LocalRef<jobject> available(
        env, env->GetObjectField(info.get(),
                                 requireNonNull(rectAvailableField, "ScreenInfo.availableRect")));
    const CefRect screenRect =
        convertJavaRect(env, requireNonNull(screen.get(), "ScreenInfo.rect's value"));
    const CefRect availableRect =
        convertJavaRect(env, requireNonNull(available.get(), "ScreenInfo.availableRect's value"));
    const jboolean monochrome = env->GetBooleanField(
        info.get(), requireNonNull(monochromeField, "ScreenInfo.isMonochrome"));
    const jint depthPerComponent = env->GetIntField(
        info.get(), requireNonNull(depthPerComponentField, "ScreenInfo.colorDepthPerComponent"));
    const jint depth =
        env->GetIntField(info.get(), requireNonNull(depthField, "ScreenInfo.colorDepth"));
    const jfloat scale = env->GetFloatField(
        info.get(), requireNonNull(scaleFactorField, "ScreenInfo.deviceScaleFactor"));

    // Comes after all the reads, so when one of them fails, |screen_info| is still as CEF passed
    // it in.
    screen_info.Set(scale, depth, depthPerComponent, monochrome == JNI_TRUE, screenRect,
                    availableRect);
    return true;
  } catch (const std::exception& e) {
    LOG(ERROR) << "failed to retrieve screen info: " << e.what();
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
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    static const jmethodID getScreenPointMID =
        methodOfObject(env, renderCallback, java::kGetScreenPoint);
    // The casts make the arguments exactly the two jints that the method's descriptor promises, as
    // nothing converts them in a variable argument list.
    LocalRef<jobject> point =
        callForObject(env, renderCallback, getScreenPointMID, "getScreenPoint",
                      static_cast<jint>(viewX), static_cast<jint>(viewY));
    if (!point)
      return false;
    static const jfieldID xField = fieldOfObject(env, point.get(), java::kPointX);
    static const jfieldID yField = fieldOfObject(env, point.get(), java::kPointY);
    const jint x = env->GetIntField(point.get(), requireNonNull(xField, "Point.x"));
    const jint y = env->GetIntField(point.get(), requireNonNull(yField, "Point.y"));
    // Written after both reads have succeeded, so a failure on y does not leave CEF with a new x
    // and an old y.
    screenX = x;
    screenY = y;
    return true;
  } catch (const std::exception& e) {
    LOG(ERROR) << "failed to get screen point: " << e.what();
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
  // Four bytes for each pixel, in 64 bits so that the product cannot overflow an int: 1920 by 1080
  // gives 8294400. A width or height of 0 or less counts as no bytes.
  const int64_t bytes = width > 0 && height > 0 ? int64_t{width} * height * 4 : 0;
  // A frame that could not be prepared has been logged and is dropped; there is nothing to deliver
  // then. The false means that reopenFrame cannot go back to this frame in the kNewEach mode.
  if (prepareFrame(buffer, bytes))
    deliverFrame(width, height, false);
}

// Does only the first step: the frame waits in nextFrame until deliverFrame is called with the
// same size. A second store before that replaces the waiting frame.
std::optional<FrameStore::Access> RenderHandler::storeFrame(const void* pixels,
                                                            int width,
                                                            int height) {
  return prepareFrame(pixels, int64_t{width} * height * 4);
}

std::optional<FrameStore::Access> RenderHandler::reopenFrame(int width, int height) {
  CEF_REQUIRE_UI_THREAD();
  const int64_t bytes = int64_t{width} * height * 4;
  try {
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    if (buffers == FrameBuffers::kReused) {
      // The last frame is still where it was delivered from.
      if (!reused || reusedBytes < bytes)
        return std::nullopt;
      // A second reference to the same buffer: deliverFrame will delete the one in nextFrame, and
      // |reused| must survive that.
      replace(env, nextFrame, env->NewGlobalRef(reused));
      return memoryAccess(static_cast<uint8_t*>(reusedPixels), bytes);
    }
    // keptFrame is set only if the last delivery asked to keep its frame. The capacity check also
    // turns away a larger size than was kept, since the copy would read past its end.
    if (!keptFrame || env->GetDirectBufferCapacity(keptFrame) < bytes)
      return std::nullopt;
    // Copied into a new buffer, because the kept one has already been handed to Java, which may
    // still be reading it.
    return prepareFrame(env->GetDirectBufferAddress(keptFrame), bytes);
  } catch (const std::exception& e) {
    LOG(ERROR) << "frame dropped: " << e.what();
    return std::nullopt;
  }
}

// |source| must have at least |bytes| readable bytes. An empty result means that the frame is lost
// and the reason logged.
std::optional<FrameStore::Access> RenderHandler::prepareFrame(const void* source, int64_t bytes) {
  CEF_REQUIRE_UI_THREAD();
  if (buffers == FrameBuffers::kReused)
    return prepareReusedFrame(source, bytes);
  try {
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    void* pixels = nullptr;
    LocalRef<jobject> frame = newFrame(env, bytes, pixels);
    // The only copy of the frame.
    std::memcpy(pixels, source, static_cast<size_t>(bytes));
    // newFrame's reference is local and ends with this block, while the frame has to last until
    // deliverFrame.
    replace(env, nextFrame, env->NewGlobalRef(frame.get()));
    return memoryAccess(static_cast<uint8_t*>(pixels), bytes);
  } catch (const std::exception& e) {
    LOG(ERROR) << "frame dropped: " << e.what();
    return std::nullopt;
  }
}

std::optional<FrameStore::Access> RenderHandler::prepareReusedFrame(const void* source,
                                                                    int64_t bytes) {
  try {
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    // After a frame of 800 by 600, 1920000 bytes, one of 640 by 480 needs 1228800 and fits in the
    // same buffer; 1024 by 768 needs 3145728 and takes a new one.
    if (!reused || reusedBytes < bytes) {
      // Never smaller: a view that shrinks and grows back takes nothing new.
      void* pixels = nullptr;
      LocalRef<jobject> frame = newFrame(env, bytes, pixels);
      // Reached only if newFrame succeeded. When it throws, |reused|, its address and its size are
      // all still those of the old buffer and go on matching.
      replace(env, reused, env->NewGlobalRef(frame.get()));
      reusedPixels = pixels;
      reusedBytes = bytes;
    }
    // The only copy of the frame.
    std::memcpy(reusedPixels, source, static_cast<size_t>(bytes));
    // Java gets this same buffer for each frame, so the next paint overwrites what it was given
    // before.
    replace(env, nextFrame, env->NewGlobalRef(reused));
    return memoryAccess(static_cast<uint8_t*>(reusedPixels), bytes);
  } catch (const std::exception& e) {
    LOG(ERROR) << "frame dropped: " << e.what();
    return std::nullopt;
  }
}

// Ends the life of nextFrame whether or not Java accepts the frame: a failed delivery is logged,
// not tried again.
void RenderHandler::deliverFrame(int width, int height, bool keep) {
  CEF_REQUIRE_UI_THREAD();
  try {
    JNIEnv* env = JNIHelper::GetJNIEnv(true);
    // Released whatever the call does; a kept frame has a reference of its own.
    const std::unique_ptr<_jobject, std::function<void(jobject)>> frame(
        std::exchange(nextFrame, nullptr), [env](jobject ref) { env->DeleteGlobalRef(ref); });
    // Done before the Java call, so a frame to be kept is kept even if onPaint throws. Without
    // |keep| the earlier kept frame is let go. The reused mode needs none of this, as |reused|
    // stays.
    if (buffers == FrameBuffers::kNewEach)
      replace(env, keptFrame, keep ? env->NewGlobalRef(frame.get()) : nullptr);
    static const jmethodID onPaintMID = methodOfObject(env, renderCallback, java::kOnPaint);
    // The Java side owns the buffer from here on.
    env->CallVoidMethod(renderCallback, requireNonNull(onPaintMID, "onPaint"), frame.get(),
                        static_cast<jint>(width), static_cast<jint>(height));
    // Also clears the exception; left pending, it would upset the next JNI call on this thread.
    throwIfJavaFailed(env, "onPaint");
  } catch (const std::exception& e) {
    LOG(ERROR) << "frame dropped: " << e.what();
  }
}

// Takes over the global reference |with|, which may be null, and frees the old one. Callers pass a
// fresh reference, not the one already held, as that would be deleted first.
void RenderHandler::replace(JNIEnv* env, jobject& ref, jobject with) {
  if (ref)
    env->DeleteGlobalRef(ref);
  ref = with;
}

LocalRef<jobject> RenderHandler::newFrame(JNIEnv* env, int64_t bytes, void*& address) {
  // allocateDirect takes a Java int, so 2147483647 bytes is the limit. A frame of 30000 by 20000
  // needs 2400000000 and is refused here; the cast below would otherwise cut the number short.
  if (bytes > INT_MAX)
    throw JavaCallFailed("a frame of " + std::to_string(bytes) +
                         " bytes does not fit a direct buffer");
  LocalRef<jobject> frame(
      env, env->CallStaticObjectMethod(requireNonNull(byteBufferClass, "java.nio.ByteBuffer"),
                                       requireNonNull(allocateDirectMID, "allocateDirect"),
                                       static_cast<jint>(bytes)));
  // Must come before the buffer is used: when Java cannot find the memory, an OutOfMemoryError is
  // pending and |frame| is null.
  throwIfJavaFailed(env, "allocateDirect");
  // The address stays valid only while something refers to the buffer, so callers turn the
  // returned local reference into a global one before they keep it.
  address = requireNonNull(
      env->GetDirectBufferAddress(requireNonNull(frame.get(), "allocateDirect's buffer")),
      "the direct buffer's address");
  return frame;
}

void RenderHandler::OnAcceleratedPaint(CefRefPtr<CefBrowser>,
                                       PaintElementType,
                                       const RectList&,
                                       const CefAcceleratedPaintInfo&) {
  VLOG(1) << "OnAcceleratedPaint";
  LOG(WARNING) << "OnAcceleratedPaint not implemented!";
}

}  // namespace ondrel

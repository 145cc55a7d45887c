// Where a render handler keeps a painted frame until its embedder has it:
// the frame buffer file, or a new Java buffer. Through it a render handler
// that wraps another (extensions/PopupCompositingRenderHandler.h) draws
// into a frame before it is delivered. CEF's UI thread only; no method
// throws: a failure is logged where it happens.
#ifndef ONDREL_NATIVE_SHARED_FRAMESTORE_H_
#define ONDREL_NATIVE_SHARED_FRAMESTORE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace ondrel {

class FrameStore {
 public:
  // Byte ranges of the frame being prepared, BGRA rows without padding;
  // each answers false when the copy failed.
  struct Access {
    std::function<bool(uint64_t offset, const void* source, size_t length)> write;
    std::function<bool(uint64_t offset, void* target, size_t length)> read;
  };

  virtual ~FrameStore() = default;

  // Copies |pixels|, a frame of |width| x |height|, as the next frame to
  // deliver; nothing when it cannot.
  virtual std::optional<Access> storeFrame(const void* pixels, int width, int height) = 0;
  // The frame delivered last with |keep|, of |width| x |height|, as the
  // next frame to deliver; nothing when none was kept.
  virtual std::optional<Access> reopenFrame(int width, int height) = 0;
  // Hands the frame prepared to the embedder. With |keep| it may be
  // reopened later.
  virtual void deliverFrame(int width, int height, bool keep) = 0;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_FRAMESTORE_H_

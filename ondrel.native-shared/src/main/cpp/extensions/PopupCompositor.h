// Popups (a <select>'s list and the like) drawn into the view's frame, so
// that an embedder shows one frame of the view's size: what the user should
// see. The view's frame lives elsewhere (a frame file, a Java buffer) and is
// reached through its |FrameStore|; the view's own pixels under the popup are
// kept, to be put back when the popup moves or goes. Only the popup's
// pixels are copied here, never the view's. CEF's UI thread only.
#ifndef ONDREL_NATIVE_SHARED_POPUPCOMPOSITOR_H_
#define ONDREL_NATIVE_SHARED_POPUPCOMPOSITOR_H_

#include <cstdint>
#include <vector>

#include "FrameStore.h"
#include "include/internal/cef_types_wrappers.h"

namespace ondrel {

class PopupCompositor {
 public:
  // The view's frame, as its render handler keeps it.
  using FrameAccess = FrameStore::Access;

  // The screen's scale factor: popups are placed in view coordinates.
  void setScale(float scale) { this->scale = scale > 0 ? scale : 1.0f; }
  // CefRenderHandler's OnPopupShow and OnPopupSize. Hiding puts the view's
  // pixels back into |frame|.
  bool show(bool shown, const FrameAccess& frame);
  void setRect(const CefRect& rect) { popupRect = rect; }

  // A view frame of |width| x |height| is now in |frame|: the popup, when
  // shown, is drawn into it.
  bool viewPainted(int width, int height, const FrameAccess& frame);
  // A popup frame: drawn into the view's frame, where it may have moved.
  // Nothing is drawn before a view frame came (false then).
  bool popupPainted(const void* pixels, int width, int height, const FrameAccess& frame);
  // Forgets the view's frame: the next popup waits for a view frame.
  void viewLost() { viewWidth = viewHeight = 0; }
  // A view frame of |width| x |height| is now in the frame, shown as it is:
  // a popup shown is forgotten, and drawn into no later frame.
  void viewPaintedAlone(int width, int height);

  int frameWidth() const { return viewWidth; }
  int frameHeight() const { return viewHeight; }

 private:
  CefRect pixelRect() const;  // The popup in the view's frame, clipped.
  bool copyRect(const CefRect& rect,
                std::vector<uint8_t>& pixels,
                bool toFrame,
                const FrameAccess& frame) const;
  bool draw(const FrameAccess& frame);
  bool restore(const FrameAccess& frame);

  float scale = 1.0f;
  int viewWidth = 0;
  int viewHeight = 0;
  bool shown = false;
  CefRect popupRect;                 // In view coordinates.
  std::vector<uint8_t> popupPixels;  // The popup's last frame.
  int popupWidth = 0;
  int popupHeight = 0;
  CefRect drawnAt;                  // In pixels, where it was drawn last.
  std::vector<uint8_t> underPopup;  // The view's pixels under |drawnAt|.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_POPUPCOMPOSITOR_H_

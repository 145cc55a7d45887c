// Popups drawn into a view's frame kept in memory, as either render handler
// keeps it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PopupCompositor.h"

namespace {

using ondrel::PopupCompositor;

// A frame of one colour per pixel, BGRA.
struct Frame {
  Frame(int width, int height, uint32_t colour)
      : width(width), height(height), pixels(static_cast<size_t>(width) * height, colour) {}

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }

  // The functions look up the pixels and the failing flag when they are called, so an access taken
  // earlier follows later changes. They point to this frame, which must neither move nor go away
  // while they are in use.
  PopupCompositor::FrameAccess access() {
    const auto inside = [this](uint64_t offset, size_t length) {
      // Counted in bytes: in a frame of 40 x 30, or 4800 bytes, a pixel at offset 4796 fits and
      // anything longer is refused.
      return offset + length <= pixels.size() * 4 && !failing;
    };
    return {[this, inside](uint64_t offset, const void* source, size_t length) {
              if (!inside(offset, length))
                return false;
              std::memcpy(reinterpret_cast<uint8_t*>(pixels.data()) + offset, source, length);
              return true;
            },
            [this, inside](uint64_t offset, void* target, size_t length) {
              if (!inside(offset, length))
                return false;
              std::memcpy(target, reinterpret_cast<uint8_t*>(pixels.data()) + offset, length);
              return true;
            }};
  }

  int width;
  int height;
  std::vector<uint32_t> pixels;
  bool failing = false;
};

constexpr uint32_t kView = 0xFF0000FF;
constexpr uint32_t kPopup = 0xFF00FF00;

class PopupCompositorTest : public ::testing::Test {
 protected:
  // The view painted anew, as CEF paints it, then told to the compositor.
  bool paintView() {
    // Overwrites the whole frame, popup included, so popup pixels found after this were drawn
    // again by viewPainted.
    view.pixels.assign(view.pixels.size(), kView);
    return popups.viewPainted(view.width, view.height, view.access());
  }
  bool paintPopup(int width, int height) {
    const std::vector<uint32_t> popup(static_cast<size_t>(width) * height, kPopup);
    return popups.popupPainted(popup.data(), width, height, view.access());
  }
  // How many pixels of the popup's colour the frame holds, and where the
  // first is.
  std::pair<int, std::pair<int, int>> popupPixels() const {
    int count = 0;
    std::pair<int, int> first{-1, -1};
    for (int y = 0; y < view.height; ++y) {
      for (int x = 0; x < view.width; ++x) {
        // The count rises only for popup pixels, and the test against 0 sees its value before the
        // rise, so just the first one sets the place. Rows are scanned from the top; with no popup
        // the place stays (-1, -1).
        if (view.at(x, y) == kPopup && count++ == 0)
          first = {x, y};
      }
    }
    return {count, first};
  }

  Frame view{40, 30, kView};
  PopupCompositor popups;
};

TEST_F(PopupCompositorTest, APopupIsDrawnWhereItIsAndTheViewComesBackWhenItMovesOrGoes) {
  ASSERT_TRUE(paintView());
  ASSERT_TRUE(popups.show(true, view.access()));
  popups.setRect(CefRect(5, 6, 10, 4));
  ASSERT_TRUE(paintPopup(10, 4));
  EXPECT_EQ(popupPixels(), std::make_pair(40, std::make_pair(5, 6)));

  popups.setRect(CefRect(20, 10, 10, 4));
  ASSERT_TRUE(paintPopup(10, 4));
  // Still 10 x 4 = 40 pixels: had the view not been put back at the old place, both copies would
  // count and give 80.
  EXPECT_EQ(popupPixels(), std::make_pair(40, std::make_pair(20, 10)));

  // A new view frame keeps the popup over it.
  ASSERT_TRUE(paintView());
  EXPECT_EQ(popupPixels(), std::make_pair(40, std::make_pair(20, 10)));

  // Hiding puts the view's pixels back in the frame at once, without waiting for a new paint.
  ASSERT_TRUE(popups.show(false, view.access()));
  EXPECT_EQ(popupPixels().first, 0);
  ASSERT_TRUE(paintView());
  EXPECT_EQ(popupPixels().first, 0);
}

TEST_F(PopupCompositorTest, APopupIsCutAtTheViewsEdgesAndPlacedInDevicePixels) {
  popups.setScale(2.0f);
  ASSERT_TRUE(paintView());
  popups.show(true, view.access());
  popups.setRect(CefRect(15, 12, 8, 8));  // At (30, 24) in pixels, 16 x 16 of them.
  ASSERT_TRUE(paintPopup(16, 16));
  // The view is 40 x 30, so of 16 x 16 pixels at (30, 24) only 10 columns and 6 rows fit.
  EXPECT_EQ(popupPixels(), std::make_pair(10 * 6, std::make_pair(30, 24)));

  // At scale 2 this is (-6, -4) in pixels: 6 columns and 4 rows fall outside, which leaves 10 x 12
  // from the corner.
  popups.setRect(CefRect(-3, -2, 8, 8));
  ASSERT_TRUE(paintPopup(16, 16));
  EXPECT_EQ(popupPixels(), std::make_pair(10 * 12, std::make_pair(0, 0)));
}

TEST_F(PopupCompositorTest, APopupBeforeAnyViewFrameWaitsForTheFirst) {
  popups.show(true, view.access());
  popups.setRect(CefRect(1, 1, 2, 2));
  // False says that nothing was drawn, yet the popup's pixels are remembered: the view's paint
  // below shows them with no second popup paint.
  EXPECT_FALSE(paintPopup(2, 2));
  EXPECT_EQ(popupPixels().first, 0);
  ASSERT_TRUE(paintView());
  EXPECT_EQ(popupPixels(), std::make_pair(4, std::make_pair(1, 1)));

  // And again once the view's frame is lost.
  popups.viewLost();
  EXPECT_FALSE(paintPopup(2, 2));
  EXPECT_EQ(popups.frameWidth(), 0);
}

TEST_F(PopupCompositorTest, AViewPaintedAloneForgetsThePopup) {
  ASSERT_TRUE(paintView());
  popups.show(true, view.access());
  popups.setRect(CefRect(1, 1, 2, 2));
  ASSERT_TRUE(paintPopup(2, 2));
  // The popup was neither hidden nor painted again, but its pixels are forgotten, so the next view
  // paint has nothing to draw over it.
  popups.viewPaintedAlone(view.width, view.height);
  ASSERT_TRUE(paintView());
  EXPECT_EQ(popupPixels().first, 0);
}

TEST_F(PopupCompositorTest, AFrameThatCannotBeReachedIsToldAndLeftAsItWas) {
  ASSERT_TRUE(paintView());
  popups.show(true, view.access());
  popups.setRect(CefRect(1, 1, 2, 2));
  // Makes reads and writes both fail. The popup's pixels are still taken in, which is why the view
  // paint after recovery shows them.
  view.failing = true;
  EXPECT_FALSE(paintPopup(2, 2));
  EXPECT_EQ(popupPixels().first, 0);
  view.failing = false;
  ASSERT_TRUE(paintView());
  EXPECT_EQ(popupPixels(), std::make_pair(4, std::make_pair(1, 1)));
}

}  // namespace

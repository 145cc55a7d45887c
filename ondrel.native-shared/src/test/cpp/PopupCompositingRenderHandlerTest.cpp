// The popup-compositing wrapper between CEF and a render handler that keeps
// its frames in memory, driven with the calls CEF makes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BrowserClient.h"
#include "CefUtil.h"
#include "FrameStore.h"
#include "PopupCompositingRenderHandler.h"
#include "RecordingRenderHandler.h"
#include "TestSupport.h"

namespace {

using namespace ondrel::testing;
using ondrel::FrameStore;
using ondrel::PopupCompositingRenderHandler;

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// Frames kept as the JNI library keeps them: each a new buffer, the last
// one kept when asked.
class MemoryFrames : public CefRenderHandler, public FrameStore {
 public:
  void GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override {
    rect = CefRect(0, 0, kWidth, kHeight);
  }
  void OnPaint(CefRefPtr<CefBrowser>,
               PaintElementType,
               const RectList&,
               const void* buffer,
               int width,
               int height) override {
    // Delivers without keeping, so after a paint passed on this way there is no frame to reopen
    // until one is delivered with keep set.
    if (storeFrame(buffer, width, height))
      deliverFrame(width, height, false);
  }

  // Copies the pixels, four bytes each, because CEF's buffer is only valid during the paint. The
  // access returned reads and writes this copy, before it is delivered.
  std::optional<Access> storeFrame(const void* pixels, int width, int height) override {
    next.assign(static_cast<const uint32_t*>(pixels),
                static_cast<const uint32_t*>(pixels) + width * height);
    return access();
  }
  std::optional<Access> reopenFrame(int, int) override {
    if (kept.empty())
      return std::nullopt;
    // Works on a copy, so drawing into the reopened frame leaves the kept one as it was until the
    // next delivery. The size asked for is ignored, since the tests keep the view at one size.
    next = kept;
    return access();
  }
  void deliverFrame(int, int, bool keep) override {
    // A copy again, so drawing done later cannot change a frame a test has yet to look at.
    // Delivering without keep also drops whatever was kept before.
    delivered.push_back(next);
    kept = keep ? next : std::vector<uint32_t>();
  }

  std::vector<std::vector<uint32_t>> delivered;

 private:
  Access access() {
    // Both functions hold the address of the buffer, not of the vector, so an access is good only
    // until the next storeFrame or reopenFrame refills it. Its limit is in bytes: a view of 40 x
    // 30 has 1200 pixels, hence 4800.
    auto* bytes = reinterpret_cast<uint8_t*>(next.data());
    const uint64_t size = next.size() * 4;
    return Access{[bytes, size](uint64_t offset, const void* source, size_t length) {
                    // A copy that would run past the end is refused whole; no part of it is
                    // written.
                    if (offset + length > size)
                      return false;
                    std::memcpy(bytes + offset, source, length);
                    return true;
                  },
                  [bytes, size](uint64_t offset, void* target, size_t length) {
                    if (offset + length > size)
                      return false;
                    std::memcpy(target, bytes + offset, length);
                    return true;
                  }};
  }

  std::vector<uint32_t> next;
  std::vector<uint32_t> kept;

  IMPLEMENT_REFCOUNTING(MemoryFrames);
};

// A client that hands out the browser CEF made for it.
class CapturingClient : public ondrel::BrowserClient {
 public:
  using BrowserClient::BrowserClient;
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override {
    BrowserClient::OnAfterCreated(created);
    // Set after the base class has handled the creation, so once SetUp sees a browser, the client
    // is ready too.
    browser = created;
  }
  CefRefPtr<CefBrowser> browser;
};

constexpr uint32_t kView = bgra(0, 0, 0xFF, 0xFF);
constexpr uint32_t kFirst = bgra(0, 0xFF, 0, 0xFF);
constexpr uint32_t kSecond = bgra(0xFF, 0, 0, 0xFF);

// The tests call the wrapper themselves. The real browser is there only to be passed along: its
// own paints go to a separate recording handler and never show up among the delivered frames.
class PopupCompositingRenderHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ondrel::CefUtil::initialize(dir.path().string()));
    CefWindowInfo info;
    info.SetAsWindowless(0);
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client, "standin:color/ffffff",
                                              CefBrowserSettings(), nullptr, nullptr));
    ASSERT_TRUE(pumpUntil([&] { return client->browser != nullptr; }));
    wrapper->compose(true);
  }
  void TearDown() override {
    client->closeBrowser();
    // The captured browser is a strong reference of the fixture's client, which outlives this
    // method, so it has to be dropped before CEF shuts down.
    client->browser = nullptr;
    ondrel::CefUtil::shutdown();
  }

  void paint(cef_paint_element_type_t type, uint32_t colour, int width, int height) {
    // The buffer dies when this helper returns, just as CEF's is valid only during the call, so a
    // wrapper that kept the pointer would be reading freed memory.
    const std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
    wrapper->OnPaint(client->browser, type, {}, pixels.data(), width, height);
  }
  size_t count(const std::vector<uint32_t>& frame, uint32_t colour) {
    return static_cast<size_t>(std::count(frame.begin(), frame.end(), colour));
  }

  ExtractionDir dir;
  CefRefPtr<CapturingClient> client = new CapturingClient(new RecordingRenderHandler());
  CefRefPtr<MemoryFrames> frames = new MemoryFrames();
  CefRefPtr<PopupCompositingRenderHandler> wrapper = new PopupCompositingRenderHandler(frames);
};

TEST_F(PopupCompositingRenderHandlerTest, APopupOpenedAfterAnotherClosedWaitsForTheViewsNewFrame) {
  paint(PET_VIEW, kView, kWidth, kHeight);
  wrapper->OnPopupShow(client->browser, true);
  wrapper->OnPopupSize(client->browser, CefRect(2, 2, 4, 4));
  paint(PET_POPUP, kFirst, 4, 4);
  // The view's paint gives the first frame and the popup's the second; showing and placing the
  // popup deliver nothing. All 4 x 4 = 16 popup pixels are in it.
  ASSERT_EQ(frames->delivered.size(), 2u);
  EXPECT_EQ(count(frames->delivered[1], kFirst), 16u);

  // CEF closes one popup and opens the next before the view is painted again.
  wrapper->OnPopupShow(client->browser, false);
  // The frame kept at this point still has the first popup drawn in it. Drawing the second one
  // there would show both, so its pixels wait for the view.
  wrapper->OnPopupShow(client->browser, true);
  wrapper->OnPopupSize(client->browser, CefRect(20, 10, 4, 4));
  paint(PET_POPUP, kSecond, 4, 4);
  EXPECT_EQ(frames->delivered.size(), 2u);  // No frame still holding the first.

  paint(PET_VIEW, kView, kWidth, kHeight);
  ASSERT_EQ(frames->delivered.size(), 3u);
  EXPECT_EQ(count(frames->delivered[2], kFirst), 0u);
  EXPECT_EQ(count(frames->delivered[2], kSecond), 16u);
  // Row 10, column 20 of a frame 40 wide is index 10 * 40 + 20 = 420, the top left corner of the
  // second popup.
  EXPECT_EQ(frames->delivered[2][10 * kWidth + 20], kSecond);
}

TEST_F(PopupCompositingRenderHandlerTest, WithoutComposingEveryPaintGoesToTheViewAsItCame) {
  wrapper->compose(false);
  paint(PET_VIEW, kView, kWidth, kHeight);
  wrapper->OnPopupShow(client->browser, true);
  wrapper->OnPopupSize(client->browser, CefRect(2, 2, 4, 4));
  paint(PET_POPUP, kFirst, 4, 4);
  ASSERT_EQ(frames->delivered.size(), 2u);
  // The popup arrives as a frame of its own with 16 pixels, not drawn into the view's 1200.
  EXPECT_EQ(frames->delivered[1], std::vector<uint32_t>(16, kFirst));
}

}  // namespace

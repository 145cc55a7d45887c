// BrowserImpl's painting: the view's geometry asked of the render handler,
// simulated pages drawn, Chromium's frames and popups handed over.
#include <algorithm>
#include <cmath>

#include "browser_impl.h"
#include "log.h"
#include "png_frame.h"
#include "probe_record.h"
#include "runtime.h"

namespace standin {
namespace {

// Gives the form the probe records use: a rect at 10,10 of 100 by 60 becomes "10,10,100,60".
std::string RectText(const CefRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
         std::to_string(r.height);
}

// Chromium's compositor takes no larger surface; nor does the stand-in,
// whose frame would otherwise take all memory.
constexpr int kMaxPixels = 16384;

// Halves round away from zero: 33 at scale 1.5 is 49.5 and gives 50. The product is clamped as a
// double before the conversion, so a huge length cannot overflow the int. Negative lengths stay
// negative, because PressAt converts coordinates here too; code that needs a size must check for
// zero or less itself.
int ToPixels(int length, float scale) {
  const double pixels = length * static_cast<double>(scale);
  return static_cast<int>(std::lround(std::clamp(pixels, -1.0 * kMaxPixels, 1.0 * kMaxPixels)));
}

// As CEF's GetViewBounds (libcef/browser/osr/render_widget_host_view_osr.cc,
// also GetNewScreenInfosForUpdate): CHECK_GT on the view's width and height,
// so a render handler's empty or negative view ends the process.
void CheckViewSize(const CefRect& view) {
  if (view.width <= 0)
    SLOG_FATAL << "Check failed: rc.width > 0 (" << view.width << " vs. 0)";
  if (view.height <= 0)
    SLOG_FATAL << "Check failed: rc.height > 0 (" << view.height << " vs. 0)";
}

// Popup widget of standin:popup, in view coordinates.
const CefRect kPopupRect(10, 10, 100, 60);

// The colour a simulated page marks a press with, by button.
uint32_t MarkOf(cef_mouse_button_type_t button) {
  switch (button) {
    case MBT_MIDDLE:
      return Bgra(0, 0xFF, 0);
    case MBT_RIGHT:
      return Bgra(0xFF, 0, 0);
    default:
      return kBlack;
  }
}
}  // namespace

bool BrowserImpl::UpdateGeometry() {
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  if (!handler)
    return false;
  CefRect view;
  handler->GetViewRect(this, view);
  CheckViewSize(view);
  CefScreenInfo info;
  const bool has_info = handler->GetScreenInfo(this, info);
  CefRect root;
  const bool has_root = handler->GetRootScreenRect(this, root);

  probe::RecordCall(id_, "GetViewRect -> " + RectText(view));
  probe::RecordCall(
      id_, "GetScreenInfo -> " +
               (has_info ? "scale=" + std::to_string(info.device_scale_factor) +
                               " depth=" + std::to_string(info.depth) +
                               " depth_per_component=" + std::to_string(info.depth_per_component) +
                               " monochrome=" + std::to_string(info.is_monochrome) + " rect=" +
                               RectText(info.rect) + " available=" + RectText(info.available_rect)
                         : std::string("false")));
  probe::RecordCall(id_,
                    "GetRootScreenRect -> " + (has_root ? RectText(root) : std::string("false")));

  scale_ = has_info && info.device_scale_factor > 0 ? info.device_scale_factor : 1.0f;
  const int width = ToPixels(view.width, scale_);
  const int height = ToPixels(view.height, scale_);
  const bool changed = !geometry_known_ || width != pixel_width_ || height != pixel_height_;
  geometry_known_ = true;
  view_width_ = view.width;
  view_height_ = view.height;
  pixel_width_ = width;
  pixel_height_ = height;
  return changed;
}

// Refills the whole frame with the page's colour, which also wipes the marks PressAt left. It does
// not paint: the pixels reach the handler only through PaintView.
void BrowserImpl::RenderContent() {
  if (!geometry_known_)
    UpdateGeometry();
  // An empty frame_ is the sign the other methods go by: PaintView refuses it, PressAt returns and
  // AnimationFrame skips drawing.
  if (pixel_width_ <= 0 || pixel_height_ <= 0) {
    frame_.clear();
    return;
  }
  // One element per pixel, row after row without padding; PressAt relies on this when it computes
  // an index.
  frame_.assign(static_cast<size_t>(pixel_width_) * pixel_height_, page_.color);
}

void BrowserImpl::PaintView() {
  // UpdateGeometry may have changed the pixel size since frame_ was filled. The handler reads as
  // many pixels as width and height tell it, so a buffer of another size must not be handed over;
  // RenderContent has to run first.
  if (frame_.empty() || frame_.size() != static_cast<size_t>(pixel_width_) * pixel_height_) {
    SLOG_ERROR << "browser " << id_ << ": a view of " << pixel_width_ << "x" << pixel_height_
               << " pixels cannot be painted";
    return;
  }
  if (CefRefPtr<CefRenderHandler> handler = RenderHandler()) {
    // The whole view is reported as dirty, even when only a few pixels changed.
    handler->OnPaint(this, PET_VIEW, {CefRect(0, 0, pixel_width_, pixel_height_)}, frame_.data(),
                     pixel_width_, pixel_height_);
  }
}

// Takes view coordinates and draws in pixels. A popup page gets no marks: the left button toggles
// its popup and the others do nothing.
void BrowserImpl::PressAt(int x, int y, cef_mouse_button_type_t button) {
  if (!page_loaded_ || frame_.empty())
    return;
  if (page_.kind == Page::Kind::kPopup) {
    if (button == MBT_LEFT)
      TogglePopup();
    return;
  }
  const int cx = ToPixels(x, scale_);
  const int cy = ToPixels(y, scale_);
  // A square of five by five pixels around the press, with those outside the view left out. At
  // scale 2 a press at 10,10 colours pixels 18 to 22 both ways; a press at 0,0 colours only 0 to
  // 2.
  for (int py = cy - 2; py <= cy + 2; ++py) {
    for (int px = cx - 2; px <= cx + 2; ++px) {
      if (px >= 0 && py >= 0 && px < pixel_width_ && py < pixel_height_)
        frame_[static_cast<size_t>(py) * pixel_width_ + px] = MarkOf(button);
    }
  }
  PaintView();
}

// Opening goes in the order show, size, paint, so the handler knows the popup's place and size
// before its pixels arrive.
void BrowserImpl::TogglePopup() {
  CefRefPtr<CefRenderHandler> handler = RenderHandler();
  if (!handler)
    return;
  if (popup_shown_) {
    // The view stays as it is: the embedder asks for a new paint
    // (CefBrowserHost::Invalidate), as CEF's windowless client does.
    popup_shown_ = false;
    handler->OnPopupShow(this, false);
    return;
  }
  popup_shown_ = true;
  handler->OnPopupShow(this, true);
  popup_rect_ = kPopupRect;
  handler->OnPopupSize(this, kPopupRect);
  int screen_x = 0;
  int screen_y = 0;
  // The answer is only recorded; the popup's place and size do not depend on it.
  const bool converted =
      handler->GetScreenPoint(this, kPopupRect.x, kPopupRect.y, screen_x, screen_y);
  probe::RecordCall(id_, "GetScreenPoint 10,10 -> " +
                             (converted ? std::to_string(screen_x) + "," + std::to_string(screen_y)
                                        : std::string("false")));
  // At scale 1.5 the popup of 100x60 becomes 150x90 pixels.
  popup_pixel_width_ = ToPixels(kPopupRect.width, scale_);
  popup_pixel_height_ = ToPixels(kPopupRect.height, scale_);
  popup_frame_.assign(static_cast<size_t>(popup_pixel_width_) * popup_pixel_height_, kPopupColor);
  PaintPopup();
}

// The dirty rect starts at the popup's own corner, 0,0; where the popup lies in the view was told
// through OnPopupSize.
void BrowserImpl::PaintPopup() {
  if (popup_frame_.empty())
    return;
  if (CefRefPtr<CefRenderHandler> handler = RenderHandler()) {
    handler->OnPaint(this, PET_POPUP, {CefRect(0, 0, popup_pixel_width_, popup_pixel_height_)},
                     popup_frame_.data(), popup_pixel_width_, popup_pixel_height_);
  }
}

void BrowserImpl::OnPagePopupRequest(const std::string& url,
                                     const std::string& name,
                                     cef_window_open_disposition_t disposition,
                                     bool user_gesture,
                                     bool from_tab) {
  CefRefPtr<CefClient> client = GetClient();
  if (from_tab) {
    // A link opened elsewhere by the mouse button or a modifier is no popup:
    // a windowless CEF browser loads it itself unless the request handler
    // cancels it (OpenURLFromTab, alloy_browser_host_impl.cc and
    // browser_contents_delegate.cc).
    CefRefPtr<CefRequestHandler> request = client ? client->GetRequestHandler() : nullptr;
    if (!request ||
        !request->OnOpenURLFromTab(this, GetMainFrame(), url, disposition, user_gesture)) {
      GetMainFrame()->LoadURL(url);
    }
    return;
  }
  CefRefPtr<CefLifeSpanHandler> life_span = client ? client->GetLifeSpanHandler() : nullptr;
  // As CEF (browser_info_manager.cc): the opener's client and settings by
  // default; a handler that returns false lets the popup open.
  CefWindowInfo window_info;
  window_info.SetAsWindowless(0);
  CefBrowserSettings settings;
  settings.windowless_frame_rate = windowless_frame_rate_;
  CefRefPtr<CefDictionaryValue> extra_info;
  bool no_javascript_access = false;
  CefPopupFeatures features;
  if (life_span && life_span->OnBeforePopup(this, GetMainFrame(), next_popup_id_++, url, name,
                                            disposition, user_gesture, features, window_info,
                                            client, settings, extra_info, &no_javascript_access)) {
    return;  // Cancelled.
  }
  if (!client)
    return;
  // A windowed popup would open a native window; the stand-in has none.
  window_info.windowless_rendering_enabled = 1;
  SLOG_INFO << "browser " << id_ << " opens a popup on " << url;
  Create(window_info, client, url, settings);
}

void BrowserImpl::OnPagePopupShow(bool show) {
  popup_shown_ = show;
  // Without this, the next popup could start out with the pixels of the last one.
  if (!show)
    popup_frame_.clear();
  if (CefRefPtr<CefRenderHandler> handler = RenderHandler())
    handler->OnPopupShow(this, show);
}

// Has to come before the popup's frames: OnPagePopupFrame decodes to this pixel size and drops
// frames while it is zero or less.
void BrowserImpl::OnPagePopupSize(const CefRect& rect) {
  popup_rect_ = rect;
  popup_pixel_width_ = ToPixels(rect.width, scale_);
  popup_pixel_height_ = ToPixels(rect.height, scale_);
  if (CefRefPtr<CefRenderHandler> handler = RenderHandler())
    handler->OnPopupSize(this, rect);
}

void BrowserImpl::OnPagePopupFrame(const std::string& base64_png) {
  if (!popup_shown_ || popup_pixel_width_ <= 0 || popup_pixel_height_ <= 0)
    return;
  if (!DecodePngFrame(base64_png, popup_frame_, popup_pixel_width_, popup_pixel_height_)) {
    SLOG_WARNING << "browser " << id_ << ": a popup frame could not be decoded";
    return;
  }
  PaintPopup();
}

// One step of a loop that posts itself again. |generation| is the number the loop was started
// with: once generation_ has moved on or the browser is no longer valid, the waiting call returns
// without posting, and that ends the loop.
void BrowserImpl::AnimationFrame(uint64_t generation) {
  if (generation != generation_ || !valid_)
    return;
  if (!frame_.empty()) {
    ++frame_counter_;
    // The counter becomes the first pixel's colour under an opaque alpha, so each frame differs
    // from the one before: frame 1 gives 0xFF000001. Only the low 24 bits are used.
    frame_[0] = 0xFF000000u | (frame_counter_ & 0x00FFFFFFu);
    PaintView();
  }
  // The posted call holds this reference, so the browser lives until it has run.
  CefRefPtr<BrowserImpl> self(this);
  // SetWindowlessFrameRate caps the page's own pace.
  const int limit = frame_rate_limit_;
  // A page at 60 with a limit of 30 runs at 30; with a limit of zero or less it keeps its 60. An
  // unpaced page takes the limit itself.
  const int fps = page_.fps == Page::kUnpaced ? limit
                  : limit > 0                 ? std::min(page_.fps, limit)
                                              : page_.fps;
  // No pace at all: the next step is posted without a delay.
  if (fps <= 0) {
    Runtime::Get().PostUi([self, generation] { self->AnimationFrame(generation); });
    return;
  }
  const auto interval = std::chrono::nanoseconds(1'000'000'000 / fps);
  const auto now = TaskQueue::Clock::now();
  // Counted from the last due time and not from now, so small delays do not add up. At 60 frames a
  // second the step is 16,666,666 ns.
  next_frame_due_ += interval;
  // After a stall (a slow OnPaint), go on from now instead of bursting.
  if (next_frame_due_ + interval < now)
    next_frame_due_ = now;
  Runtime::Get().PostUi([self, generation] { self->AnimationFrame(generation); },
                        next_frame_due_ - now);
}

}  // namespace standin

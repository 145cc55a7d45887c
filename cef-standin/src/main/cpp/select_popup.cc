/*
 * Keeps the open list of a select element: places it, answers mouse, wheel and key input, and has
 * Chromium draw it as a PNG on a blank page of its own. Open() takes the rows and geometry, and
 * input then moves the highlight or the scroll position, which leads to Draw(). A drawing runs
 * through a chain of asynchronous replies ending in Shoot(), which hands the picture to the
 * delegate. One drawing runs at a time, and requests made meanwhile collapse into a single further
 * one. The replies hold weak pointers, so the popup has to be owned by a shared_ptr.
 */
#include "select_popup.h"

#include <algorithm>
#include <cmath>

namespace standin {
namespace {

// Chromium's list shows at most this many rows and scrolls the rest.
constexpr int kMaxVisibleRows = 20;
constexpr int kWheelRows = 3;
// Frames asked for per drawing, the first included, before it ends without a picture.
constexpr int kShotTries = 10;
// kDrawScript repeats these sizes as literals (1px border, 4px padding, 20px for an indented
// label, which is 16 + 4), so the two have to change together.
constexpr double kBorder = 1;   // CSS pixels on each side.
constexpr double kPadding = 4;  // CSS pixels before and after a label.
constexpr double kIndent = 16;  // An option inside a group.

// Windows key codes the list answers to.
constexpr int kTab = 0x09;
constexpr int kEnter = 0x0D;
constexpr int kEscape = 0x1B;
constexpr int kPageUp = 0x21;
constexpr int kPageDown = 0x22;
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kUp = 0x26;
constexpr int kDown = 0x28;

// Draws the rows given as its argument, filling the drawing page.
constexpr char kDrawScript[] = R"((d => {
  const list = document.createElement('div');
  list.style.cssText = 'position:fixed;inset:0;box-sizing:border-box;overflow:hidden;' +
      'border:1px solid #767676;background:#fff;color:#000;font:' + d.font;
  for (const row of d.rows) {
    const item = document.createElement('div');
    item.textContent = row.label;
    item.style.cssText = 'white-space:pre;overflow:hidden;height:' + d.rowHeight +
        'px;line-height:' + d.rowHeight + 'px;padding:0 4px 0 ' + (row.indented ? 20 : 4) + 'px;' +
        (row.group ? 'font-weight:bold;' : '') + (row.disabled ? 'color:#6d6d6d;' : '') +
        (row.highlighted ? 'background:#1967d2;color:#fff;' : '');
    list.append(item);
  }
  document.documentElement.style.cssText = 'margin:0;overflow:hidden';
  document.body.style.margin = '0';
  document.body.replaceChildren(list);
}))";

}  // namespace

SelectPopup::SelectPopup(ChromiumEngine& engine, Delegate& delegate)
    : engine_(engine), delegate_(delegate) {}

SelectPopup::~SelectPopup() {
  if (!target_id_.empty())
    engine_.Send("Target.closeTarget", {{"targetId", target_id_}}, "");
}

// Lengths in |info| are CSS pixels, and |zoom| turns them into view pixels, the unit of rect_ and
// of mouse positions. |scale| counts only for the pixel size of the picture.
void SelectPopup::Open(const Json& info,
                       double zoom,
                       int view_width,
                       int view_height,
                       float scale) {
  rows_.clear();
  for (const Json& row : info.value("rows", Json::array())) {
    // A row without an option keeps -1, which marks it as a group heading: drawn bold and never
    // choosable.
    rows_.push_back({row.value("label", std::string()), row.value("option", -1),
                     row.value("disabled", false), row.value("indented", false)});
  }
  if (rows_.empty())
    return;
  zoom_ = zoom;
  scale_ = scale;
  font_ = info.value("font", std::string("13.33px sans-serif"));
  // A font size of 13.33 gives 13.33 * 1.2 + 4 = 19.996, so rows of 20. Whole heights keep the
  // drawn rows and the arithmetic of RowAt() in step.
  row_height_ = std::round(info.value("fontSize", 13.33) * 1.2 + 4);
  // At least as wide as the select. Room for the indent is counted even if no row is indented: a
  // widest label of 100 gives 100 + 10 + 16 = 126.
  list_width_ = std::ceil(std::max(info.value("width", 0.0),
                                   info.value("widest", 0.0) + 2 * (kPadding + kBorder) + kIndent));
  visible_rows_ = std::min(static_cast<int>(rows_.size()), kMaxVisibleRows);

  // Below the select, or above it when only there it fits better.
  const double left = info.value("left", 0.0) * zoom;
  const double top = info.value("top", 0.0) * zoom;
  const double bottom = top + info.value("height", 0.0) * zoom;
  const double width = list_width_ * zoom;
  const double height = (visible_rows_ * row_height_ + 2 * kBorder) * zoom;
  double y = bottom;
  // With a view 600 high, a select from 480 to 500 and a list 202 high, 702 overflows the view,
  // 278 is still inside it and 480 above beats 100 below, so the list starts at 278. If one
  // condition fails it stays below, even when cut off.
  if (bottom + height > view_height && top - height >= 0 && top > view_height - bottom)
    y = top - height;
  // A list that would cross the right edge is moved left until it fits, but not past 0 when it is
  // wider than the view.
  const double x = left + width > view_width ? std::max(0.0, view_width - width) : left;
  rect_ = CefRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                  static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));

  highlighted_ = -1;
  first_visible_ = 0;
  const int selected = info.value("selected", -1);
  for (size_t row = 0; row < rows_.size(); ++row) {
    // The check on |selected| keeps a missing selection, -1, from matching the group headings,
    // whose option is -1 too.
    if (rows_[row].option == selected && selected >= 0)
      highlighted_ = static_cast<int>(row);
  }
  if (highlighted_ < 0)
    highlighted_ = Step(-1, 1);
  // Scrolls just far enough to make the highlighted row the last visible one: row 24 of 30 with 20
  // visible gives a first row of 5.
  if (highlighted_ >= visible_rows_)
    first_visible_ = highlighted_ - visible_rows_ + 1;
  swallow_release_ = false;
  open_ = true;
  // Pictures still under way for an earlier opening carry the old number and are dropped in
  // Shoot().
  ++generation_;
  delegate_.OnSelectPopupShow(true);
  delegate_.OnSelectPopupSize(rect_);
  Draw();
}

void SelectPopup::Close() {
  if (!open_)
    return;
  open_ = false;
  ++generation_;
  delegate_.OnSelectPopupShow(false);
}

void SelectPopup::Repaint() {
  if (open_)
    Draw();
}

bool SelectPopup::Inside(int x, int y) const {
  return x >= rect_.x && y >= rect_.y && x < rect_.x + rect_.width && y < rect_.y + rect_.height;
}

// The row under a point in view pixels, or -1. With the list at y 100, zoom 2 and rows of 20, y
// 145 is 22.5 - 1 = 21.5 CSS pixels down, the second visible row.
int SelectPopup::RowAt(int x, int y) const {
  if (!Inside(x, y))
    return -1;
  const double css_y = (y - rect_.y) / zoom_ - kBorder;
  // Without this the top border would count as the first row, as the cast below rounds toward
  // zero.
  if (css_y < 0)
    return -1;
  const int row = first_visible_ + static_cast<int>(css_y / row_height_);
  return row < static_cast<int>(rows_.size()) ? row : -1;
}

bool SelectPopup::Choosable(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) && rows_[row].option >= 0 &&
         !rows_[row].disabled;
}

// The next choosable row in the direction of |step|, passing over headings and disabled rows, or
// |row| itself when there is none. |row| may lie just outside the list: -1 with step 1 finds the
// first choosable row.
int SelectPopup::Step(int row, int step) const {
  for (int next = row + step; next >= 0 && next < static_cast<int>(rows_.size()); next += step) {
    if (Choosable(next))
      return next;
  }
  return row;
}

// Scrolls no further than needed to show the row. A negative row, Step()'s answer when it started
// at -1 and found nothing, is ignored.
void SelectPopup::Highlight(int row) {
  if (row == highlighted_ || row < 0)
    return;
  highlighted_ = row;
  if (row < first_visible_)
    first_visible_ = row;
  else if (row >= first_visible_ + visible_rows_)
    first_visible_ = row - visible_rows_ + 1;
  Draw();
}

// |row| must be choosable; the callers check it. The option is read before Close() calls out to
// the delegate.
void SelectPopup::Choose(int row) {
  const int option = rows_[row].option;
  Close();
  delegate_.OnSelectOptionChosen(option);
}

// True means that the list took the event and the page should not get it.
bool SelectPopup::Mouse(const std::string& type, int x, int y) {
  // Tested before open_, because the press that set the flag has already closed the list.
  if (type == "mouseReleased" && swallow_release_) {
    swallow_release_ = false;
    return true;
  }
  if (!open_)
    return false;
  if (type == "mouseMoved") {
    if (!Inside(x, y))
      return false;
    // Over a heading or a disabled row the highlight stays where it was.
    if (Choosable(RowAt(x, y)))
      Highlight(RowAt(x, y));
    return true;
  }
  if (type == "mousePressed") {
    if (Inside(x, y))
      return true;
    // A press outside closes the list, and the page sees none of the click.
    Close();
    swallow_release_ = true;
    return true;
  }
  // A release outside belongs to the press that opened the list.
  if (Choosable(RowAt(x, y)))
    Choose(RowAt(x, y));
  return true;
}

// Only the sign of |delta_y| counts: each event scrolls three rows and leaves the highlight alone.
// With 30 rows, 20 of them visible, the first row stops at 10.
bool SelectPopup::Wheel(int x, int y, int delta_y) {
  if (!open_)
    return false;
  if (!Inside(x, y)) {
    Close();
    return false;
  }
  // CEF's positive deltas scroll up.
  const int rows = delta_y > 0 ? -kWheelRows : delta_y < 0 ? kWheelRows : 0;
  const int last = static_cast<int>(rows_.size()) - visible_rows_;
  const int first = std::clamp(first_visible_ + rows, 0, std::max(0, last));
  if (first != first_visible_) {
    first_visible_ = first;
    Draw();
  }
  return true;
}

bool SelectPopup::Key(bool down, int windows_key_code) {
  if (!open_)
    return false;
  // Key releases are taken too while the list is open, so that the page does not see them without
  // their presses.
  if (!down)
    return true;
  switch (windows_key_code) {
    case kUp:
      Highlight(Step(highlighted_, -1));
      break;
    case kDown:
      Highlight(Step(highlighted_, 1));
      break;
    case kHome:
      Highlight(Step(-1, 1));
      break;
    case kEnd:
      Highlight(Step(static_cast<int>(rows_.size()), -1));
      break;
    case kPageUp:
    case kPageDown: {
      const int step = windows_key_code == kPageUp ? -1 : 1;
      int row = highlighted_;
      // A page is one row less than the visible count, counted in choosable rows. At either end
      // Step() returns the same row, so the loop simply stays there.
      for (int i = 0; i < visible_rows_ - 1; ++i)
        row = Step(row, step);
      Highlight(row);
      break;
    }
    case kEnter:
      if (Choosable(highlighted_))
        Choose(highlighted_);
      else
        Close();
      break;
    case kEscape:
      Close();
      break;
    case kTab:
      Close();
      return false;  // Focus moves on in the page.
    default:
      break;
  }
  return true;
}

void SelectPopup::Send(const std::string& method, Json params, ChromiumEngine::Reply reply) {
  engine_.Send(method, std::move(params), session_, std::move(reply));
}

void SelectPopup::EnsureTarget() {
  // Asked for once in the popup's life; the page is kept across closings and reused by later
  // openings.
  if (target_asked_)
    return;
  target_asked_ = true;
  std::weak_ptr<SelectPopup> weak = weak_from_this();
  // Drawn only when asked: Chromium renders it on the frame sent for it.
  engine_.Send(
      "Target.createTarget",
      {{"url", "about:blank"}, {"width", 100}, {"height", 100}, {"enableBeginFrameControl", true}},
      "", [weak](const Json& result, const std::string& error) {
        auto popup = weak.lock();
        if (!popup || !error.empty())
          return;
        // Kept before attaching, as the destructor needs it to close the page.
        popup->target_id_ = result.value("targetId", std::string());
        popup->engine_.Send("Target.attachToTarget",
                            {{"targetId", popup->target_id_}, {"flatten", true}}, "",
                            [weak](const Json& result, const std::string& error) {
                              auto popup = weak.lock();
                              if (!popup || !error.empty())
                                return;
                              popup->session_ = result.value("sessionId", std::string());
                              // Draw() calls made before the session existed only set this flag,
                              // so the first drawing starts here, with the rows as they are now.
                              if (std::exchange(popup->draw_again_, false))
                                popup->Draw();
                            });
      });
}

void SelectPopup::Draw() {
  if (!open_)
    return;
  if (session_.empty()) {
    draw_again_ = true;
    EnsureTarget();
    return;
  }
  // drawing_ stays set until the last reply in Shoot(), even if the list closes meanwhile.
  if (drawing_) {
    draw_again_ = true;
    return;
  }
  drawing_ = true;
  Json rows = Json::array();
  const int end = std::min(static_cast<int>(rows_.size()), first_visible_ + visible_rows_);
  // Only the visible rows are sent, so scrolling means drawing anew.
  for (int i = first_visible_; i < end; ++i) {
    rows.push_back({{"label", rows_[i].label},
                    {"group", rows_[i].option < 0},
                    {"disabled", rows_[i].disabled},
                    {"indented", rows_[i].indented},
                    {"highlighted", i == highlighted_}});
  }
  const Json data = {{"font", font_}, {"rowHeight", row_height_}, {"rows", std::move(rows)}};
  // Drawn in device pixels into a view of the popup's own pixel size, as
  // ChromiumPage draws its page.
  const Json metrics = {
      {"width", static_cast<int>(list_width_)},
      {"height", static_cast<int>(std::ceil(visible_rows_ * row_height_ + 2 * kBorder))},
      {"deviceScaleFactor", scale_ * zoom_},
      {"mobile", false},
      {"scale", scale_ * zoom_},
      {"dontSetVisibleSize", true}};
  // With a list 126 wide, zoom 1.5 and scale 2, rect_ is 189 wide and the view 378, which equals
  // 126 times the factor of 3 above. At least one pixel is asked for.
  const Json visible = {{"width", std::max(1L, std::lround(rect_.width * scale_))},
                        {"height", std::max(1L, std::lround(rect_.height * scale_))}};
  // The JSON text serves as the script's argument, and labels go in through textContent, so markup
  // in them shows as plain text.
  const std::string script = std::string(kDrawScript) + "(" + data.dump() + ")";
  // Taken together with the rows, so that the picture can be matched to the opening it shows.
  const uint64_t generation = generation_;
  std::weak_ptr<SelectPopup> weak = weak_from_this();
  // One after the other: the emulation, the script and the frame each take
  // a path of their own in Chromium.
  Send("Emulation.setDeviceMetricsOverride", metrics);
  Send("Emulation.setVisibleSize", visible,
       [weak, script, generation](const Json&, const std::string&) {
         auto popup = weak.lock();
         if (!popup)
           return;
         // Errors of this step and the one before are passed over: the chain has to reach Shoot(),
         // which is where drawing_ is cleared.
         popup->Send("Runtime.evaluate", {{"expression", script}},
                     [weak, generation](const Json&, const std::string&) {
                       if (auto popup = weak.lock())
                         popup->Shoot(generation, kShotTries);
                     });
       });
}

void SelectPopup::Shoot(uint64_t generation, int tries) {
  std::weak_ptr<SelectPopup> weak = weak_from_this();
  engine_.BeginFrame(session_, {{"screenshot", {{"format", "png"}}}},
                     [weak, generation, tries](const Json& result, const std::string& error) {
                       auto popup = weak.lock();
                       if (!popup)
                         return;
                       const std::string shot = result.value("screenshotData", std::string());
                       // A new page's first frame comes without one.
                       if (error.empty() && shot.empty() && tries > 1) {
                         // drawing_ stays set over the retries, so no second drawing can start
                         // between them.
                         popup->Shoot(generation, tries - 1);
                         return;
                       }
                       // Cleared before the Draw() below, which would otherwise only set
                       // draw_again_ once more.
                       popup->drawing_ = false;
                       // A picture from the same opening is delivered even if the highlight has
                       // moved since; the redraw asked for by that move follows at once.
                       if (!shot.empty() && generation == popup->generation_ && popup->open_)
                         popup->delegate_.OnSelectPopupFrame(shot);
                       if (std::exchange(popup->draw_again_, false))
                         popup->Draw();
                     });
}

}  // namespace standin

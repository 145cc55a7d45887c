// A <select>'s list as a windowless CEF shows it: a popup widget that the
// embedder draws over the view (OnPopupShow, OnPopupSize, then PET_POPUP
// paints, CefRenderWidgetHostViewOSR in libcef/browser/osr/) and that takes
// the mouse and the keyboard while it is open. Headless Chromium draws no
// such widget, so the page's own script (kSelectScript) keeps a select from
// opening Chromium's invisible one and reports it here; the list is drawn
// by a page of its own in the same Chromium. UI thread only.
#ifndef CEF_STANDIN_SRC_SELECT_POPUP_H_
#define CEF_STANDIN_SRC_SELECT_POPUP_H_

#include <memory>
#include <string>
#include <vector>

#include "chromium_engine.h"
#include "include/internal/cef_types_wrappers.h"

namespace standin {

struct ViewGeometry;

class SelectPopup : public std::enable_shared_from_this<SelectPopup> {
 public:
  class Delegate {
   public:
    virtual void OnSelectPopupShow(bool show) = 0;
    virtual void OnSelectPopupSize(const CefRect& rect) = 0;  // View coordinates.
    virtual void OnSelectPopupFrame(const std::string& base64_png) = 0;
    // The user chose option |index| of the select.
    virtual void OnSelectOptionChosen(int index) = 0;

   protected:
    ~Delegate() = default;
  };

  SelectPopup(ChromiumEngine& engine, Delegate& delegate);
  SelectPopup(const SelectPopup&) = delete;
  SelectPopup& operator=(const SelectPopup&) = delete;
  ~SelectPopup();

  bool IsOpen() const { return open_; }
  // The page's select asks for its list: |info| as kSelectScript tells it,
  // in CSS pixels; |zoom| turns them into view coordinates.
  void Open(const Json& info, double zoom, int view_width, int view_height, float scale);
  // Hides the list without a choice.
  void Close();
  // Draws the list again (CefBrowserHost::Invalidate(PET_POPUP)).
  void Repaint();

  // Input while the list is open, in view coordinates; true when the list
  // took it (the page sees nothing of it).
  bool Mouse(const std::string& type, int x, int y);
  bool Wheel(int x, int y, int delta_y);
  bool Key(bool down, int windows_key_code);

 private:
  struct Row {
    std::string label;
    int option = -1;  // The option's index; -1 for a group's label.
    bool disabled = false;
    bool indented = false;
  };

  // The row at view point (x, y), or -1.
  int RowAt(int x, int y) const;
  bool Inside(int x, int y) const;
  bool Choosable(int row) const;
  void Highlight(int row);
  // The next choosable row from |row| in |step| direction, or |row|.
  int Step(int row, int step) const;
  void Choose(int row);
  void Draw();
  // Renders the list's frame, with its screenshot, trying |tries| times.
  void Shoot(uint64_t generation, int tries);
  void EnsureTarget();
  void Send(const std::string& method, Json params, ChromiumEngine::Reply reply = nullptr);

  ChromiumEngine& engine_;
  Delegate& delegate_;
  bool open_ = false;
  std::vector<Row> rows_;
  int highlighted_ = -1;
  int first_visible_ = 0;
  int visible_rows_ = 0;
  double row_height_ = 20;  // CSS pixels.
  double list_width_ = 0;   // CSS pixels.
  std::string font_;
  double zoom_ = 1;
  float scale_ = 1;
  CefRect rect_;                  // View coordinates.
  bool swallow_release_ = false;  // The press outside that closed the list.

  // The page that draws the list.
  std::string target_id_;
  std::string session_;
  bool target_asked_ = false;
  bool drawing_ = false;
  bool draw_again_ = false;
  uint64_t generation_ = 0;  // Bumped at every Open and Close.
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_SELECT_POPUP_H_

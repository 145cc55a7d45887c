// One browser's page in Chromium: a target with its own session. Turns the
// browser's geometry, input and navigation into DevTools commands and
// Chromium's load events and screencast frames back into the browser's
// callbacks. UI thread only.
#ifndef CEF_STANDIN_SRC_CHROMIUM_PAGE_H_
#define CEF_STANDIN_SRC_CHROMIUM_PAGE_H_

#include <memory>
#include <optional>
#include <string>

#include "chromium_engine.h"
#include "include/internal/cef_types.h"

namespace standin {

// What a page reports to its browser.
class ChromiumPageClient {
 public:
  virtual void OnChromiumLoadStart() = 0;
  // |http_status| is empty when the load failed (OnChromiumLoadError came).
  virtual void OnChromiumLoadStop(std::optional<int> http_status) = 0;
  virtual void OnChromiumLoadError(cef_errorcode_t code, const std::string& text,
                                   const std::string& url) = 0;
  // Returns once the frame has been painted: Chromium is acknowledged then.
  virtual void OnChromiumFrame(const std::string& base64_png) = 0;

 protected:
  ~ChromiumPageClient() = default;
};

struct ViewGeometry {
  int width = 0;  // view size, in view coordinates
  int height = 0;
  float scale = 1.0f;
  int pixel_width = 0;  // the frame's size
  int pixel_height = 0;
};

class ChromiumPage : public std::enable_shared_from_this<ChromiumPage> {
 public:
  // Opens a target sized to |geometry|; navigations wait until it is there.
  static std::shared_ptr<ChromiumPage> Open(ChromiumEngine& engine,
                                            ChromiumPageClient& client,
                                            const ViewGeometry& geometry);
  ChromiumPage(const ChromiumPage&) = delete;
  ChromiumPage& operator=(const ChromiumPage&) = delete;
  ~ChromiumPage();

  void Navigate(const std::string& url);
  void Reload(bool ignore_cache);
  void Resize(const ViewGeometry& geometry);
  // CEF's mouse event: |type| "mousePressed", "mouseReleased" or "mouseMoved".
  void Mouse(const char* type, int x, int y, uint32_t modifiers,
             cef_mouse_button_type_t button, int click_count);
  void Wheel(int x, int y, uint32_t modifiers, int delta_x, int delta_y);
  // Shows no more frames until the next Navigate.
  void Hide() { shown_ = false; }
  // Closes the target; nothing is reported to the client afterwards.
  void Close();

 private:
  ChromiumPage(ChromiumEngine& engine, ChromiumPageClient& client,
               const ViewGeometry& geometry);
  void Attach();
  void OnEvent(const std::string& method, const Json& params);
  void ApplyGeometry();
  void Send(const std::string& method, Json params,
            ChromiumEngine::Reply reply = nullptr);
  // Wraps |reply| so it does nothing once this page is gone.
  ChromiumEngine::Reply Guarded(
      std::function<void(ChromiumPage&, const Json&, const std::string&)> reply);
  // Cancels |type|'s dialog ("alert", "confirm", "prompt"), or leaves the
  // page for "beforeunload".
  void DismissDialog(const std::string& type);
  void StartLoad();
  void FailLoad(cef_errorcode_t code, const std::string& text);

  ChromiumEngine& engine_;
  ChromiumPageClient* client_;  // Null once closed.
  ViewGeometry geometry_;
  std::string target_id_;
  std::string session_;
  std::optional<std::string> waiting_url_;  // Navigation before attachment.
  std::string url_;
  bool shown_ = false;
  bool loading_ = false;
  bool failed_ = false;
  int http_status_ = 0;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_PAGE_H_

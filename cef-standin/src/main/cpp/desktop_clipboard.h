// Chromium's clipboard joined to the desktop's, as Chromium on Linux has it:
// what a page copies, other programs paste, and the other way round. Headless
// Chromium keeps a clipboard of its own, reached through a hidden page of the
// stand-in's; the desktop's is the X display's (X11Clipboard). Without a
// display the clipboard stays Chromium's. UI thread only.
#ifndef CEF_STANDIN_SRC_DESKTOP_CLIPBOARD_H_
#define CEF_STANDIN_SRC_DESKTOP_CLIPBOARD_H_

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chromium_engine.h"
#include "x11_clipboard.h"

namespace standin {

class DesktopClipboard {
 public:
  explicit DesktopClipboard(ChromiumEngine& engine);
  DesktopClipboard(const DesktopClipboard&) = delete;
  DesktopClipboard& operator=(const DesktopClipboard&) = delete;
  ~DesktopClipboard();

  // A page copied or cut: the desktop gets the text. A copy the page told
  // (|told|) takes the clipboard back from another program even with the
  // text it had; one only guessed at is given when Chromium's text changed.
  // |done|, when given, runs once it has.
  void Copied(bool told, std::function<void()> done = nullptr);
  // A page is about to paste: Chromium gets the text another program
  // holds, then |done| runs.
  void BeforePaste(std::function<void()> done);
  // Chromium has gone or is going: nothing more is asked of it.
  void Close();

 private:
  using Step = std::function<void(std::function<void()> next)>;

  // Steps run one at a time, in the order they came.
  void Enqueue(Step step, std::function<void()> done);
  void RunNext();
  // The hidden page with the text field that reads and writes Chromium's clipboard.
  void WithHelper(std::function<void(bool ready)> then);
  void ReadChromium(std::function<void(std::optional<std::string>)> then);
  void WriteChromium(const std::string& text, std::function<void()> then);
  void Evaluate(const std::string& expression, ChromiumEngine::Reply reply);
  void RunEditCommand(const char* command, ChromiumEngine::Reply reply);

  ChromiumEngine& engine_;
  std::unique_ptr<X11Clipboard> x11_;
  bool closed_ = false;
  enum class Helper { kNone, kOpening, kReady, kFailed };
  Helper helper_ = Helper::kNone;
  std::string helper_target_;
  std::string helper_session_;
  std::deque<std::function<void(bool)>> waiting_for_helper_;
  std::deque<std::pair<Step, std::function<void()>>> steps_;
  bool running_ = false;
  // The text both clipboards last agreed on: nothing to hand over while it stands.
  std::optional<std::string> agreed_;
  std::shared_ptr<DesktopClipboard*> self_ = std::make_shared<DesktopClipboard*>(this);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_DESKTOP_CLIPBOARD_H_

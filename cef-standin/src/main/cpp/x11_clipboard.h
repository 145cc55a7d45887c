// The X display's CLIPBOARD selection, held and read as a program of the
// desktop does (ICCCM): Chromium on Linux shares its clipboard with the
// desktop's this way, where headless Chromium keeps one of its own. One
// thread of its own answers the display; the methods may be called from any
// thread and never wait for it.
#ifndef CEF_STANDIN_SRC_X11_CLIPBOARD_H_
#define CEF_STANDIN_SRC_X11_CLIPBOARD_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace standin {

class X11Clipboard {
 public:
  // Called on the clipboard's thread: the text another program holds, or
  // nothing when none does, this one does, or the holder did not answer.
  using Text = std::function<void(std::optional<std::string> text)>;

  // Connected to $DISPLAY; null without one.
  static std::unique_ptr<X11Clipboard> Connect();
  virtual ~X11Clipboard() = default;

  // This program holds the clipboard, with |text| (UTF-8).
  virtual void Own(std::string text) = 0;
  virtual void Read(Text done) = 0;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_X11_CLIPBOARD_H_

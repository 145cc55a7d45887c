/*
 * Carries text between Chromium's clipboard and the X display's in queued asynchronous steps.
 * Copied queues a read of Chromium followed by an offer to X11, and BeforePaste queues a read of
 * X11 followed by a write to Chromium. Both compare against agreed_ and update it, so text handed
 * one way is not handed straight back. The steps share one text field and its selection, so the
 * next starts only when the running one calls next. Replies can outlive the object: they hold a
 * weak pointer to self_ and check it before touching members.
 */
#include "desktop_clipboard.h"

#include "log.h"
#include "runtime.h"

namespace standin {
namespace {

// The id also makes the textarea a global named clip, which the later scripts rely on.
constexpr char kHelperPage[] = "document.body.innerHTML = '<textarea id=clip></textarea>'; true";

}  // namespace

DesktopClipboard::DesktopClipboard(ChromiumEngine& engine)
    : engine_(engine), x11_(X11Clipboard::Connect()) {}

DesktopClipboard::~DesktopClipboard() {
  Close();
}

void DesktopClipboard::Close() {
  if (closed_)
    return;
  // Set before any callback runs, so a done that calls Copied or BeforePaste again is answered at
  // once instead of being queued.
  closed_ = true;
  x11_.reset();
  // Waiting steps are dropped but their callers still hear back. A step already running has left
  // the queue, and its done comes through its own next.
  for (auto& [step, done] : std::exchange(steps_, {})) {
    if (done)
      done();
  }
  // A false answer lets the running step reach its next without the helper.
  for (auto& then : std::exchange(waiting_for_helper_, {}))
    then(false);
  if (!helper_target_.empty())
    engine_.Send("Target.closeTarget", {{"targetId", helper_target_}}, "");
}

void DesktopClipboard::Copied(bool told, std::function<void()> done) {
  if (!x11_) {
    if (done)
      done();
    return;
  }
  Enqueue(
      [this, told](std::function<void()> next) {
        ReadChromium([this, told, next](std::optional<std::string> text) {
          // A copy of nothing leaves what the desktop holds. Another
          // program may have taken the clipboard since the two agreed: a
          // copy told takes it back, whatever it holds.
          if (text && !text->empty() && (told || text != agreed_) && x11_) {
            // With "a" agreed on, a guessed copy that reads "a" stops short of this, a told one
            // offers "a" again, and "b" is offered either way.
            agreed_ = text;
            x11_->Own(*text);
          }
          // Needed on every path: without it running_ stays true and no later step starts.
          next();
        });
      },
      std::move(done));
}

void DesktopClipboard::BeforePaste(std::function<void()> done) {
  if (!x11_) {
    done();
    return;
  }
  Enqueue(
      [this](std::function<void()> next) {
        std::weak_ptr<DesktopClipboard*> weak = self_;
        // x11_ is still set here, because Close empties the queue before it runs any callback.
        x11_->Read([weak, next](std::optional<std::string> text) {
          Runtime::Get().PostUi([weak, next, text = std::move(text)] {
            auto alive = weak.lock();
            if (!alive)
              return;
            DesktopClipboard& clipboard = **alive;
            if (!text || text == clipboard.agreed_ || clipboard.closed_) {
              next();
              return;
            }
            clipboard.agreed_ = text;
            clipboard.WriteChromium(*text, next);
          });
        });
      },
      std::move(done));
}

void DesktopClipboard::Enqueue(Step step, std::function<void()> done) {
  if (closed_) {
    if (done)
      done();
    return;
  }
  steps_.emplace_back(std::move(step), std::move(done));
  RunNext();
}

void DesktopClipboard::RunNext() {
  if (running_ || steps_.empty())
    return;
  // Set before the step starts, since a step may call next before it returns, as when the helper
  // has already failed.
  running_ = true;
  auto [step, done] = std::move(steps_.front());
  steps_.pop_front();
  std::weak_ptr<DesktopClipboard*> weak = self_;
  step([weak, done = std::move(done)] {
    // Runs while running_ is still true, so what done queues waits behind earlier steps: with B
    // queued, a C added by A's done runs after B. The weak pointer is locked only afterwards, as
    // done may destroy the clipboard.
    if (done)
      done();
    if (auto alive = weak.lock()) {
      (*alive)->running_ = false;
      (*alive)->RunNext();
    }
  });
}

void DesktopClipboard::WithHelper(std::function<void(bool ready)> then) {
  switch (helper_) {
    case Helper::kReady:
      then(true);
      return;
    // A failure is final: the helper is not opened a second time.
    case Helper::kFailed:
      then(false);
      return;
    case Helper::kOpening:
      waiting_for_helper_.push_back(std::move(then));
      return;
    case Helper::kNone:
      break;
  }
  helper_ = Helper::kOpening;
  waiting_for_helper_.push_back(std::move(then));
  std::weak_ptr<DesktopClipboard*> weak = self_;
  auto finish = [weak](bool ready) {
    auto alive = weak.lock();
    if (!alive)
      return;
    DesktopClipboard& clipboard = **alive;
    clipboard.helper_ = ready ? Helper::kReady : Helper::kFailed;
    if (!ready)
      SLOG_WARNING << "Chromium's clipboard cannot be reached: it stays Chromium's own";
    for (auto& waiting : std::exchange(clipboard.waiting_for_helper_, {}))
      waiting(ready);
  };
  engine_.Send("Target.createTarget", {{"url", "about:blank"}, {"width", 10}, {"height", 10}}, "",
               [this, weak, finish](const Json& result, const std::string& error) {
                 if (!weak.lock())
                   return;
                 if (!error.empty()) {
                   finish(false);
                   return;
                 }
                 // Kept before attaching, so Close can close the page even if attaching fails.
                 helper_target_ = result.value("targetId", std::string());
                 engine_.Send(
                     "Target.attachToTarget", {{"targetId", helper_target_}, {"flatten", true}}, "",
                     [this, weak, finish](const Json& result, const std::string& error) {
                       if (!weak.lock())
                         return;
                       helper_session_ = result.value("sessionId", std::string());
                       // Without a session, later commands would go where the Target calls go, not
                       // to the page.
                       if (!error.empty() || helper_session_.empty()) {
                         finish(false);
                         return;
                       }
                       Evaluate(kHelperPage, [finish](const Json&, const std::string& error) {
                         finish(error.empty());
                       });
                     });
               });
}

void DesktopClipboard::Evaluate(const std::string& expression, ChromiumEngine::Reply reply) {
  engine_.Send("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}},
               helper_session_, std::move(reply));
}

void DesktopClipboard::RunEditCommand(const char* command, ChromiumEngine::Reply reply) {
  // As a key binding runs it, with no limits on the clipboard.
  engine_.Send("Input.dispatchKeyEvent",
               {{"type", "rawKeyDown"}, {"commands", Json::array({command})}}, helper_session_,
               std::move(reply));
}

void DesktopClipboard::ReadChromium(std::function<void(std::optional<std::string>)> then) {
  std::weak_ptr<DesktopClipboard*> weak = self_;
  WithHelper([this, weak, then](bool ready) {
    if (!ready || !weak.lock()) {
      then(std::nullopt);
      return;
    }
    // Emptied first, or the paste would join text left from an earlier step.
    Evaluate("clip.value = ''; clip.focus(); true",
             [this, weak, then](const Json&, const std::string&) {
               if (!weak.lock())
                 return;
               RunEditCommand("paste", [this, weak, then](const Json&, const std::string&) {
                 if (!weak.lock())
                   return;
                 Evaluate("clip.value", [then](const Json& result, const std::string& error) {
                   // The reply nests the text, as in {"result": {"value": "abc"}}. A missing value
                   // becomes null and so counts as no text.
                   const Json value = result.value("result", Json::object()).value("value", Json());
                   if (!error.empty() || !value.is_string())
                     then(std::nullopt);
                   else
                     then(value.get<std::string>());
                 });
               });
             });
  });
}

void DesktopClipboard::WriteChromium(const std::string& text, std::function<void()> then) {
  std::weak_ptr<DesktopClipboard*> weak = self_;
  WithHelper([this, weak, text, then](bool ready) {
    if (!ready || !weak.lock()) {
      then();
      return;
    }
    // Dumping as JSON quotes and escapes the text into a script literal, and invalid UTF-8 is
    // replaced instead of throwing. The selection is what the copy command takes.
    Evaluate("clip.value = " + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace) +
                 "; clip.focus(); clip.select(); true",
             [this, weak, then](const Json&, const std::string&) {
               if (!weak.lock())
                 return;
               RunEditCommand("copy", [then](const Json&, const std::string&) { then(); });
             });
  });
}

}  // namespace standin

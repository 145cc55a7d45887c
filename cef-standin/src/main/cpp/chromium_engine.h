// Chromium behind the stand-in: one process serves every browser of this
// process, started on first use the way CEF starts its helpers (the
// browser_subprocess_path with --type=renderer) and spoken to over its
// DevTools pipe. A reader thread of its own reads the pipe; replies and
// events are handled on the UI thread, in order.
#ifndef CEF_STANDIN_SRC_CHROMIUM_ENGINE_H_
#define CEF_STANDIN_SRC_CHROMIUM_ENGINE_H_

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_process.h"

namespace standin {

using Json = nlohmann::json;

class ChromiumEngine {
 public:
  // |error| is empty on success; on failure |result| is Chromium's "error"
  // member and |error| its message.
  using Reply = std::function<void(const Json& result, const std::string& error)>;
  // The answer as Chromium wrote it, handed over whole: |message|, of which
  // |body| is the text of the "result" object, or of the "error" object when
  // |success| is false. It may be large: it is never copied on its way.
  struct RawAnswer {
    std::string message;
    size_t body_at = 0;
    size_t body_size = 0;
    bool success = false;
    std::string_view body() const { return std::string_view(message).substr(body_at, body_size); }
  };
  using RawReply = std::function<void(RawAnswer answer)>;
  using EventSink = std::function<void(const std::string& method, const Json& params)>;

  ChromiumEngine() = default;
  ChromiumEngine(const ChromiumEngine&) = delete;
  ChromiumEngine& operator=(const ChromiumEngine&) = delete;
  ~ChromiumEngine();

  // UI thread from here on.

  // Starts Chromium through |helper| on first use, passing |switches| on,
  // with its profile in |profile|, or when that is empty in a temporary
  // folder inside |user_data_dir| (CEF's, where Chromium's files land),
  // or inside the temporary folder when that is empty too.
  // False, with one ERROR line, when it cannot run or has gone.
  bool Start(const std::string& helper,
             const std::vector<std::string>& switches,
             const std::string& profile = {},
             const std::string& user_data_dir = {});
  // |reply| runs on the UI thread; with an error once Chromium has gone.
  void Send(const std::string& method,
            Json params,
            const std::string& session,
            Reply reply = nullptr);
  // HeadlessExperimental.beginFrame for |session|'s target. Chromium draws
  // one at a time, whatever the target: a second sent while one is drawn
  // makes its GPU process fail ("Got overlapping IssueExternalBeginFrame").
  // So frames wait their turn here, in order; one Chromium leaves
  // unanswered too long is given up (|reply| gets an error).
  void BeginFrame(const std::string& session, Json params, Reply reply);
  // The same, with the answer left unparsed: it may be large.
  void SendForRawAnswer(const std::string& method,
                        Json params,
                        const std::string& session,
                        RawReply reply);
  // Emulation.setUserAgentOverride's parameters that make a page see the
  // user agent and brands of CEF's Chrome rather than headless Chromium's;
  // null until Chromium has told its version, which it does before it
  // answers the first target's creation.
  const Json& UserAgentOverride() const { return user_agent_override_; }
  bool IsRunning() const { return state_ == State::kRunning; }
  // The folder Chromium keeps its profile in, once started.
  const std::string& ProfileDir() const { return profile_dir_; }
  // Whether that folder is the settings' cache_path, kept after the run.
  bool PersistentProfile() const { return !profile_dir_.empty() && !temporary_profile_; }
  void Listen(const std::string& session, EventSink sink);
  // Events of the browser's own session (no page's), for as long as it runs.
  void ListenToBrowser(EventSink sink);
  void Forget(const std::string& session);
  // |gone| runs when target |target_id|'s renderer process ends, with
  // Chromium's status ("killed", "crashed", ...) and error code.
  using TargetGone = std::function<void(const std::string& status, int error_code)>;
  void WatchTarget(const std::string& target_id, TargetGone gone);
  void ForgetTarget(const std::string& target_id);
  // |detached| runs once when target |target_id| is closed (its sessions
  // detach), or when Chromium has gone; a later call replaces it.
  void WatchDetach(const std::string& target_id, std::function<void()> detached);
  void ForgetDetach(const std::string& target_id);
  // Closes Chromium and waits for it (bounded); removes its profile folder
  // when it is a temporary one.
  void Shutdown();

 private:
  enum class State { kNotStarted, kRunning, kGone, kClosed };

  bool Launch(const std::string& helper,
              const std::vector<std::string>& switches,
              const std::string& profile,
              const std::string& user_data_dir);
  void ReadLoop();  // Reader thread.
  struct Pending {
    Reply reply;
    RawReply raw;
  };

  void Post(const std::string& method, Json params, const std::string& session, Pending pending);
  void ReadMessages();
  void Dispatch(std::string text);
  void DispatchParsed(const Json& message);
  void OnGone(const std::string& why);
  // Chromium's process ended with |status| (waitpid's): the runtime is told.
  void Ended(int status);
  void ListenToBrowserSession();
  void OnVersion(const Json& version);
  void SendNextFrame();
  void FrameDone(uint64_t sequence, const Json& result, const std::string& error);
  void StopReader();

  State state_ = State::kNotStarted;
  int next_id_ = 1;
  std::map<int, Pending> pending_;
  std::map<std::string, EventSink> sinks_;
  std::map<std::string, TargetGone> watched_targets_;
  std::map<std::string, std::function<void()>> detach_watchers_;
  std::vector<EventSink> browser_sinks_;
  std::unique_ptr<ChildProcess> process_;
  std::string profile_dir_;
  bool temporary_profile_ = false;
  Json user_agent_override_;
  struct WaitingFrame {
    std::string session;
    Json params;
    Reply reply;
  };
  std::deque<WaitingFrame> frames_waiting_;
  bool frame_drawing_ = false;   // A frame is sent, not answered yet.
  Reply frame_reply_;            // Of the frame being drawn, if any.
  uint64_t frame_sequence_ = 0;  // Of the latest frame sent.

  // Descriptors: set before the reader starts, closed after it has ended.
  int to_chromium_ = -1;
  int from_chromium_ = -1;
  int wake_reader_ = -1;  // An eventfd that ends the reader's wait.
  std::thread reader_;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_ENGINE_H_

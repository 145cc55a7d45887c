/*
 * Runs a Chromium child process and exchanges JSON messages with it over two pipes, each message
 * ended by a NUL byte. A command leaves through Post, which files its callback in pending_ under a
 * fresh id. The reader thread only cuts the incoming bytes into messages and posts them to the UI
 * thread, where Dispatch gives an answer to the callback with its id and an event to the sink of
 * its session. The state only moves forward, so a Chromium that failed to start or has gone is not
 * started again. A broken pipe merely marks it gone and kills it; the process's exit, handled in
 * Ended, is what fails the callbacks still waiting.
 */
#include "chromium_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "chromium_locator.h"
#include "fd_io.h"
#include "log.h"
#include "runtime.h"

namespace standin {
namespace {

// Launch spells the same prefix out when it names a temporary profile. The two must agree, and the
// process id must follow directly, or old profiles are no longer found.
constexpr std::string_view kProfilePrefix = "standin-chromium-";

// Profiles are removed at shutdown; a process that ended without one leaves
// its profile, which the next start removes.
void RemoveProfilesOfDeadProcesses(const std::filesystem::path& parent) {
  // With an error code given, a parent that cannot be opened yields an empty range, so the loop
  // does not run.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kProfilePrefix, 0) != 0)
      continue;
    // atol stops at the first character that is no digit: "standin-chromium-1234-AbCdEf" gives
    // 1234. A name without a number gives 0, which the test below must refuse because kill(0, ...)
    // addresses the caller's own process group.
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + kProfilePrefix.size()));
    // Signal 0 only asks whether the process exists. Only ESRCH counts as dead: EPERM means that
    // it runs under another user, and its profile is then kept.
    if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) {
      std::error_code ignored;
      std::filesystem::remove_all(entry.path(), ignored);
    }
  }
}

bool IsHex4(const std::string& text, size_t at) {
  if (at + 4 > text.size())
    return false;
  for (size_t i = at; i < at + 4; ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

// The \uXXXX escape at |at| (just after its backslash) as a number, or -1.
long EscapedUnit(const std::string& json, size_t at) {
  // All four digits are checked first, so std::stol cannot throw here, and the result is at most
  // 0xFFFF, never mistaken for -1.
  if (at >= json.size() || json[at] != 'u' || !IsHex4(json, at + 1))
    return -1;
  return std::stol(json.substr(at + 1, 4), nullptr, 16);
}

// |json| with every escaped surrogate that is not half of a pair written as
// U+FFFD, as a browser shows such a string.
std::string WithoutLoneSurrogates(const std::string& json) {
  // This works on the JSON text itself, before any parsing, so an escape is six characters: the
  // backslash, the u and four digits.
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\' || i + 1 >= json.size()) {
      out += json[i];
      continue;
    }
    const long unit = EscapedUnit(json, i + 1);
    if (unit < 0) {
      out += json[i];
      out += json[++i];  // Any other escape, "\\" included, stays whole.
      continue;
    }
    const bool high = unit >= 0xD800 && unit < 0xDC00;
    const bool low = unit >= 0xDC00 && unit < 0xE000;
    const long next =
        high && i + 6 < json.size() && json[i + 6] == '\\' ? EscapedUnit(json, i + 7) : -1;
    if (high && next >= 0xDC00 && next < 0xE000) {
      out.append(json, i, 12);  // A whole pair.
      i += 11;
    } else if (high || low) {
      out += "\\ufffd";
      // Five here and one from the loop skip the six characters of this escape alone. What follows
      // a lone high half is examined afresh, as it may begin a valid pair.
      i += 5;
    } else {
      out.append(json, i, 6);
      i += 5;
    }
  }
  return out;
}

constexpr char kGone[] = "Chromium has gone";
// A frame Chromium takes longer than this to draw is given up: it lost it.
constexpr auto kFrameGivenUp = std::chrono::seconds(5);

// The error a method gets once Chromium has gone, as Chromium writes errors.
ChromiumEngine::RawAnswer GoneAnswer() {
  // The message holds nothing but the error object, so body_at stays 0 and the body is the whole
  // text. success keeps its default of false.
  ChromiumEngine::RawAnswer answer;
  answer.message = Json{{"code", -32000}, {"message", kGone}}.dump();
  answer.body_size = answer.message.size();
  return answer;
}

// An answer in the shape Chromium writes it, {"id":N,"result":{...}} with
// "sessionId" last for a page's session, read without parsing its body (as
// CEF reads it, libcef/browser/devtools/devtools_util.cc): its id and where
// its body lies. Nothing for any other message.
std::optional<std::pair<int, ChromiumEngine::RawAnswer>> ReadRawAnswer(std::string_view text) {
  constexpr std::string_view kIdStart = "{\"id\":";
  constexpr std::string_view kResult = "\"result\":";
  constexpr std::string_view kError = "\"error\":";
  constexpr std::string_view kSession = ",\"sessionId\":\"";
  if (text.substr(0, kIdStart.size()) != kIdStart || text.size() < 2 || text.back() != '}')
    return std::nullopt;
  // For {"id":7,"result":{"a":1},"sessionId":"S"} the id is 7, body_at is 17 and body_size is 7,
  // which covers {"a":1}. The message member stays empty here; the caller moves the text in.
  ChromiumEngine::RawAnswer answer;
  int id = 0;
  size_t at = kIdStart.size();
  const size_t digits = at;
  // At most nine digits are read, so the id cannot overflow an int. A tenth digit fails the comma
  // test below, and the message is then parsed in the ordinary way.
  while (at < text.size() && at - digits < 9 && std::isdigit(static_cast<unsigned char>(text[at])))
    id = id * 10 + (text[at++] - '0');
  if (at == digits || at >= text.size() || text[at] != ',')
    return std::nullopt;
  std::string_view rest = text.substr(at + 1);
  if (rest.substr(0, kResult.size()) == kResult) {
    answer.success = true;
    rest.remove_prefix(kResult.size());
  } else if (rest.substr(0, kError.size()) == kError) {
    rest.remove_prefix(kError.size());
  } else {
    return std::nullopt;
  }
  rest.remove_suffix(1);  // The message's own closing brace.
  // The session is cut off only if its value's closing quote is the last character left. A
  // "sessionId" inside the body is followed by at least the body's own brace, so it stays part of
  // the body.
  const size_t session = rest.rfind(kSession);
  if (session != std::string_view::npos &&
      rest.find('"', session + kSession.size()) == rest.size() - 1)
    rest = rest.substr(0, session);
  if (rest.size() < 2 || rest.front() != '{' || rest.back() != '}')
    return std::nullopt;
  // An offset rather than a pointer, because it stays valid when the text is moved into the
  // answer.
  answer.body_at = static_cast<size_t>(rest.data() - text.data());
  answer.body_size = rest.size();
  return std::make_pair(id, std::move(answer));
}

}  // namespace

// Covers an owner that did not call Shutdown, since destroying a joinable thread ends the program.
// After an explicit call the descriptors are -1 and the reader is joined, so nothing is closed or
// joined twice.
ChromiumEngine::~ChromiumEngine() {
  Shutdown();
}

bool ChromiumEngine::Start(const std::string& helper,
                           const std::vector<std::string>& switches,
                           const std::string& profile,
                           const std::string& user_data_dir) {
  // Once Chromium runs, the arguments of later calls are ignored: the first caller's helper,
  // switches and profile hold for everyone.
  if (state_ == State::kRunning)
    return true;
  if (state_ != State::kNotStarted)
    return false;
  state_ = State::kGone;  // Unless the launch below succeeds: one try only.
  if (FindChromium().empty()) {
    SLOG_ERROR << "no Chromium found, so this page cannot load: install the "
                  "Debian package "
               << kChromiumPackage << " (apt-get install " << kChromiumPackage << ")";
    return false;
  }
  if (helper.empty()) {
    SLOG_ERROR << "cannot start Chromium: browser_subprocess_path is not set";
    return false;
  }
  if (!Launch(helper, switches, profile, user_data_dir))
    return false;
  state_ = State::kRunning;
  // Post refuses commands unless the state is kRunning, so this comes after the state is set.
  // Being the first command written, it is ahead of all the callers' own in the pipe.
  Send("Browser.getVersion", Json::object(), "",
       [this](const Json& result, const std::string&) { OnVersion(result); });
  return true;
}

namespace {

// Chromium's own brands for its |major| version when it has no brand of its
// own, greased as components/embedder_support/user_agent_utils.cc does
// (GenerateBrandVersionList): headless Chromium adds "HeadlessChrome".
Json BrandsOf(const std::string& major, const std::string& version) {
  static const char* const kGreaseChars[] = {" ", "(", ":", "-", ".", "/", ")", ";", "=", "?", "_"};
  static const char* const kGreaseVersions[] = {"8", "99", "24"};
  // The major version picks everything. For 156, 156 % 11 is 2 and 157 % 11 is 3, which gives
  // "Not:A-Brand"; 156 % 3 is 0, which gives version "8"; 156 % 2 is 0, so the greased brand comes
  // first and Chromium second.
  const int seed = std::atoi(major.c_str());
  const std::string grease =
      std::string("Not") + kGreaseChars[seed % 11] + "A" + kGreaseChars[(seed + 1) % 11] + "Brand";
  const std::string grease_version = kGreaseVersions[seed % 3];
  // Both places exist from the start, so they can be filled in either order. seed % 2 and (seed +
  // 1) % 2 always differ, so neither entry overwrites the other.
  Json brands = Json::array({Json(), Json()});
  Json full = Json::array({Json(), Json()});
  brands[seed % 2] = {{"brand", grease}, {"version", grease_version}};
  brands[(seed + 1) % 2] = {{"brand", "Chromium"}, {"version", major}};
  full[seed % 2] = {{"brand", grease}, {"version", grease_version + ".0.0.0"}};
  full[(seed + 1) % 2] = {{"brand", "Chromium"}, {"version", version}};
  return {{"brands", std::move(brands)}, {"fullVersionList", std::move(full)}};
}

}  // namespace

void ChromiumEngine::OnVersion(const Json& version) {
  // "HeadlessChrome/156.0.8078.159"
  const std::string product = version.value("product", std::string());
  const std::string user_agent = version.value("userAgent", std::string());
  const size_t slash = product.find('/');
  // Without a user agent or a slash in the product the override stays null, which is how
  // UserAgentOverride tells that the version is not known.
  if (user_agent.empty() || slash == std::string::npos)
    return;
  const std::string full_version = product.substr(slash + 1);
  const std::string major = full_version.substr(0, full_version.find('.'));
  Json metadata = BrandsOf(major, full_version);
  metadata["fullVersion"] = full_version;
  metadata["platform"] = "Linux";
  metadata["platformVersion"] = "";
  metadata["architecture"] = "x86";
  metadata["model"] = "";
  metadata["mobile"] = false;
  metadata["bitness"] = "64";
  metadata["wow64"] = false;
  metadata["formFactors"] = Json::array({"Desktop"});
  user_agent_override_ = {{"userAgent", user_agent}, {"userAgentMetadata", std::move(metadata)}};
}

bool ChromiumEngine::Launch(const std::string& helper,
                            const std::vector<std::string>& switches,
                            const std::string& profile,
                            const std::string& user_data_dir) {
  if (profile.empty()) {
    const std::filesystem::path parent = user_data_dir.empty()
                                             ? std::filesystem::temp_directory_path()
                                             : std::filesystem::path(user_data_dir);
    RemoveProfilesOfDeadProcesses(parent);
    // mkdtemp replaces the six X in place, hence the writable string. The id is this process's,
    // not Chromium's, and lets a later start see whether the folder's owner still lives.
    std::string temporary =
        (parent / ("standin-chromium-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(temporary.data())) {
      SLOG_ERROR << "cannot make a Chromium profile folder";
      return false;
    }
    profile_dir_ = temporary;
    temporary_profile_ = true;
  } else {
    profile_dir_ = profile;
    // A folder the caller named belongs to the caller: with this false, Shutdown leaves it on
    // disk.
    temporary_profile_ = false;
  }

  int commands[2];  // Chromium reads its commands on 3.
  int messages[2];  // and writes its messages on 4.
  // O_CLOEXEC keeps these descriptors out of other programs this process starts. A stray copy of a
  // write end would keep its reader from ever seeing the end of the pipe.
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(messages, O_CLOEXEC) != 0) {
    SLOG_ERROR << "cannot make the Chromium pipes";
    return false;
  }
  std::vector<std::string> argv = {helper, "--type=renderer", "--user-data-dir=" + profile_dir_};
  argv.insert(argv.end(), switches.begin(), switches.end());
  ChildProcess::Options options;
  options.inherited = {{commands[0], 3}, {messages[1], 4}};
  options.own_group = true;             // Chromium's own helpers go with it.
  options.output_file = LogFilePath();  // Chromium logs where CEF does.
  // Its helpers may keep the pipe open after it died: its end tells.
  options.on_exit = [this](int status) {
    Runtime::Get().PostUi([this, status] { Ended(status); });
  };
  // The child's ends are closed here right afterwards, whether or not it started. If this process
  // kept messages[1] open, the reader would never get an end of file when Chromium dies.
  process_ = ChildProcess::Start(argv, std::move(options));
  ::close(commands[0]);
  ::close(messages[1]);
  to_chromium_ = commands[1];
  from_chromium_ = messages[0];
  if (!process_) {
    ::close(to_chromium_);
    ::close(from_chromium_);
    // Shutdown closes any descriptor that is not negative, so these must not keep numbers that are
    // already closed.
    to_chromium_ = from_chromium_ = -1;
    return false;
  }
  wake_reader_ = eventfd(0, EFD_CLOEXEC);
  reader_ = std::thread([this] { ReadLoop(); });
  SLOG_INFO << "Chromium started through " << helper << " (pid " << process_->pid() << ", profile "
            << profile_dir_ << ")";
  return true;
}

void ChromiumEngine::Send(const std::string& method,
                          Json params,
                          const std::string& session,
                          Reply reply) {
  Post(method, std::move(params), session, {std::move(reply), nullptr});
}

void ChromiumEngine::SendForRawAnswer(const std::string& method,
                                      Json params,
                                      const std::string& session,
                                      RawReply reply) {
  Post(method, std::move(params), session, {nullptr, std::move(reply)});
}

void ChromiumEngine::Post(const std::string& method,
                          Json params,
                          const std::string& session,
                          Pending pending) {
  // The callback runs here, before Post returns, so a caller must have its own state in order
  // before it sends.
  if (state_ != State::kRunning) {
    if (pending.reply)
      pending.reply(Json(), kGone);
    if (pending.raw)
      pending.raw(GoneAnswer());
    return;
  }
  const int id = next_id_++;
  Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty())
    message["sessionId"] = session;
  // A command without a callback is not filed; its answer finds no entry and is dropped. Filing
  // comes before the write, so a failed write still leaves the callback for Ended to answer.
  if (pending.reply || pending.raw)
    pending_[id] = std::move(pending);
  // Text that is not UTF-8 (from another program's clipboard, say) goes as U+FFFD.
  std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The NUL ends the message for Chromium. It cannot occur earlier in the text, because dump
  // writes control characters as escapes.
  text.push_back('\0');
  if (!WriteAll(to_chromium_, text))
    OnGone("its pipe is closed");
}

void ChromiumEngine::BeginFrame(const std::string& session, Json params, Reply reply) {
  frames_waiting_.push_back({session, std::move(params), std::move(reply)});
  SendNextFrame();
}

void ChromiumEngine::SendNextFrame() {
  if (frame_drawing_ || frames_waiting_.empty())
    return;
  WaitingFrame frame = std::move(frames_waiting_.front());
  frames_waiting_.pop_front();
  const uint64_t sequence = ++frame_sequence_;
  // The flag and the reply are set before Send, which answers at once when Chromium is not
  // running. FrameDone would otherwise take that answer for a stale one and lose the reply.
  frame_drawing_ = true;
  frame_reply_ = std::move(frame.reply);
  // This timer is not cancelled when the answer comes; the sequence makes it harmless. If frame 4
  // was answered and frame 5 is being drawn, the timer of 4 finds 5 in frame_sequence_ and does
  // nothing.
  Runtime::Get().PostUi(
      [this, sequence] {
        if (sequence == frame_sequence_ && frame_drawing_) {
          SLOG_WARNING << "Chromium left a frame unanswered; the next is sent";
          FrameDone(sequence, Json(), "the frame was given up");
        }
      },
      kFrameGivenUp);
  Send("HeadlessExperimental.beginFrame", std::move(frame.params), frame.session,
       [this, sequence](const Json& result, const std::string& error) {
         FrameDone(sequence, result, error);
       });
}

void ChromiumEngine::FrameDone(uint64_t sequence, const Json& result, const std::string& error) {
  // Either the answer or the timer gets here first, and the second of them is dropped, so a reply
  // runs only once.
  if (sequence != frame_sequence_ || !frame_drawing_)
    return;  // Given up before.
  frame_drawing_ = false;
  // The flag is cleared and the reply moved out before it runs, because it may call BeginFrame and
  // so start the next frame itself. The SendNextFrame below then sees a frame being drawn and
  // returns.
  Reply reply = std::move(frame_reply_);
  frame_reply_ = nullptr;
  if (reply)
    reply(result, error);
  SendNextFrame();
}

void ChromiumEngine::Listen(const std::string& session, EventSink sink) {
  // A session has one sink; a second call replaces the first.
  sinks_[session] = std::move(sink);
}

void ChromiumEngine::Forget(const std::string& session) {
  sinks_.erase(session);
}

void ChromiumEngine::ListenToBrowser(EventSink sink) {
  // If either container has an entry, the session's handler is already in place. Installing it
  // again would change nothing, since it keeps no state of its own and looks everything up in the
  // members.
  if (browser_sinks_.empty() && watched_targets_.empty())
    ListenToBrowserSession();
  browser_sinks_.push_back(std::move(sink));
}

void ChromiumEngine::ListenToBrowserSession() {
  // Messages without a "sessionId" are looked up under the empty string, so this one handler gets
  // all events of the browser's own session and shares them out. A detach also goes on to the
  // browser sinks; a crash goes only to its target's watcher.
  sinks_[""] = [this](const std::string& method, const Json& params) {
    if (method == "Target.detachedFromTarget") {
      auto watcher = detach_watchers_.find(params.value("targetId", std::string()));
      if (watcher != detach_watchers_.end()) {
        // Moved out and erased before it runs, so it runs once and may itself watch the same
        // target again.
        std::function<void()> detached = std::move(watcher->second);
        detach_watchers_.erase(watcher);
        detached();
      }
    }
    if (method == "Target.targetCrashed") {
      auto watched = watched_targets_.find(params.value("targetId", std::string()));
      if (watched != watched_targets_.end())
        watched->second(params.value("status", std::string()), params.value("errorCode", 0));
      return;
    }
    // A copy: a sink may add another.
    for (const EventSink& sink : std::vector(browser_sinks_))
      sink(method, params);
  };
}

void ChromiumEngine::WatchTarget(const std::string& target_id, TargetGone gone) {
  // Discovery is asked for whenever the first target is added, also after the last one was
  // forgotten.
  if (watched_targets_.empty()) {
    // The browser's own session hears of renderers that end.
    if (browser_sinks_.empty())
      ListenToBrowserSession();
    Send("Target.setDiscoverTargets", {{"discover", true}}, "");
  }
  watched_targets_[target_id] = std::move(gone);
}

void ChromiumEngine::ForgetTarget(const std::string& target_id) {
  watched_targets_.erase(target_id);
}

void ChromiumEngine::WatchDetach(const std::string& target_id, std::function<void()> detached) {
  if (state_ != State::kRunning) {
    detached();
    return;
  }
  // Detaching is told in the browser's own session.
  if (sinks_.find("") == sinks_.end())
    ListenToBrowserSession();
  detach_watchers_[target_id] = std::move(detached);
}

void ChromiumEngine::ForgetDetach(const std::string& target_id) {
  detach_watchers_.erase(target_id);
}

void ChromiumEngine::ReadLoop() {
  // An exception that left the thread's function would end the whole program, so it is logged and
  // treated like a closed pipe.
  try {
    ReadMessages();
  } catch (const std::exception& e) {
    SLOG_ERROR << "reading Chromium's messages failed: " << e.what();
  }
  // Posted after the messages already read, so those are handled first. When the reader was
  // stopped by Shutdown, the state is kClosed and OnGone does nothing.
  Runtime::Get().PostUi([this] { OnGone("its pipe was closed"); });
}

void ChromiumEngine::ReadMessages() {
  std::string buffer;
  char chunk[1 << 16];
  for (;;) {
    pollfd fds[2] = {{from_chromium_, POLLIN, 0}, {wake_reader_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    // Tested before the pipe, so a stop takes effect even while Chromium keeps writing.
    if (fds[1].revents)
      return;  // Shutting down: nothing more is handled.
    const ssize_t n = ::read(from_chromium_, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    // The bytes before this point are known to hold no NUL, so a message that arrives in many
    // chunks is searched only once. If the buffer holds "ab" and "c\0d\0" arrives, the search
    // starts at 2, finds "abc" ending at 3, then "d" ending at 5, and six bytes are erased.
    const size_t searched = buffer.size();
    buffer.append(chunk, static_cast<size_t>(n));
    size_t start = 0;
    for (size_t end; (end = buffer.find('\0', std::max(start, searched))) != std::string::npos;
         start = end + 1) {
      std::string text;
      if (start == 0 && end + 1 == buffer.size()) {
        // The whole buffer, which may be large: moved, not copied.
        text = std::move(buffer);
        text.pop_back();
        // A moved-from string has no specified content, so the buffer is set to empty explicitly.
        buffer = std::string();
        start = end + 1;
        Runtime::Get().PostUi(
            [this, text = std::move(text)]() mutable { Dispatch(std::move(text)); });
        break;
      }
      text.assign(buffer, start, end - start);
      Runtime::Get().PostUi(
          [this, text = std::move(text)]() mutable { Dispatch(std::move(text)); });
    }
    // Only an unfinished message stays, moved to the front for the next chunk to complete.
    if (start > 0)
      buffer.erase(0, start);
    // What a large message left behind is given back.
    if (buffer.capacity() > (1u << 20) && buffer.size() < buffer.capacity() / 4)
      buffer.shrink_to_fit();
  }
}

void ChromiumEngine::Dispatch(std::string text) {
  if (auto answer = ReadRawAnswer(text)) {
    auto it = pending_.find(answer->first);
    // Only a caller that asked for the raw text is served here. Any other message, or an answer in
    // an unexpected shape, is parsed below, and DispatchParsed then builds the raw answer again if
    // one is wanted.
    if (it != pending_.end() && it->second.raw) {
      RawReply raw = std::move(it->second.raw);
      // The entry goes before the callback runs, because the callback may send commands and so
      // change pending_.
      pending_.erase(it);
      answer->second.message = std::move(text);
      raw(std::move(answer->second));
      return;
    }
  }
  Json message = Json::parse(text, nullptr, false);
  if (message.is_discarded()) {
    // A page's strings may hold lone surrogates, which JSON parsers refuse.
    message = Json::parse(WithoutLoneSurrogates(text), nullptr, false);
    if (message.is_discarded())
      return;
  }
  DispatchParsed(message);
}

void ChromiumEngine::DispatchParsed(const Json& message) {
  if (message.contains("id")) {
    auto it = pending_.find(message["id"].get<int>());
    if (it == pending_.end())
      return;
    Pending pending = std::move(it->second);
    pending_.erase(it);
    const bool failed = message.contains("error");
    const Json body = failed ? message["error"] : message.value("result", Json::object());
    // Post files only entries with one of the two callbacks, so without a raw one there is a reply
    // to call. The body is written out anew here and is the whole message, hence body_at stays 0.
    if (pending.raw) {
      RawAnswer answer;
      answer.message = body.dump();
      answer.body_size = answer.message.size();
      answer.success = !failed;
      pending.raw(std::move(answer));
    } else if (failed) {
      pending.reply(body, body.value("message", std::string("error")));
    } else {
      pending.reply(body, "");
    }
    return;
  }
  auto sink = sinks_.find(message.value("sessionId", std::string()));
  if (sink != sinks_.end())
    sink->second(message.value("method", std::string()), message.value("params", Json::object()));
}

void ChromiumEngine::OnGone(const std::string& why) {
  // Several paths report the same end: a failed write, the reader and the process's exit. Only the
  // first gets past this test, so the error is logged once.
  if (state_ != State::kRunning)
    return;
  state_ = State::kGone;
  SLOG_ERROR << "Chromium has gone (" << why << ")";
  // A Chromium that no longer speaks is of no use: its end tells the rest.
  if (process_)
    process_->Kill();
}

void ChromiumEngine::Ended(int status) {
  // The exit is posted to the UI thread and may be handled after Shutdown, which has then already
  // dropped the process.
  if (state_ == State::kClosed || !process_)
    return;  // Shut down: nothing to tell.
  OnGone("it ended");
  // The browsers hear of it before what waited on Chromium fails.
  Runtime::Get().ChromiumGone(status);
  std::map<int, Pending> failed;
  // The callbacks may send or watch again, so they run from a local copy rather than from the map
  // they could change. A frame's callback leads to FrameDone, which sends the next waiting frame;
  // that fails at once too, until the queue is empty.
  failed.swap(pending_);
  for (auto& [id, pending] : failed) {
    if (pending.reply)
      pending.reply(Json(), kGone);
    if (pending.raw)
      pending.raw(GoneAnswer());
  }
  // Every target went with it.
  std::map<std::string, std::function<void()>> detached;
  detached.swap(detach_watchers_);
  for (auto& [target, watcher] : detached)
    watcher();
}

void ChromiumEngine::StopReader() {
  if (!reader_.joinable())
    return;
  // An eventfd takes an eight-byte integer. A value above zero makes it readable, which wakes the
  // reader from a poll that has no time limit.
  const uint64_t one = 1;
  (void)!::write(wake_reader_, &one, sizeof(one));
  reader_.join();
}

void ChromiumEngine::Shutdown() {
  if (state_ == State::kRunning && to_chromium_ >= 0)
    Send("Browser.close", Json::object(), "");
  // Set before the process is waited for, so that an exit or a closed pipe reported from now on is
  // not taken for a loss of Chromium.
  state_ = State::kClosed;
  if (to_chromium_ >= 0) {
    ::close(to_chromium_);  // Chromium also ends when its command pipe closes.
    to_chromium_ = -1;
  }
  process_.reset();  // Waits for Chromium, bounded.
  StopReader();
  // Only after the reader has been joined: a descriptor closed under its poll could be given out
  // again for something else.
  for (int* fd : {&from_chromium_, &wake_reader_}) {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
  // Callbacks still waiting are dropped here without being called, unlike in Ended.
  pending_.clear();
  frames_waiting_.clear();
  frame_drawing_ = false;
  frame_reply_ = nullptr;
  sinks_.clear();
  watched_targets_.clear();
  detach_watchers_.clear();
  browser_sinks_.clear();
  // Removed last, when Chromium has been waited for, since it writes into this folder while it
  // runs.
  if (temporary_profile_) {
    std::error_code ignored;
    std::filesystem::remove_all(profile_dir_, ignored);
  }
  profile_dir_.clear();
}

}  // namespace standin

#include "chromium_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "chromium_locator.h"
#include "fd_io.h"
#include "log.h"
#include "runtime.h"

namespace standin {
namespace {

constexpr std::string_view kProfilePrefix = "standin-chromium-";

// Profiles are removed at shutdown; a process that ended without one leaves
// its profile, which the next start removes.
void RemoveProfilesOfDeadProcesses(const std::filesystem::path& temp) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kProfilePrefix, 0) != 0)
      continue;
    const pid_t owner = static_cast<pid_t>(std::atol(name.c_str() + kProfilePrefix.size()));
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
  if (at >= json.size() || json[at] != 'u' || !IsHex4(json, at + 1))
    return -1;
  return std::stol(json.substr(at + 1, 4), nullptr, 16);
}

// |json| with every escaped surrogate that is not half of a pair written as
// U+FFFD, as a browser shows such a string.
std::string WithoutLoneSurrogates(const std::string& json) {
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
    const long next = high && i + 6 < json.size() && json[i + 6] == '\\'
                          ? EscapedUnit(json, i + 7)
                          : -1;
    if (high && next >= 0xDC00 && next < 0xE000) {
      out.append(json, i, 12);  // A whole pair.
      i += 11;
    } else if (high || low) {
      out += "\\ufffd";
      i += 5;
    } else {
      out.append(json, i, 6);
      i += 5;
    }
  }
  return out;
}

constexpr char kGone[] = "Chromium has gone";

}  // namespace

ChromiumEngine::~ChromiumEngine() {
  Shutdown();
}

bool ChromiumEngine::Start(const std::string& helper,
                           const std::vector<std::string>& switches) {
  if (state_ == State::kRunning)
    return true;
  if (state_ == State::kGone)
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
  if (!Launch(helper, switches))
    return false;
  state_ = State::kRunning;
  return true;
}

bool ChromiumEngine::Launch(const std::string& helper,
                            const std::vector<std::string>& switches) {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  RemoveProfilesOfDeadProcesses(temp);
  std::string profile =
      (temp / ("standin-chromium-" + std::to_string(getpid()) + "-XXXXXX")).string();
  if (!mkdtemp(profile.data())) {
    SLOG_ERROR << "cannot make a Chromium profile folder";
    return false;
  }
  profile_dir_ = profile;

  int commands[2];  // Chromium reads its commands on 3.
  int messages[2];  // and writes its messages on 4.
  if (pipe2(commands, O_CLOEXEC) != 0 || pipe2(messages, O_CLOEXEC) != 0) {
    SLOG_ERROR << "cannot make the Chromium pipes";
    return false;
  }
  std::vector<std::string> argv = {helper, "--type=renderer",
                                   "--user-data-dir=" + profile_dir_};
  argv.insert(argv.end(), switches.begin(), switches.end());
  ChildProcess::Options options;
  options.inherited = {{commands[0], 3}, {messages[1], 4}};
  options.own_group = true;  // Chromium's own helpers go with it.
  options.output_file = LogFilePath();  // Chromium logs where CEF does.
  // Its helpers may keep the pipe open after it died: its end tells.
  options.on_exit = [this] { Runtime::Get().PostUi([this] { OnGone("it ended"); }); };
  process_ = ChildProcess::Start(argv, std::move(options));
  ::close(commands[0]);
  ::close(messages[1]);
  to_chromium_ = commands[1];
  from_chromium_ = messages[0];
  if (!process_) {
    ::close(to_chromium_);
    ::close(from_chromium_);
    to_chromium_ = from_chromium_ = -1;
    return false;
  }
  wake_reader_ = eventfd(0, EFD_CLOEXEC);
  reader_ = std::thread([this] { ReadLoop(); });
  SLOG_INFO << "Chromium started through " << helper << " (pid " << process_->pid()
            << ", profile " << profile_dir_ << ")";
  return true;
}

void ChromiumEngine::Send(const std::string& method, Json params,
                          const std::string& session, Reply reply) {
  if (state_ != State::kRunning) {
    if (reply)
      reply(Json(), kGone);
    return;
  }
  const int id = next_id_++;
  Json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session.empty())
    message["sessionId"] = session;
  if (reply)
    pending_[id] = std::move(reply);
  std::string text = message.dump();
  text.push_back('\0');
  if (!WriteAll(to_chromium_, text))
    OnGone("its pipe is closed");
}

void ChromiumEngine::Listen(const std::string& session, EventSink sink) {
  sinks_[session] = std::move(sink);
}

void ChromiumEngine::Forget(const std::string& session) {
  sinks_.erase(session);
}

void ChromiumEngine::ReadLoop() {
  try {
    ReadMessages();
  } catch (const std::exception& e) {
    SLOG_ERROR << "reading Chromium's messages failed: " << e.what();
  }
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
    if (fds[1].revents)
      return;  // Shutting down: nothing more is handled.
    const ssize_t n = ::read(from_chromium_, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    buffer.append(chunk, static_cast<size_t>(n));
    size_t end;
    while ((end = buffer.find('\0')) != std::string::npos) {
      std::string text = buffer.substr(0, end);
      buffer.erase(0, end + 1);
      Json message = Json::parse(text, nullptr, false);
      if (message.is_discarded()) {
        // A page's strings may hold lone surrogates, which JSON parsers refuse.
        message = Json::parse(WithoutLoneSurrogates(text), nullptr, false);
        if (message.is_discarded())
          continue;
      }
      Runtime::Get().PostUi([this, message = std::move(message)] { Dispatch(message); });
    }
  }
}

void ChromiumEngine::Dispatch(const Json& message) {
  if (message.contains("id")) {
    auto it = pending_.find(message["id"].get<int>());
    if (it == pending_.end())
      return;
    Reply reply = std::move(it->second);
    pending_.erase(it);
    if (message.contains("error"))
      reply(message["error"], message["error"].value("message", std::string("error")));
    else
      reply(message.value("result", Json::object()), "");
    return;
  }
  auto sink = sinks_.find(message.value("sessionId", std::string()));
  if (sink != sinks_.end())
    sink->second(message.value("method", std::string()),
                 message.value("params", Json::object()));
}

void ChromiumEngine::OnGone(const std::string& why) {
  if (state_ != State::kRunning)
    return;
  state_ = State::kGone;
  SLOG_ERROR << "Chromium has gone (" << why
             << "): its pages stop painting and later loads fail";
  std::map<int, Reply> failed;
  failed.swap(pending_);
  for (auto& [id, reply] : failed)
    reply(Json(), kGone);
}

void ChromiumEngine::StopReader() {
  if (!reader_.joinable())
    return;
  const uint64_t one = 1;
  (void)!::write(wake_reader_, &one, sizeof(one));
  reader_.join();
}

void ChromiumEngine::Shutdown() {
  if (to_chromium_ >= 0) {
    if (state_ == State::kRunning)
      Send("Browser.close", Json::object(), "");
    state_ = State::kGone;
    ::close(to_chromium_);  // Chromium also ends when its command pipe closes.
    to_chromium_ = -1;
  }
  process_.reset();  // Waits for Chromium, bounded.
  StopReader();
  for (int* fd : {&from_chromium_, &wake_reader_}) {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
  pending_.clear();
  sinks_.clear();
  if (!profile_dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(profile_dir_, ignored);
    profile_dir_.clear();
  }
}

}  // namespace standin

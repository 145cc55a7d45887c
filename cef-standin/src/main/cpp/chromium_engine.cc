#include "chromium_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "chromium_locator.h"
#include "fd_io.h"
#include "log.h"
#include "runtime.h"

namespace standin {
namespace {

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
  std::string profile =
      (std::filesystem::temp_directory_path() / "standin-chromium-XXXXXX").string();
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
      Json message = Json::parse(buffer.begin(), buffer.begin() + end, nullptr, false);
      buffer.erase(0, end + 1);
      if (message.is_discarded())
        continue;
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

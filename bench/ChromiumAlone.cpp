/*
 * Starts a Chromium process and drives one page of it with JSON messages over two pipes, each
 * message ended by a NUL byte. The constructor spawns the process, then sets up the page and its
 * screencast before it returns. Clicks and keys are written without waiting for an answer, while
 * setup and navigation wait for theirs. All input passes through one buffer, so whoever reads
 * next, a waiting request or a waiting frame, must skip the messages meant for others.
 */
#include "ChromiumAlone.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "TestSupport.h"
#include "chromium_locator.h"
#include "png_frame.h"

extern char** environ;

namespace ondrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The Chromium ondrel's stand-in would start, found the same way.
std::string findChromium() {
  const std::string chromium = standin::FindChromium();
  if (chromium.empty())
    throw std::runtime_error(std::string(standin::kChromiumPackage) + " is not installed");
  return chromium;
}

void writeAllOrThrow(int fd, const std::string& text) {
  if (!ondrel::testing::writeAll(fd, text))
    throw std::runtime_error("Chromium stopped reading");
}

// A pipe whose ends stay clear of 3 and 4, the numbers the child gets them as.
bool highPipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0)
    return false;
  for (int i = 0; i < 2; ++i) {
    // Takes the lowest free descriptor from 10 up. Were the answer pipe's write end number 3, the
    // child's first dup2 would overwrite it before the second could copy it to 4.
    const int high = fcntl(ends[i], F_DUPFD_CLOEXEC, 10);
    close(ends[i]);
    ends[i] = high;
  }
  return ends[0] >= 0 && ends[1] >= 0;
}

}  // namespace

ChromiumAlone::ChromiumAlone(int width, int height) : width_(width), height_(height) {
  // The same switches as ondrel's Chromium, so both do the same work.
  std::vector<std::string> args = {findChromium(),
                                   "--remote-debugging-pipe",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--user-data-dir=" + profile_.path().string()};
  // Chromium refuses to run as root with its sandbox on.
  if (geteuid() == 0)
    args.push_back("--no-sandbox");
  std::vector<char*> argv;
  // These pointers reach into the strings of args, so args must not change until the spawn is
  // done.
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int toChromium[2], fromChromium[2];
  if (!highPipe(toChromium) || !highPipe(fromChromium))
    throw std::runtime_error("no pipes");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Chromium reads commands from 3 and writes answers to 4. The copies dup2 makes lose
  // close-on-exec and survive the exec; the high-numbered originals close there.
  posix_spawn_file_actions_adddup2(&actions, toChromium[0], 3);
  posix_spawn_file_actions_adddup2(&actions, fromChromium[1], 4);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child leader of a new group whose id is its own pid, which stop() needs to
  // kill by group.
  posix_spawnattr_setpgroup(&attributes, 0);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // With the child's ends closed here, a read reports end of file once Chromium is gone, instead
  // of this process holding the pipe open itself.
  close(toChromium[0]);
  close(fromChromium[1]);
  to_ = toChromium[1];
  from_ = fromChromium[0];
  if (spawned != 0) {
    close(to_);
    close(from_);
    throw std::runtime_error("cannot start Chromium");
  }

  try {
    openPage();
  } catch (...) {
    // A constructor that throws gets no destructor call, so the process must be ended here.
    stop();
    throw;
  }
}

void ChromiumAlone::openPage() {
  const nlohmann::json target = await(send(
      "Target.createTarget", {{"url", "about:blank"}, {"width", width_}, {"height", height_}}));
  const nlohmann::json attached = await(
      send("Target.attachToTarget", {{"targetId", target.at("targetId")}, {"flatten", true}}));
  // The two requests before this go to the browser itself; from here on send() adds the session,
  // which directs requests to the page.
  session_ = attached.at("sessionId").get<std::string>();
  await(send("Page.enable", nlohmann::json::object()));
  // A scale factor of 1 keeps one page pixel to one frame pixel, matching the size nextFrame()
  // hands the decoder.
  await(
      send("Emulation.setDeviceMetricsOverride",
           {{"width", width_}, {"height", height_}, {"deviceScaleFactor", 1}, {"mobile", false}}));
  await(send(
      "Page.startScreencast",
      {{"format", "png"}, {"maxWidth", width_}, {"maxHeight", height_}, {"everyNthFrame", 1}}));
}

ChromiumAlone::~ChromiumAlone() {
  stop();
}

void ChromiumAlone::stop() {
  close(to_);
  close(from_);
  // Chromium and every helper it started.
  kill(-pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

int ChromiumAlone::send(const std::string& method, nlohmann::json params) {
  // Ids start at 1, so the 0 that await() reads from a message without an id matches no request.
  const int id = nextId_++;
  nlohmann::json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!session_.empty())
    message["sessionId"] = session_;
  // The NUL can only be the terminator, as JSON text escapes control characters.
  writeAllOrThrow(to_, message.dump() + '\0');
  return id;
}

std::optional<nlohmann::json> ChromiumAlone::readMessage(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // A read may bring part of a message or several. With {"id":1}, a NUL and {"id" buffered, end
    // is 8: eight bytes are parsed, nine erased, and {"id" waits for its rest. Buffered messages
    // are returned before the deadline is checked, even with a timeout of 0.
    const size_t end = buffer_.find('\0');
    if (end != std::string::npos) {
      nlohmann::json message = nlohmann::json::parse(buffer_.begin(), buffer_.begin() + end);
      buffer_.erase(0, end + 1);
      return message;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0)
      return std::nullopt;
    pollfd fd{from_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check decides whether to
    // give up.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
      continue;
    char chunk[1 << 16];
    const ssize_t n = read(from_, chunk, sizeof(chunk));
    if (n <= 0)
      throw std::runtime_error("Chromium has gone");
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

nlohmann::json ChromiumAlone::await(int id) {
  for (;;) {
    // The 20 seconds run anew for each message, so they bound silence, not the whole wait.
    const auto message = readMessage(std::chrono::seconds(20));
    if (!message)
      throw std::runtime_error("Chromium does not answer");
    if (message->value("id", 0) == id) {
      if (message->contains("error"))
        throw std::runtime_error(message->at("error").dump());
      return message->value("result", nlohmann::json::object());
    }
    // Chromium holds back further frames while too many are unacknowledged, so even a dropped one
    // is answered. This sessionId is the frame's own number from its params, not session_.
    if (message->value("method", "") == "Page.screencastFrame")
      send("Page.screencastFrameAck", {{"sessionId", message->at("params").at("sessionId")}});
  }
}

void ChromiumAlone::navigate(const std::string& url) {
  await(send("Page.navigate", {{"url", url}}));
}

void ChromiumAlone::click(int x, int y) {
  for (const char* type : {"mousePressed", "mouseReleased"}) {
    send("Input.dispatchMouseEvent", {{"type", type},
                                      {"x", x},
                                      {"y", y},
                                      {"button", "left"},
                                      {"buttons", 1},
                                      {"clickCount", 1}});
  }
}

void ChromiumAlone::key(int windowsKeyCode, const std::string& key, const std::string& code) {
  for (const char* type : {"rawKeyDown", "keyUp"}) {
    send("Input.dispatchKeyEvent",
         {{"type", type}, {"windowsVirtualKeyCode", windowsKeyCode}, {"key", key}, {"code", code}});
  }
}

bool ChromiumAlone::nextFrame(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // What is left shrinks with each skipped message, so other traffic cannot stretch the wait.
    const auto message = readMessage(std::max(left, std::chrono::milliseconds(0)));
    if (!message)
      return false;
    if (message->value("method", "") != "Page.screencastFrame")
      continue;
    const auto& params = message->at("params");
    const bool decoded =
        standin::DecodePngFrame(params.at("data").get<std::string>(), frame_, width_, height_);
    // Sent whether or not decoding worked; a frame that fails to decode is passed over and the
    // wait goes on.
    send("Page.screencastFrameAck", {{"sessionId", params.at("sessionId")}});
    if (decoded)
      return true;
  }
}

uint32_t ChromiumAlone::middlePixel() const {
  if (frame_.empty())
    return 0;
  // For 1280x720 the index is 360 * 1280 + 640 = 461440. Blue sits in the lowest byte: opaque red
  // is 0xFFFF0000 and becomes bgra(0, 0, 0xFF, 0xFF).
  const uint32_t word = frame_[static_cast<size_t>(height_ / 2) * width_ + width_ / 2];
  return ondrel::testing::bgra(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24);
}

}  // namespace ondrel::bench

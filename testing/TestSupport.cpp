/*
 * Implements the tests' helpers for scratch folders, whole-file and descriptor I/O, line
 * filtering, message pumping, pixel lookup and /proc queries. The text helpers build on one
 * another: the memory figures and the line filter both split text through the same function, and
 * both descriptor writers share one loop.
 */
#include "TestSupport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "include/cef_app.h"

namespace ondrel::testing {

TempDir::TempDir() {
  // mkdtemp replaces the X's in place, so it needs a writable string, which afterwards holds the
  // folder's real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  root = pattern;
}

TempDir::~TempDir() {
  // With an error code remove_all reports failure instead of throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

ExtractionDir::ExtractionDir() {
  const std::string command =
      "'" + outputDir() + "/prepare-extraction-dir.sh' '" + path().string() + "'";
  // The base class has already made the folder, so throwing here still runs its destructor and
  // removes it.
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("prepare-extraction-dir.sh failed");
}

std::string ExtractionDir::debugLog() const {
  return readFile(file("debug.log"));
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

namespace {

// Writes all of |text| with |write|, which writes what it can of a piece.
template <typename Write>
bool writeAllWith(const std::string& text, Write write) {
  // If 4 of 10 bytes are taken, the next call gets the remaining 6. A result of 0 counts as
  // failure, or the loop might never end; empty text succeeds without a call.
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool writeAll(int fd, const std::string& text) {
  return writeAllWith(text,
                      [fd](const char* data, size_t size) { return ::write(fd, data, size); });
}

bool sendAll(int socket, const std::string& text) {
  return writeAllWith(text, [socket](const char* data, size_t size) {
    return ::send(socket, data, size, MSG_NOSIGNAL);
  });
}

// "a\n\nb\n" gives "a", "" and "b": blank lines are kept, but the final line feed adds none.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    result.push_back(line);
  return result;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& needle) {
  std::vector<std::string> result;
  for (const auto& line : lines(text)) {
    if (line.find(needle) != std::string::npos)
      result.push_back(line);
  }
  return result;
}

bool isProtocolLine(const std::string& line) {
  if (line.find('\n') != std::string::npos)
    return false;
  // ":7|name|x" needs both bars, while ">7|x" and ">!7|x" need just one. The id itself isn't
  // checked.
  if (line.rfind(":", 0) == 0) {
    const size_t bar = line.find('|');
    return bar != std::string::npos && line.find('|', bar + 1) != std::string::npos;
  }
  return line.rfind(">", 0) == 0 && line.find('|') != std::string::npos;
}

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so one that already holds succeeds without
  // pumping, even with a zero timeout.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    CefDoMessageLoopWork();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

uint32_t pixelAt(const std::vector<uint8_t>& frame, int width, int x, int y) {
  // at() checks the pixel's last byte, so a frame too short for it throws. With width 4, pixel (1,
  // 2) ends at byte (2 * 4 + 1) * 4 + 3 = 39 and starts at 36.
  const uint8_t* p = &frame.at((static_cast<size_t>(y) * width + x) * 4 + 3) - 3;
  return bgra(p[0], p[1], p[2], p[3]);
}

bool anyProcessMentions(const std::string& text) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    // Arguments are separated by NULs here, so |text| must lie within one argument. The calling
    // process is searched too.
    if (readFile(entry.path().string() + "/cmdline").find(text) != std::string::npos)
      return true;
  }
  return false;
}

namespace {

long statusKb(int pid, const std::string& field) {
  for (const auto& line : lines(readFile("/proc/" + std::to_string(pid) + "/status"))) {
    if (line.rfind(field, 0) == 0)
      return std::stol(line.substr(field.size()));
  }
  return -1;
}

}  // namespace

long residentKb(int pid) {
  return statusKb(pid, "VmRSS:");
}

long peakResidentKb(int pid) {
  return statusKb(pid, "VmHWM:");
}

std::string outputDir() {
  return ONDREL_OUTPUT_DIR;
}

}  // namespace ondrel::testing

// Helpers shared by the C++ tests: temporary folders, files, and pumping the
// stand-in CEF's message loop on the test's own (UI) thread.
#ifndef ONDREL_TESTING_TESTSUPPORT_H_
#define ONDREL_TESTING_TESTSUPPORT_H_

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ondrel::testing {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return root; }
  std::string file(const std::string& name) const { return (root / name).string(); }

 private:
  std::filesystem::path root;
};

// An extraction directory made by the build's prepare-extraction-dir.sh.
class ExtractionDir : public TempDir {
 public:
  ExtractionDir();
  std::string debugLog() const;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Writes all of |text| to |fd|, again after an interruption; false when the
// descriptor takes no more.
bool writeAll(int fd, const std::string& text);
// The same on a socket; false once the other end closed it, without SIGPIPE.
bool sendAll(int socket, const std::string& text);
std::vector<std::string> lines(const std::string& text);
// The lines of |text| that contain |needle|.
std::vector<std::string> linesWith(const std::string& text, const std::string& needle);
// Whether |line| (without its line feed) is one of the protocol's: a command
// ":" id "|" name "|" payload, or a response ">" or ">!" id "|" payload.
bool isProtocolLine(const std::string& line);

// Runs CefDoMessageLoopWork on this thread until |condition| holds.
bool pumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The B, G, R, A bytes of a pixel packed as 0xBBGGRRAA, for readable tests.
constexpr uint32_t bgra(uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
  return (uint32_t{b} << 24) | (uint32_t{g} << 16) | (uint32_t{r} << 8) | a;
}

// Pixel (x, y) of a BGRA frame |width| pixels wide, as bgra() packs it.
uint32_t pixelAt(const std::vector<uint8_t>& frame, int width, int x, int y);

// Whether any process's command line holds |text|.
bool anyProcessMentions(const std::string& text);

// A process's resident memory in kB, -1 when it cannot be read.
long residentKb(int pid);
// The most memory process |pid| has held so far, in kB.
long peakResidentKb(int pid);

// The build's output folder: the deliverables and prepare-extraction-dir.sh.
std::string outputDir();

}  // namespace ondrel::testing

#endif  // ONDREL_TESTING_TESTSUPPORT_H_

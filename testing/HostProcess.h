// The real ondrel.native-standalone over real pipes, and a test peer that
// speaks its line protocol as the Java side does: it answers the host's
// requests and reads painted frames from its own mapping of the frame
// buffer files.
#ifndef ONDREL_TESTING_HOSTPROCESS_H_
#define ONDREL_TESTING_HOSTPROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::testing {

using namespace std::chrono_literals;

class HostProcess {
 public:
  // Starts the host of the build's output folder with |args|; |environment|
  // ("NAME=value") replaces variables of ours of the same name.
  explicit HostProcess(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment = {});
  HostProcess(const HostProcess&) = delete;
  HostProcess& operator=(const HostProcess&) = delete;
  ~HostProcess();  // Kills the host, and what it started, if it still runs.

  // Writes |line| and a line feed; false when the host no longer reads.
  bool send(const std::string& line);
  // The next line of the host's stdout, without its line feed; nullopt at
  // the end of output or after |timeout|.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = 10s);
  void closeInput();
  void closeOutput();
  // How much of the host's stdout pipe its output fills, 0 to 1.
  double outputFill() const;
  // Whether the host's stdout has ended (or was closed here).
  bool outputEnded() const { return stdoutFd < 0; }
  // The pipes of the host's stdin and stdout, as /proc names a descriptor
  // of them: "pipe:[inode]".
  std::vector<std::string> protocolPipes() const { return pipeNames; }
  // The exit code, or nullopt when the host is still running after |timeout|.
  std::optional<int> wait(std::chrono::milliseconds timeout = 10s);
  void kill();  // The host alone, with SIGKILL.
  pid_t pid() const { return childPid; }

  std::string errors() const;                               // Everything on the host's stderr.
  const std::string& output() const { return outputRead; }  // All stdout read.

 private:
  pid_t childPid = -1;
  int inputFd = -1;
  int stdoutFd = -1;
  std::string errorsFile;
  std::string readBuffer;
  std::string outputRead;
  std::optional<int> exitStatus;
  std::vector<std::string> pipeNames;
};

struct Request {
  std::string id;
  std::string name;
  std::string payload;
  std::vector<uint8_t> frame;  // Paint notifications: the pixels read.

  // An event line: nothing waits for its answer.
  bool isEvent() const {
    return name.rfind("browser_on", 0) == 0 && name.rfind("browser_onPaint_", 0) != 0;
  }
};

struct Response {
  bool error = false;
  std::string payload;
};

// Thrown by an answer function to send an error response with its text.
struct ErrorAnswer {
  std::string text;
};

class Peer {
 public:
  explicit Peer(HostProcess& host);

  // Answers every request of the host. The default gives a view of
  // |viewRect|, "null" for the other geometry requests and an empty
  // answer to paint notifications.
  std::function<std::string(const Request&)> answer;
  std::string viewRect = "0,0,800,600";
  // Events get an answer too, unless
  // this is false: the host must not care.
  bool answerEvents = true;

  // Sends a command with the peer's next id; handles the host's requests
  // until the command's response arrives.
  Response command(const std::string& name,
                   const std::string& payload,
                   std::chrono::milliseconds timeout = 10s);
  // The first matching request that came after the last one of its name
  // returned here, handling the host's requests until it comes. Requests
  // that arrived while a command waited for its response count too.
  std::optional<Request> waitFor(const std::function<bool(const Request&)>& match,
                                 std::chrono::milliseconds timeout = 10s);
  std::optional<Request> waitForPaint(const std::string& browserId,
                                      std::chrono::milliseconds timeout = 10s);
  // Makes every request handled so far count as returned: later waits see
  // only what comes after.
  void passAll();
  // Handles the host's requests until |condition| holds; false after
  // |timeout|. For waiting on what the host does while its UI thread may
  // be waiting for an answer.
  bool answerUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

  // The frame buffer file of a browser: paint notifications of that id
  // carry the pixels read through a mapping of it.
  void mapFrames(const std::string& browserId, const std::string& path);

  std::vector<Request> requests;  // Every request handled, in order.

 private:
  // Reads one line and handles it; false at the end of output or timeout.
  bool handleNextLine(std::chrono::milliseconds timeout,
                      std::optional<Response>* responseFor,
                      const std::string& commandId);
  std::string defaultAnswer(const Request& request) const;

  HostProcess& hostProcess;
  int nextId = 0;
  // Per request name: requests before this index were returned or passed.
  std::map<std::string, size_t> cursors;
  std::map<std::string, std::string> frameFiles;
};

// A file of |size| bytes filled with |fill|.
void createFrameFile(const std::string& path, uint64_t size, uint8_t fill = 0);

}  // namespace ondrel::testing

#endif  // ONDREL_TESTING_HOSTPROCESS_H_

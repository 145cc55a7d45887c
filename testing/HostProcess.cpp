/*
 * Spawns the host program with its stdin and stdout on pipes and its stderr in a temporary file,
 * then plays the other end of the line protocol. The process class turns raw pipe reads into
 * lines, and the peer takes one line at a time from it, either keeping a response or answering and
 * recording a request. The peer's waiting calls run on the caller's thread, so requests are
 * answered only while one of those calls is active. Recorded requests stay in one list, and a
 * cursor per request name marks what was already handed out.
 */
#include "HostProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "ProcessTree.h"
#include "TestSupport.h"

extern char** environ;

namespace ondrel::testing {
namespace {

// The last piece keeps the rest of the text, separators included: "7|name|a|b" split at '|' into 3
// gives "7", "name" and "a|b". With too few separators the result is shorter, but it holds at
// least one piece, even for empty text.
std::vector<std::string> splitOnce(const std::string& text, char separator, size_t pieces) {
  std::vector<std::string> result;
  size_t start = 0;
  while (result.size() + 1 < pieces) {
    const size_t end = text.find(separator, start);
    if (end == std::string::npos)
      break;
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  result.push_back(text.substr(start));
  return result;
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

HostProcess::HostProcess(const std::vector<std::string>& args,
                         const std::vector<std::string>& environment) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "ondrel-host-stderr-XXXXXX").string();
  const int errorsFd = mkstemp(pattern.data());
  if (errorsFd < 0)
    throw std::runtime_error("mkstemp failed");
  errorsFile = pattern;

  int toHost[2];
  int fromHost[2];
  // With O_CLOEXEC the child keeps only the copies made by dup2, which don't inherit the flag.
  // Otherwise it would hold the write end of its own stdin and never see end of input after
  // closeInput().
  if (pipe2(toHost, O_CLOEXEC) != 0 || pipe2(fromHost, O_CLOEXEC) != 0) {
    ::close(errorsFd);
    ::unlink(errorsFile.c_str());
    throw std::runtime_error("pipe failed");
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toHost[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromHost[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errorsFd, STDERR_FILENO);

  const std::string program = outputDir() + "/ondrel.native-standalone";
  std::vector<std::string> argv_storage = {program};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  // The pointers refer into the strings of argv_storage, so that vector must be complete first:
  // growing it could move the strings. The same holds for env_storage below.
  std::vector<char*> argv;
  for (auto& arg : argv_storage)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    // The name keeps its '=', so a given "PATH=/x" replaces our PATH but not a variable called
    // PATHS.
    const std::string name = variable.substr(0, variable.find('=') + 1);
    if (std::none_of(environment.begin(), environment.end(),
                     [&](const std::string& e) { return e.rfind(name, 0) == 0; }))
      env_storage.push_back(variable);
  }
  std::vector<char*> envp;
  for (auto& variable : env_storage)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  const int error =
      posix_spawn(&childPid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // Our copies of the child's pipe ends must go too. With fromHost[1] still open here, readLine()
  // would never see the end of output once the host exits.
  posix_spawn_file_actions_destroy(&actions);
  ::close(toHost[0]);
  ::close(fromHost[1]);
  ::close(errorsFd);
  // posix_spawn returns the error number itself, so errno isn't consulted.
  if (error != 0) {
    ::close(toHost[1]);
    ::close(fromHost[0]);
    ::unlink(errorsFile.c_str());
    throw std::runtime_error("cannot start the host: " + std::string(strerror(error)));
  }
  inputFd = toHost[1];
  stdoutFd = fromHost[0];
  // Recorded while both descriptors are open, so protocolPipes() still answers after closeInput()
  // or closeOutput().
  for (const int fd : {inputFd, stdoutFd}) {
    struct stat info {};
    ::fstat(fd, &info);
    pipeNames.push_back("pipe:[" + std::to_string(info.st_ino) + "]");
  }
  // Writing to a pipe whose reader is gone would otherwise kill the test process; now the write
  // fails with EPIPE. The setting applies to the whole process and stays after this object is
  // gone.
  signal(SIGPIPE, SIG_IGN);
}

HostProcess::~HostProcess() {
  // A set exitStatus means wait() has reaped the child, so its pid may be reused and must not be
  // signalled. Descendants are listed before the kill because orphans get a new parent and could
  // no longer be found through childPid.
  if (!exitStatus) {
    // With what it started: a killed host's Chromium would outlive it a while.
    const std::vector<pid_t> started = descendantsOf(childPid);
    ::kill(childPid, SIGKILL);
    for (const pid_t pid : started)
      ::kill(pid, SIGKILL);
    waitpid(childPid, nullptr, 0);
    awaitEnd(started, 10s);
  }
  closeInput();
  closeOutput();
  ::unlink(errorsFile.c_str());
}

bool HostProcess::send(const std::string& line) {
  return writeAll(inputFd, line + "\n");
}

std::optional<std::string> HostProcess::readLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The buffer comes first, so complete lines are still delivered after stdout has ended or the
    // timeout is zero. An unfinished last line is never returned, though output() includes it.
    const size_t end = readBuffer.find('\n');
    if (end != std::string::npos) {
      std::string line = readBuffer.substr(0, end);
      readBuffer.erase(0, end + 1);
      return line;
    }
    if (stdoutFd < 0)
      return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // This also keeps a negative value from poll(), which would take it as no time limit.
    if (left.count() <= 0)
      return std::nullopt;
    pollfd fd{stdoutFd, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
      continue;
    char chunk[65536];
    const ssize_t n = ::read(stdoutFd, chunk, sizeof(chunk));
    if (n <= 0) {
      closeOutput();
      continue;
    }
    readBuffer.append(chunk, static_cast<size_t>(n));
    outputRead.append(chunk, static_cast<size_t>(n));
  }
}

void HostProcess::closeInput() {
  if (inputFd >= 0)
    ::close(inputFd);
  inputFd = -1;
}

double HostProcess::outputFill() const {
  int waiting = 0;
  // On a closed descriptor fcntl returns -1 and the result is 0. With 16384 bytes waiting in a
  // pipe of 65536 it is 0.25.
  const int capacity = ::fcntl(stdoutFd, F_GETPIPE_SZ);
  if (capacity <= 0 || ::ioctl(stdoutFd, FIONREAD, &waiting) != 0)
    return 0;
  return static_cast<double>(waiting) / capacity;
}

void HostProcess::closeOutput() {
  if (stdoutFd >= 0)
    ::close(stdoutFd);
  stdoutFd = -1;
}

std::optional<int> HostProcess::wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!exitStatus) {
    int status = 0;
    const pid_t done = waitpid(childPid, &status, WNOHANG);
    if (done == childPid) {
      // A child can be reaped only once, so the status is kept for later calls. Death by a signal
      // becomes 128 plus its number: SIGKILL, 9, gives 137.
      exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline)
      return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
  return exitStatus;
}

void HostProcess::kill() {
  ::kill(childPid, SIGKILL);
}

std::string HostProcess::errors() const {
  return readFile(errorsFile);
}

Peer::Peer(HostProcess& host) : hostProcess(host) {
  answer = [this](const Request& request) { return defaultAnswer(request); };
}

std::string Peer::defaultAnswer(const Request& request) const {
  if (request.isEvent())
    return "";
  if (startsWith(request.name, "browser_getViewRect_"))
    return viewRect;
  if (startsWith(request.name, "browser_onPaint_"))
    return "";
  return "null";
}

void Peer::mapFrames(const std::string& browserId, const std::string& path) {
  frameFiles[browserId] = path;
}

bool Peer::handleNextLine(std::chrono::milliseconds timeout,
                          std::optional<Response>* responseFor,
                          const std::string& commandId) {
  const std::optional<std::string> line = hostProcess.readLine(timeout);
  if (!line)
    return false;
  // ">!c3|bad" is an error response to "c3" with payload "bad". A response with an id other than
  // the awaited one is dropped, yet still counts as a handled line.
  if (startsWith(*line, ">")) {
    const bool error = startsWith(*line, ">!");
    const auto fields = splitOnce(line->substr(error ? 2 : 1), '|', 2);
    if (responseFor && fields[0] == commandId)
      *responseFor = Response{error, fields.size() > 1 ? fields[1] : ""};
    return true;
  }
  const auto fields = splitOnce(line->substr(1), '|', 3);
  if (fields.size() < 3)
    throw std::runtime_error("host wrote a malformed line: " + *line);
  Request request{fields[0], fields[1], fields[2], {}};

  const std::string paintPrefix = "browser_onPaint_";
  if (startsWith(request.name, paintPrefix)) {
    auto file = frameFiles.find(request.name.substr(paintPrefix.size()));
    if (file != frameFiles.end()) {
      const size_t comma = request.payload.find(',');
      // stoull stops at the first character that isn't a digit, so a payload starting "800,600"
      // gives 800 * 600 * 4 = 1920000 bytes. The copy below is capped at the file's length, so it
      // never reads past the mapping.
      const uint64_t bytes =
          std::stoull(request.payload) * std::stoull(request.payload.substr(comma + 1)) * 4;
      const int fd = ::open(file->second.c_str(), O_RDONLY);
      struct stat info {};
      ::fstat(fd, &info);
      const size_t length = static_cast<size_t>(info.st_size);
      void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
      ::close(fd);
      const auto* pixels = static_cast<const uint8_t*>(mapping);
      request.frame.assign(pixels, pixels + std::min<uint64_t>(bytes, length));
      ::munmap(mapping, length);
    }
  }

  if (!answerEvents && request.isEvent()) {
    requests.push_back(std::move(request));
    return true;
  }
  std::string reply;
  // The answer function runs before the request joins the list and is moved from. An exception
  // other than ErrorAnswer leaves the request neither recorded nor answered.
  try {
    reply = ">" + request.id + "|" + answer(request);
  } catch (const ErrorAnswer& error) {
    reply = ">!" + request.id + "|" + error.text;
  }
  requests.push_back(std::move(request));
  hostProcess.send(reply);
  return true;
}

Response Peer::command(const std::string& name,
                       const std::string& payload,
                       std::chrono::milliseconds timeout) {
  const std::string id = "c" + std::to_string(nextId++);
  if (!hostProcess.send(":" + id + "|" + name + "|" + payload))
    throw std::runtime_error("the host does not read");
  std::optional<Response> response;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The host's own requests are served meanwhile, as it may need their answers before it can
  // respond. An error response is returned like a normal one; only a timeout or the end of output
  // throws here.
  while (!response) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !handleNextLine(left, &response, id))
      throw std::runtime_error("no response to " + name);
  }
  return *response;
}

std::optional<Request> Peer::waitFor(const std::function<bool(const Request&)>& match,
                                     std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    for (size_t i = 0; i < requests.size(); ++i) {
      // Cursors index the shared list. If names A, B, A were recorded and the last A is returned,
      // A's cursor becomes 3, while B's stays 0 and its request can still be found. Earlier
      // requests of the same name that didn't match are passed over for good.
      size_t& cursor = cursors[requests[i].name];
      if (i >= cursor && match(requests[i])) {
        cursor = i + 1;
        return requests[i];
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !handleNextLine(left, nullptr, ""))
      return std::nullopt;
  }
}

void Peer::passAll() {
  // A name not seen yet needs no cursor: it starts at 0, and its first request will come after
  // those passed here.
  for (const Request& request : requests)
    cursors[request.name] = requests.size();
}

std::optional<Request> Peer::waitForPaint(const std::string& browserId,
                                          std::chrono::milliseconds timeout) {
  const std::string name = "browser_onPaint_" + browserId;
  return waitFor([&name](const Request& r) { return r.name == name; }, timeout);
}

bool Peer::answerUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    // Short slices let the condition be checked again even when the host writes nothing.
    if (!handleNextLine(10ms, nullptr, ""))
      std::this_thread::sleep_for(10ms);  // The host's output may have ended.
  }
  return true;
}

void createFrameFile(const std::string& path, uint64_t size, uint8_t fill) {
  writeFile(path, std::string(size, static_cast<char>(fill)));
}

}  // namespace ondrel::testing

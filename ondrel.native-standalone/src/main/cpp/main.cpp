// ondrel.native-standalone: the out-of-process browser host. The Java peer
// starts it with the extraction directory and drives it through the line
// protocol on standard input and output.
//
// Threads: the main thread creates everything, initialises CEF and then runs
// the main-thread task queue, so it is CEF's UI thread. The reader thread
// reads the protocol and runs every command handler.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "BrowserManager.h"
#include "CefUtil.h"
#include "CookieCommands.h"
#include "Cookies.h"
#include "Diagnostics.h"
#include "IPCHandler.h"
#include "MainThreadQueue.h"
#include "RuntimeStart.h"

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The channel, for the termination signals' handler.
ondrel::IPCHandler* terminatedChannel = nullptr;

// Asked to end, the host ends as at the end of its input: CEF shuts down
// and removes what it made. While it lives, that is; then the default.
class EndOnTerminationSignals {
 public:
  explicit EndOnTerminationSignals(ondrel::IPCHandler& channel) {
    terminatedChannel = &channel;
    install();
  }
  // Again once CEF has started: Chromium's start puts these back at their
  // defaults (content_main.cc's SetupSignalHandlers), as it does in every
  // process that is CEF's own.
  void install() {
    struct sigaction action {};
    action.sa_handler = [](int) { terminatedChannel->stopReading(); };
    sigemptyset(&action.sa_mask);
    for (int signal : kTerminationSignals)
      sigaction(signal, &action, nullptr);
  }
  EndOnTerminationSignals(const EndOnTerminationSignals&) = delete;
  EndOnTerminationSignals& operator=(const EndOnTerminationSignals&) = delete;
  ~EndOnTerminationSignals() {
    for (int signal : kTerminationSignals)
      std::signal(signal, SIG_DFL);
  }
};

// The protocol's two descriptors, moved where no child of CEF's can have
// them. Chromium's launcher keeps descriptors 0 to 2 for every child it
// starts (stdin as /dev/null, so stdout above all): a renderer's or GPU
// process's output would run into the protocol's, and a peer would see the
// host's output end only once the last child has gone. Descriptor 1 writes
// to stderr instead, the host's diagnostics; 0 reads /dev/null.
struct ProtocolDescriptors {
  int input;
  int output;
};

// Points |target| at |fd|'s file, kept across exec. False when |fd| is -1.
bool pointAt(int target, int fd) {
  if (fd < 0)
    return false;
  return fd == target || ::dup2(fd, target) == target;
}

ProtocolDescriptors moveProtocolAside() {
  // At 3 or above: below, they would be 0 to 2 again.
  const ProtocolDescriptors protocol{::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3),
                                     ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3)};
  const int nothing = ::open("/dev/null", O_RDWR);
  pointAt(STDIN_FILENO, nothing);
  if (!pointAt(STDOUT_FILENO, ::fcntl(STDERR_FILENO, F_GETFD) >= 0 ? STDERR_FILENO : -1))
    pointAt(STDOUT_FILENO, nothing);
  if (nothing > STDERR_FILENO)
    ::close(nothing);
  return protocol;
}

// "cefstarted": answered once CEF's initialisation has returned, so that a
// peer knows CEF runs, or why it does not, without reading the log.
void registerStartedCommand(ondrel::IPCHandler& channel,
                            std::shared_future<std::string> whyNotStarted) {
  channel.registerCommand("cefstarted", [whyNotStarted](const std::string&, std::string&) {
    if (!whyNotStarted.get().empty())
      throw std::runtime_error(whyNotStarted.get());
  });
}

// Empty when CEF started, else why not.
// The host is CEF's own process, as cefclient's is: Chromium's start may
// set its signals as it always does (SIGPIPE ignored, the rest at their
// defaults, so that a crash ends it as a crash), and the host sets again
// what it needs on top.
std::string startCef(const std::string& extractionDir) {
  try {
    if (ondrel::startCefAsAsked(extractionDir, ondrel::Embedding::kOwnProcess))
      return {};
    return "CEF did not start (its log in the extraction directory says why)";
  } catch (const std::exception& e) {
    ondrel::reportError(std::string("CEF not started: ") + e.what());
    return e.what();
  }
}

void registerLifecycleCommands(ondrel::IPCHandler& channel, ondrel::MainThreadQueue& queue) {
  // Answered as soon as the work is queued, before it has run.
  channel.registerCommand("cefstartmsgloop", [&queue](const std::string&, std::string&) {
    queue.post([&queue] { queue.runMessageLoop(); });
  });
  channel.registerCommand("cefdomsgloopwork", [&queue](const std::string&, std::string&) {
    queue.post([&queue] { queue.doMessageLoopWork(); });
  });
  channel.registerCommand("cefquitmsgloop",
                          [&queue](const std::string&, std::string&) { queue.quitMessageLoop(); });
}

void readCommands(ondrel::IPCHandler& channel, ondrel::MainThreadQueue& queue) {
  try {
    channel.run();
  } catch (const std::exception& e) {
    ondrel::reportError(std::string("reading commands failed: ") + e.what());
  } catch (...) {
    ondrel::reportError("reading commands failed");
  }
  queue.requestExit();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    ondrel::reportError(std::string("usage: ") + argv[0] + " cefExtractionDir");
    return 1;
  }
  // A peer that has gone shows up as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);

  const std::string extractionDir = argv[1];
  const ProtocolDescriptors protocol = moveProtocolAside();
  ondrel::IPCHandler channel(protocol.input, protocol.output);
  EndOnTerminationSignals endOnSignals(channel);
  ondrel::MainThreadQueue queue;
  registerLifecycleCommands(channel, queue);
  std::promise<std::string> whyNotStarted;
  registerStartedCommand(channel, whyNotStarted.get_future().share());
  std::promise<void> runtimeStarted;
  const std::shared_future<void> whenRuntimeStarted = runtimeStarted.get_future().share();
  ondrel::registerCookieCommands(channel, whenRuntimeStarted);
  {
    ondrel::BrowserManager browserManager(channel, whenRuntimeStarted);
    std::thread reader(readCommands, std::ref(channel), std::ref(queue));

    // Without CEF the commands still get their answers, and the peer sees
    // no browser become ready; "cefstarted" tells it why.
    const std::string notStarted = startCef(extractionDir);
    endOnSignals.install();
    queue.runtimeStarted();
    runtimeStarted.set_value();
    whyNotStarted.set_value(notStarted);
    queue.runUntilExit();
    ondrel::cookies::stopAnswering();
    ondrel::CefUtil::shutdown();
    reader.join();
  }
  return 0;
}

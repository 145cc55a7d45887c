// ondrel.native-standalone: the out-of-process browser host. The Java peer
// starts it with the extraction directory and drives it through the line
// protocol on standard input and output.
//
// Threads: the main thread creates everything, initialises CEF and then runs
// the main-thread task queue, so it is CEF's UI thread. The reader thread
// reads the protocol and runs every command handler.
#include <csignal>
#include <exception>
#include <future>
#include <iostream>
#include <string>
#include <thread>

#include "BrowserManager.h"
#include "CefUtil.h"
#include "IPCHandler.h"
#include "MainThreadQueue.h"

namespace {

void registerLifecycleCommands(ondrel::IPCHandler& channel,
                               ondrel::MainThreadQueue& queue) {
  // Answered as soon as the work is queued, before it has run.
  channel.registerCommand("cefstartmsgloop",
                          [&queue](const std::string&, std::string&) {
                            queue.post([&queue] { queue.runMessageLoop(); });
                          });
  channel.registerCommand("cefdomsgloopwork",
                          [&queue](const std::string&, std::string&) {
                            queue.post([] { ondrel::CefUtil::doMessageLoopWork(); });
                          });
  channel.registerCommand("cefquitmsgloop", [](const std::string&, std::string&) {
    ondrel::CefUtil::quitMessageLoop();
  });
}

void readCommands(ondrel::IPCHandler& channel, ondrel::MainThreadQueue& queue) {
  try {
    channel.run();
  } catch (const std::exception& e) {
    std::cerr << "reading commands failed: " << e.what() << std::endl;
  } catch (...) {
    std::cerr << "reading commands failed" << std::endl;
  }
  queue.requestExit();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " cefExtractionDir" << std::endl;
    return 1;
  }
  // A peer that has gone shows up as a failed write, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  std::cin.tie(nullptr);

  const std::string extractionDir = argv[1];
  ondrel::IPCHandler channel;
  ondrel::MainThreadQueue queue;
  registerLifecycleCommands(channel, queue);
  std::promise<void> runtimeStarted;
  {
    ondrel::BrowserManager browserManager(channel,
                                          runtimeStarted.get_future().share());
    std::thread reader(readCommands, std::ref(channel), std::ref(queue));

    // The result does not matter here: without CEF the commands still get
    // their answers, and the peer sees no browser become ready.
    ondrel::CefUtil::initialize(extractionDir);
    runtimeStarted.set_value();
    queue.runUntilExit();
    ondrel::CefUtil::shutdown();
    reader.join();
  }
  return 0;
}

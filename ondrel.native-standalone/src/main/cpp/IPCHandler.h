// The host's line protocol with the Java peer, on standard input and output.
//
//   command         ":" id "|" name "|" payload LF
//   response        ">" id "|" payload LF
//   error response  ">!" id "|" error text LF
//
// The reader thread runs run(): it dispatches each command of the peer to the
// handler registered under its name and writes the handler's response, and it
// delivers the peer's responses to the requests this side sent. Any thread may
// register handlers and send requests. No lock of the channel is held while a
// handler runs or while a requester waits.
//
// Whatever it reads, it writes whole lines only. A line without its bars
// runs on into the next, so an id read over line feeds was written on no
// line of its own: the command is answered under the id on its last line,
// or not at all. Ids and names are bounded; payloads are not.
#ifndef ONDREL_NATIVE_STANDALONE_IPCHANDLER_H_
#define ONDREL_NATIVE_STANDALONE_IPCHANDLER_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <initializer_list>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <shared_mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "PeerStreams.h"

namespace ondrel {

// How a request fails once the channel has closed: "channel closed".
class ChannelClosed : public std::runtime_error {
 public:
  ChannelClosed() : std::runtime_error("channel closed") {}
};

// (payload, response): the handler fills the response, or throws to answer
// with an error response carrying the exception's message.
using CommandHandler = std::function<void(const std::string& payload, std::string& response)>;

class IPCHandler {
 public:
  // The longest id or command name read: a line with a longer one is
  // dropped unanswered.
  static constexpr size_t kLongestIdOrName = 4096;

  // Standard input and output.
  IPCHandler();
  // Reads |inputFd|, writes |outputFd|; reading ends once writing has failed.
  IPCHandler(int inputFd, int outputFd);
  IPCHandler(std::istream& in, std::ostream& out);
  IPCHandler(const IPCHandler&) = delete;
  IPCHandler& operator=(const IPCHandler&) = delete;
  // Fails the requests still pending with a broken promise.
  ~IPCHandler();

  void registerCommand(const std::string& name, CommandHandler handler);
  void unregisterCommand(const std::string& name);

  // Writes the request and returns at once. The future yields the response's
  // payload, or throws: the peer's error text for an error response, "channel
  // closed" once the channel has stopped reading or cannot write.
  std::future<std::string> sendCommand(const std::string& name, const std::string& payload);

  // Writes an event: a request nobody waits for. Its id comes from the
  // requests' counter; its answer is taken without a word. Only the ids of
  // the latest unanswered events are kept.
  void sendEvent(const std::string& name, std::string_view payload);

  // The read loop: returns on "exit", at the end of input, on a hard read
  // error, once the output has failed, or after stopReading. Reader thread,
  // once.
  void run();
  // Ends the read loop as the end of input does, and the output too: a line
  // being written is finished (while the peer reads it), no line begins
  // after it. Any thread, and safe in a signal handler.
  void stopReading();

 private:
  void handleCommand(const std::string& id, const std::string& name, const std::string& payload);
  void handleResponse(const std::string& id, bool error, const std::string& payload);
  enum class Written { kYes, kRefused, kFailed };
  // Writes one whole line, given in pieces without its line feed, and
  // flushes. A line whose pieces hold a line feed is refused: written, it
  // would be two. kFailed once the output has failed. A large piece goes
  // out as it is, never copied.
  Written writeLine(std::initializer_list<std::string_view> pieces);
  // Ends every pending request with "channel closed"; later requests fail at
  // once. Takes |pendingRequestsLock|.
  void closeRequests();
  // True, and forgotten, when |id| is an event's awaiting its answer.
  // Needs |pendingRequestsLock|.
  bool takeEventAnswer(const std::string& id);

  // The descriptors' streams, when the channel was given descriptors.
  std::unique_ptr<PeerInput> peerInput;
  std::unique_ptr<PeerOutput> peerOutput;
  std::unique_ptr<std::istream> peerInputStream;
  std::unique_ptr<std::ostream> peerOutputStream;

  std::istream& in;
  std::ostream& out;

  std::map<std::string, CommandHandler> commandHandlers;
  std::shared_mutex commandHandlersLock;  // Guards |commandHandlers|.

  std::atomic<uint64_t> nextRequestId{0};

  // Guards |pendingRequests| and |requestsClosed|. Taken before
  // |outputLock|, never after it.
  std::mutex pendingRequestsLock;
  std::map<std::string, std::promise<std::string>> pendingRequests;
  std::set<uint64_t> unansweredEvents;  // The latest only, by id.
  bool requestsClosed = false;

  std::recursive_mutex outputLock;  // Held while one line is written.
  std::atomic<bool> outputFailed{false};
  std::atomic<bool> stopped{false};  // Set by stopReading, maybe in a signal handler.
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_IPCHANDLER_H_

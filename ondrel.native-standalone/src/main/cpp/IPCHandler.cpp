#include "IPCHandler.h"

#include <unistd.h>

#include <charconv>
#include <exception>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "Diagnostics.h"
#include "QuotedValue.h"

namespace ondrel {
namespace {

// Lines up to this size are written in one piece.
constexpr size_t kJoinedLine = 1 << 16;
// Answers are taken silently for this many of the latest events.
constexpr size_t kUnansweredEventsKept = 1 << 16;

// An error text must stay on its line, for readers that end lines at a
// carriage return too.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  return text;
}

void discardLine(std::istream& in) {
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

// An id or a name as the core reads it: up to its bar, over line feeds.
// No more is kept than one may hold, however much the peer sent.
struct Field {
  std::string text;      // Its first kLongestIdOrName bytes.
  std::string lastLine;  // As many of those after its last line feed.
  size_t length = 0;
  size_t lastLineLength = 0;

  bool tooLong() const { return length > IPCHandler::kLongestIdOrName; }
  bool spansLines() const { return length != lastLineLength; }
  // The start of its last line after the blanks the read loop skips.
  size_t lastLineStart() const {
    const size_t start = lastLine.find_first_not_of(" \t\v\f\r");
    return start == std::string::npos ? lastLineLength : start;
  }
  // Whether its last line is a command line of its own.
  bool lastLineIsCommand() const {
    const size_t start = lastLineStart();
    return start < lastLine.size() && lastLine[start] == ':';
  }
};

Field readField(std::istream& in) {
  using Traits = std::istream::traits_type;
  constexpr size_t kKept = IPCHandler::kLongestIdOrName;
  Field field;
  std::streambuf& buffer = *in.rdbuf();
  for (;;) {
    const Traits::int_type next = buffer.sbumpc();
    if (Traits::eq_int_type(next, Traits::eof())) {
      in.setstate(std::ios::eofbit);
      return field;
    }
    const char c = Traits::to_char_type(next);
    if (c == '|')
      return field;
    ++field.length;
    if (field.text.size() < kKept)
      field.text += c;
    if (c == '\n') {
      field.lastLine.clear();
      field.lastLineLength = 0;
    } else if (++field.lastLineLength <= kKept) {
      field.lastLine += c;
    }
  }
}

void reportTooLong(const char* what, size_t length) {
  reportError(std::string("received ") + what + " of " + std::to_string(length) +
              " bytes, longer than " + std::to_string(IPCHandler::kLongestIdOrName) +
              ": its line is dropped");
}

// A command's id read over line feeds: the lines before its last had no "|"
// and are dropped; the peer wrote the command on the last one, whose id
// follows its ":" (after the blanks the read loop skips). None when that
// line is no command line, or its id is too long.
std::optional<std::string> idOfItsOwnLine(const std::string& lineStart, const Field& id) {
  const size_t dropped = id.length - id.lastLineLength - 1;
  reportError("received lines without \"|\", dropped: " + lineStart +
              shortened(std::string_view(id.text).substr(0, dropped), dropped));
  const size_t start = id.lastLineStart();
  if (start >= id.lastLine.size())
    return std::nullopt;
  if (id.lastLine[start] != ':') {
    reportError(std::string("received unexpected start character on input: ") + id.lastLine[start]);
    return std::nullopt;
  }
  if (id.lastLineLength - start - 1 > IPCHandler::kLongestIdOrName) {
    reportTooLong("an id", id.lastLineLength - start - 1);
    return std::nullopt;
  }
  return id.lastLine.substr(start + 1);
}

}  // namespace

IPCHandler::IPCHandler() : IPCHandler(STDIN_FILENO, STDOUT_FILENO) {}

IPCHandler::IPCHandler(int inputFd, int outputFd)
    : peerInput(std::make_unique<PeerInput>(inputFd, outputFd)),
      peerOutput(std::make_unique<PeerOutput>(outputFd, peerInput->interruption())),
      peerInputStream(std::make_unique<std::istream>(peerInput.get())),
      peerOutputStream(std::make_unique<std::ostream>(peerOutput.get())),
      in(*peerInputStream),
      out(*peerOutputStream) {}

IPCHandler::IPCHandler(std::istream& in, std::ostream& out) : in(in), out(out) {}

IPCHandler::~IPCHandler() {
  // Discarding the promises wakes any holder of their futures with a broken
  // promise instead of leaving it waiting.
  pendingRequests.clear();
}

void IPCHandler::registerCommand(const std::string& name, CommandHandler handler) {
  CommandHandler replaced;
  std::unique_lock<std::shared_mutex> lock(commandHandlersLock);
  replaced = std::exchange(commandHandlers[name], std::move(handler));
  lock.unlock();
  // |replaced| goes here, outside the lock: it may own the last reference
  // to something whose destructor registers or unregisters.
}

void IPCHandler::unregisterCommand(const std::string& name) {
  CommandHandler removed;
  std::unique_lock<std::shared_mutex> lock(commandHandlersLock);
  auto it = commandHandlers.find(name);
  if (it == commandHandlers.end())
    return;
  removed = std::move(it->second);
  commandHandlers.erase(it);
}

IPCHandler::Written IPCHandler::writeLine(std::initializer_list<std::string_view> pieces) {
  size_t size = 1;
  const std::string_view* last = pieces.size() > 0 ? pieces.end() - 1 : nullptr;
  for (const std::string_view& piece : pieces) {
    // The peer would read the rest as a line of its own. A reader such as
    // Java's ends a line at a carriage return too, unless the line feed
    // follows it at once.
    const std::string_view inner =
        &piece == last && piece.ends_with('\r') ? piece.substr(0, piece.size() - 1) : piece;
    if (inner.find_first_of("\r\n") != std::string_view::npos) {
      std::string start;
      for (std::string_view part : pieces)
        start.append(part.substr(0, 64 - std::min<size_t>(64, start.size())));
      reportError("a line for the peer held a line feed, not written: " + start);
      return Written::kRefused;
    }
    size += piece.size();
  }
  std::string line;
  if (size <= kJoinedLine) {
    // One write for the usual line.
    line.reserve(size);
    for (std::string_view piece : pieces)
      line += piece;
    line += '\n';
  }
  std::lock_guard<std::recursive_mutex> lock(outputLock);
  if (outputFailed)
    return Written::kFailed;
  // Asked to end, the host begins no line it might not finish.
  if (stopped) {
    outputFailed = true;
    reportError("asked to end: the host writes no more lines to the peer");
    if (peerInput)
      peerInput->interrupt();
    return Written::kFailed;
  }
  if (size <= kJoinedLine) {
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
  } else {
    for (std::string_view piece : pieces)
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    out.put('\n');
  }
  out.flush();
  if (out)
    return Written::kYes;
  // The peer has stopped reading (ignoring SIGPIPE lets us see it here), or
  // the host was asked to end before this line began. Nothing can be
  // answered any more: reading ends too.
  outputFailed = true;
  reportError(stopped ? "asked to end: the host writes no more lines to the peer"
                      : "failed to write to the peer, closing the channel");
  if (peerInput)
    peerInput->interrupt();
  return Written::kFailed;
}

void IPCHandler::closeRequests() {
  std::lock_guard<std::mutex> lock(pendingRequestsLock);
  requestsClosed = true;
  for (auto& [id, promise] : pendingRequests)
    promise.set_exception(std::make_exception_ptr(ChannelClosed()));
  pendingRequests.clear();
}

std::future<std::string> IPCHandler::sendCommand(const std::string& name,
                                                 const std::string& payload) {
  const std::string id = std::to_string(nextRequestId.fetch_add(1));
  std::future<std::string> future;
  {
    std::lock_guard<std::mutex> lock(pendingRequestsLock);
    if (requestsClosed) {
      std::promise<std::string> failed;
      failed.set_exception(std::make_exception_ptr(ChannelClosed()));
      return failed.get_future();
    }
    // Taken before the line goes out, so the answer always finds its waiter.
    future = pendingRequests[id].get_future();
  }
  // Written without the lock: a peer slow to read must not keep the reader
  // from delivering other answers.
  switch (writeLine({":", id, "|", name, "|", payload})) {
    case Written::kYes:
      break;
    case Written::kRefused: {
      std::lock_guard<std::mutex> lock(pendingRequestsLock);
      if (auto it = pendingRequests.find(id); it != pendingRequests.end()) {
        it->second.set_exception(
            std::make_exception_ptr(std::runtime_error("the request held a line feed")));
        pendingRequests.erase(it);
      }
      break;
    }
    case Written::kFailed:
      closeRequests();
      break;
  }
  return future;
}

void IPCHandler::sendEvent(const std::string& name, std::string_view payload) {
  const uint64_t number = nextRequestId.fetch_add(1);
  const std::string id = std::to_string(number);
  {
    std::lock_guard<std::mutex> lock(pendingRequestsLock);
    // Before the line goes out, so its answer is known for an event's.
    unansweredEvents.insert(number);
    if (unansweredEvents.size() > kUnansweredEventsKept)
      unansweredEvents.erase(unansweredEvents.begin());
  }
  if (writeLine({":", id, "|", name, "|", payload}) == Written::kFailed)
    closeRequests();
}

bool IPCHandler::takeEventAnswer(const std::string& id) {
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
  // Byte for byte, as ids are matched: "04" names no event.
  if (error != std::errc() || end != id.data() + id.size() || id != std::to_string(number))
    return false;
  return unansweredEvents.erase(number) > 0;
}

void IPCHandler::stopReading() {
  // First: whoever sees the interruption sees the stop.
  stopped = true;
  if (peerInput)
    peerInput->interrupt();
}

void IPCHandler::run() {
  // However reading ends, even by an exception, nobody reads responses any
  // more: wake every waiter.
  struct CloseRequestsOnExit {
    IPCHandler& channel;
    ~CloseRequestsOnExit() { channel.closeRequests(); }
  } closeOnExit{*this};

  while (!outputFailed && !stopped) {
    char start;
    if (!(in >> start)) {
      if (in.eof() || in.bad())
        break;
      in.clear();
      discardLine(in);
      continue;
    }
    if (start != ':' && start != '>') {
      reportError(std::string("received unexpected start character on input: ") + start);
      discardLine(in);
      continue;
    }
    const bool error = start == '>' && in.peek() == '!';
    if (error)
      in.get();
    const Field id = readField(in);

    // A response run on into the peer's next command is that command.
    const bool command = start == ':' || (id.spansLines() && id.lastLineIsCommand());
    if (!command) {
      std::string payload;
      std::getline(in, payload);
      if (id.tooLong())
        reportTooLong("a response's id", id.length);
      else
        handleResponse(id.text, error, payload);
      continue;
    }
    std::optional<std::string> ownId;
    if (id.spansLines())
      ownId = idOfItsOwnLine(start == ':' ? ":" : error ? ">!" : ">", id);
    else if (id.tooLong())
      reportTooLong("an id", id.length);
    else
      ownId = id.text;
    const Field name = readField(in);
    if (name.text == "exit")
      break;
    if (!ownId) {
      discardLine(in);
      continue;
    }
    // No handler has a name so long: answered as any unknown name is.
    if (name.tooLong()) {
      discardLine(in);
      reportError("received unknown command (no handler registered): a name of " +
                  std::to_string(name.length) + " bytes, longer than " +
                  std::to_string(kLongestIdOrName));
      if (writeLine({">!", *ownId, "|no handler registered for command"}) == Written::kFailed)
        closeRequests();
      continue;
    }
    std::string payload;
    std::getline(in, payload);
    handleCommand(*ownId, name.text, payload);
  }
}

void IPCHandler::handleCommand(const std::string& id,
                               const std::string& name,
                               const std::string& payload) {
  CommandHandler handler;
  {
    std::shared_lock<std::shared_mutex> lock(commandHandlersLock);
    auto it = commandHandlers.find(name);
    if (it != commandHandlers.end())
      handler = it->second;
  }
  if (!handler) {
    reportError("received unknown command (no handler registered): " + shortened(name));
    if (writeLine({">!", id, "|no handler registered for command"}) == Written::kFailed)
      closeRequests();
    return;
  }

  std::string response;
  bool failed = true;
  try {
    handler(payload, response);
    failed = false;
  } catch (const std::invalid_argument& e) {
    // A payload refused (the parsers' and std::sto*'s): the peer's fault,
    // which the answer tells it.
    reportPeerFault("command " + name + " failed: " + e.what());
    response = oneLine(e.what());
  } catch (const std::out_of_range& e) {
    // A number the peer gave beyond its type (std::sto*).
    reportPeerFault("command " + name + " failed: " + e.what());
    response = oneLine(e.what());
  } catch (const std::exception& e) {
    reportError("command " + name + " failed: " + e.what());
    response = oneLine(e.what());
  } catch (...) {
    reportError("command " + name + " failed");
    response = "unknown error";
  }
  Written written = writeLine({failed ? ">!" : ">", id, "|", response});
  if (written == Written::kRefused)
    written = writeLine({">!", id, "|the response held a line feed"});
  if (written == Written::kFailed)
    closeRequests();
}

void IPCHandler::handleResponse(const std::string& id, bool error, const std::string& payload) {
  std::lock_guard<std::mutex> lock(pendingRequestsLock);
  auto it = pendingRequests.find(id);
  if (it == pendingRequests.end()) {
    if (!takeEventAnswer(id))
      reportError("received response with unknown ID: " + shortened(id));
    return;
  }
  if (error)
    it->second.set_exception(std::make_exception_ptr(std::runtime_error(payload)));
  else
    it->second.set_value(payload);
  pendingRequests.erase(it);
}

}  // namespace ondrel

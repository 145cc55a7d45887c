// The channel's two descriptors as streams of its own, so that nothing else
// in the process (std::cout, or a stream tied to it) can write or flush the
// protocol's output.
#ifndef ONDREL_NATIVE_STANDALONE_PEERSTREAMS_H_
#define ONDREL_NATIVE_STANDALONE_PEERSTREAMS_H_

#include <array>
#include <chrono>
#include <streambuf>

namespace ondrel {

// Input whose blocking read can be ended from another thread. The reader
// thread would otherwise stay blocked on a peer that closed the host's
// output but keeps its input open: nothing could be answered, yet the host
// would never end.
class PeerInput : public std::streambuf {
 public:
  // Reads |inputFd| (none when -1: input has ended). Input also ends once
  // |outputFd|, the way back to the peer, reports an error (a pipe whose
  // reader has gone).
  PeerInput(int inputFd, int outputFd);
  PeerInput(const PeerInput&) = delete;
  PeerInput& operator=(const PeerInput&) = delete;
  ~PeerInput() override;

  // Any thread: the reader sees the end of input, at once if it is waiting.
  void interrupt();
  // Readable once interrupted; -1 when none could be made.
  int interruption() const { return wakeFd; }

 protected:
  // Reader thread.
  int_type underflow() override;

 private:
  const int inputFd;
  int outputFd;  // Reader thread; -1 once it cannot be watched.
  int wakeFd;    // An eventfd; -1 when none could be made.
  std::array<char, 65536> buffer;
};

// Output without a buffer of its own: each write goes straight to the
// descriptor until all of it is out, so a flushed line is out and a failure
// is seen at once. Lines stay whole once |interruption| is readable (the
// host was asked to end): a line begun is finished, while the peer keeps
// reading it, and no line begins after that.
class PeerOutput : public std::streambuf {
 public:
  // A line begun when the host is asked to end is given up, cut, once the
  // peer has read nothing of it for this long.
  static constexpr std::chrono::seconds kEndingGrace{5};

  PeerOutput(int fd, int interruption) : fd(fd), interruption(interruption) {}
  PeerOutput(const PeerOutput&) = delete;
  PeerOutput& operator=(const PeerOutput&) = delete;

 protected:
  std::streamsize xsputn(const char* data, std::streamsize count) override;
  int_type overflow(int_type c) override;

 private:
  // Waits until the next piece can go out now, or never.
  enum class Room { kNow, kNever };
  Room awaitRoom();

  const int fd;
  const int interruption;
  // Of the thread writing, which holds the channel's output lock.
  bool midLine = false;  // The last byte written ended no line.
  bool ending = false;   // |interruption| has been seen.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_PEERSTREAMS_H_

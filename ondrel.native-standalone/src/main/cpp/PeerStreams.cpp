#include "PeerStreams.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>

#include "Diagnostics.h"

namespace ondrel {

PeerInput::PeerInput(int inputFd, int outputFd)
    : inputFd(inputFd), outputFd(outputFd), wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PeerInput::~PeerInput() {
  if (wakeFd >= 0)
    ::close(wakeFd);
}

void PeerInput::interrupt() {
  if (wakeFd < 0)
    return;
  const uint64_t one = 1;
  // Only fails when the counter is full, which is interrupted enough.
  [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof(one));
}

PeerInput::int_type PeerInput::underflow() {
  if (gptr() < egptr())
    return traits_type::to_int_type(*gptr());
  if (inputFd < 0)
    return traits_type::eof();
  for (;;) {
    // Events 0 on the output: poll reports only its errors.
    pollfd watched[] = {{inputFd, POLLIN, 0}, {wakeFd, POLLIN, 0}, {outputFd, 0, 0}};
    if (::poll(watched, 3, -1) < 0) {
      if (errno == EINTR)
        continue;
      return traits_type::eof();
    }
    if (watched[1].revents & POLLIN)
      return traits_type::eof();
    if (watched[2].revents & POLLNVAL)
      outputFd = -1;
    if (watched[2].revents & POLLERR) {
      reportError("the peer no longer reads the host's output, stopping");
      return traits_type::eof();
    }
    if (watched[0].revents == 0)
      continue;
    const ssize_t n = ::read(inputFd, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (n <= 0)
      return traits_type::eof();
    setg(buffer.data(), buffer.data(), buffer.data() + n);
    return traits_type::to_int_type(*gptr());
  }
}

PeerOutput::Room PeerOutput::awaitRoom() {
  for (;;) {
    if (fd < 0)
      return Room::kNever;
    // A pipe that polls writable takes a piece of PIPE_BUF bytes without
    // blocking; the descriptor stays blocking, as the peer may share it.
    pollfd watched[] = {{fd, POLLOUT, 0}, {interruption, POLLIN, 0}};
    const bool watchInterruption = !ending && interruption >= 0;
    const int timeout = ending ? static_cast<int>(kEndingGrace.count() * 1000) : -1;
    const int ready = ::poll(watched, watchInterruption ? 2 : 1, timeout);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready < 0)
      return Room::kNever;
    if (watchInterruption && (watched[1].revents & POLLIN)) {
      ending = true;
      // A line not begun is never begun: the peer would get half of it.
      if (!midLine)
        return Room::kNever;
      continue;
    }
    if (ready == 0) {
      reportError("the peer has read nothing for " + std::to_string(kEndingGrace.count()) +
                  " s since the host was asked to end: its last line stays cut");
      return Room::kNever;
    }
    return Room::kNow;
  }
}

std::streamsize PeerOutput::xsputn(const char* data, std::streamsize count) {
  std::streamsize written = 0;
  while (written < count) {
    if (ending && !midLine)
      break;
    if (awaitRoom() == Room::kNever)
      break;
    const size_t piece = std::min(static_cast<size_t>(count - written), size_t{PIPE_BUF});
    const ssize_t n = ::write(fd, data + written, piece);
    // EAGAIN: someone made the shared descriptor non-blocking; poll waits.
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (n <= 0)
      break;
    written += n;
    midLine = data[written - 1] != '\n';
  }
  return written;
}

PeerOutput::int_type PeerOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

}  // namespace ondrel

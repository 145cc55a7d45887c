/*
 * Performs just enough of a TLS handshake to read the server's certificate, without any
 * cryptography. FetchServerCertificate opens a Connection, sends one hand-built ClientHello and
 * then gathers handshake records until the Certificate message is complete. The Connection owns a
 * non-blocking socket, and its sends and reads share one deadline. A failure at any step ends in
 * an empty result, and the socket closes when the Connection goes out of scope.
 */
#include "tls_certificate.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <random>

namespace standin {
namespace {

// The budget for all sends and reads of one Connection together, not for each of them.
constexpr int kTimeoutMs = 3000;

// Big-endian, as TLS writes its numbers: 300 becomes 01 2C. Bits above the sixteenth are dropped,
// so callers must keep lengths below 65536.
void Put16(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void Put24(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 16));
  Put16(out, value & 0xFFFF);
}

void PutExtension(std::vector<uint8_t>& out, uint16_t type, const std::vector<uint8_t>& body) {
  Put16(out, type);
  Put16(out, body.size());
  out.insert(out.end(), body.begin(), body.end());
}

// The server name extension carries DNS names only, so ClientHello leaves it out for a literal
// IPv4 or IPv6 address.
bool IsAddress(const std::string& host) {
  in6_addr ignored;
  return inet_pton(AF_INET, host.c_str(), &ignored) == 1 ||
         inet_pton(AF_INET6, host.c_str(), &ignored) == 1;
}

// Built from the inside out, because each enclosing layer starts with the length of what it holds:
// extensions, hello body, handshake message, record.
std::vector<uint8_t> ClientHello(const std::string& host) {
  std::vector<uint8_t> hello = {0x03, 0x03};  // TLS 1.2: its Certificate is readable.
  std::random_device random;
  for (int i = 0; i < 32; ++i)
    hello.push_back(static_cast<uint8_t>(random()));
  hello.push_back(0);  // No session.
  const uint16_t suites[] = {0xC02F, 0xC030, 0xC02B, 0xC02C, 0x009C, 0x009D, 0x002F, 0x0035};
  // The length is in bytes, not suites: eight suites of two bytes give 16.
  Put16(hello, sizeof(suites));
  for (uint16_t suite : suites)
    Put16(hello, suite);
  hello.push_back(1);  // No compression.
  hello.push_back(0);
  std::vector<uint8_t> extensions;
  if (!IsAddress(host)) {
    std::vector<uint8_t> names;
    // The list length covers the type byte, the two length bytes and the name: a host of 11
    // characters gives 14, in an extension body of 16 bytes.
    Put16(names, host.size() + 3);
    names.push_back(0);  // host_name
    Put16(names, host.size());
    names.insert(names.end(), host.begin(), host.end());
    PutExtension(extensions, 0x0000, names);
  }
  // The first two bytes are the length of the list after them, here six; they must change together
  // with the entries.
  PutExtension(extensions, 0x000A, {0x00, 0x06, 0x00, 0x1D, 0x00, 0x17, 0x00, 0x18});
  PutExtension(extensions, 0x000B, {0x01, 0x00});
  PutExtension(extensions, 0x000D,
               {0x00, 0x0E, 0x04, 0x01, 0x08, 0x04, 0x04, 0x03, 0x05, 0x01, 0x08, 0x05, 0x06, 0x01,
                0x08, 0x06});
  Put16(hello, extensions.size());
  hello.insert(hello.end(), extensions.begin(), extensions.end());

  std::vector<uint8_t> handshake = {0x01};  // ClientHello
  Put24(handshake, hello.size());
  handshake.insert(handshake.end(), hello.begin(), hello.end());
  std::vector<uint8_t> record = {0x16, 0x03, 0x01};
  Put16(record, handshake.size());
  record.insert(record.end(), handshake.begin(), handshake.end());
  return record;
}

class Connection {
 public:
  Connection(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
      return;
    // The loop stops at the first address whose connect succeeds or is under way. If none does,
    // |fd_| stays -1 and Send reports the failure.
    for (addrinfo* a = found; a && fd_ < 0; a = a->ai_next) {
      fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
      if (fd_ < 0)
        continue;
      // EINPROGRESS is the normal answer of a non-blocking connect; its outcome shows in the first
      // Wait and send.
      if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    freeaddrinfo(found);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    if (fd_ >= 0)
      ::close(fd_);
  }

  bool Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
      if (!Wait(POLLOUT))
        return false;
      // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE that
      // would end the process.
      const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN && errno != EINTR)
        return false;
      sent += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return fd_ >= 0;
  }

  // Returns true only with exactly |count| bytes; a connection closed earlier (n == 0) is a
  // failure.
  bool Read(std::vector<uint8_t>& out, size_t count) {
    out.resize(count);
    size_t got = 0;
    while (got < count) {
      if (!Wait(POLLIN))
        return false;
      const ssize_t n = ::recv(fd_, out.data() + got, count - got, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        return false;
      got += n > 0 ? static_cast<size_t>(n) : 0;
    }
    return true;
  }

 private:
  bool Wait(short events) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline_ - std::chrono::steady_clock::now())
                          .count();
    // Computed from what remains of the deadline, so a server that trickles bytes cannot stretch
    // the total time.
    pollfd p{fd_, events, 0};
    return left > 0 && ::poll(&p, 1, static_cast<int>(left)) == 1 && (p.revents & events);
  }

  int fd_ = -1;
  const std::chrono::steady_clock::time_point deadline_ =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
};

// The caller must have checked that three bytes are there. Example: 00 04 B0 gives 1200.
size_t Read24(const uint8_t* at) {
  return (size_t{at[0]} << 16) | (size_t{at[1]} << 8) | at[2];
}

}  // namespace

std::vector<uint8_t> FetchServerCertificate(const std::string& host, int port) {
  Connection connection(host, port);
  if (!connection.Send(ClientHello(host)))
    return {};
  std::vector<uint8_t> handshakes;
  // Handshake messages, across records, until the Certificate.
  for (int records = 0; records < 16; ++records) {
    std::vector<uint8_t> header;
    std::vector<uint8_t> body;
    if (!connection.Read(header, 5) || header[0] != 0x16)
      return {};  // An alert, or not TLS.
    // The last two header bytes are the body's length, high byte first: 01 2C means 300 bytes to
    // read.
    if (!connection.Read(body, (size_t{header[3]} << 8) | header[4]))
      return {};
    handshakes.insert(handshakes.end(), body.begin(), body.end());
    // Parsing restarts at the first message after each record, since nothing is removed from
    // |handshakes| and a message may span records.
    size_t at = 0;
    while (handshakes.size() - at >= 4) {
      const uint8_t type = handshakes[at];
      const size_t size = Read24(&handshakes[at + 1]);
      if (handshakes.size() - at - 4 < size)
        break;  // The rest comes in the next record.
      const uint8_t* message = &handshakes[at + 4];
      if (type == 11) {  // Certificate: a list, the server's own first.
        // The body begins with the list's length and the first certificate's length, three bytes
        // each. Testing for six first keeps |size - 6| from wrapping around.
        if (size < 6 || Read24(message + 3) > size - 6)
          return {};
        return std::vector<uint8_t>(message + 6, message + 6 + Read24(message + 3));
      }
      at += 4 + size;
    }
  }
  return {};
}

}  // namespace standin

/*
 * Binds a loopback port, hands each accepted socket to a thread of its own, and answers the one
 * request read there with what the test's handler returns. That thread talks through a wrapper
 * that hides whether TLS lies between, and reshapes the body for a byte range, a cut or gated
 * pieces. The accepting thread, the connection threads and the test share their records under one
 * mutex. Teardown depends on its order: wake everything, join the acceptor, join the connection
 * threads, and only then close the sockets.
 */
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <strings.h>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "TestSupport.h"

namespace ondrel::testing {
namespace {

// A TLS context with a fresh key and a self-signed certificate for it.
SSL_CTX* selfSignedContext(const HttpTestServer::Certificate& wanted) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                            SSL_CTX_free);
  if (!key || !certificate || !context)
    throw std::runtime_error("the test server cannot make its certificate");
  // X.509 counts versions from zero, so 2 means v3.
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
  constexpr long kDay = 24 * 60 * 60;
  // Offsets are seconds from now: a good certificate runs from a day ago to a day ahead, an
  // expired one from three days ago to one day ago.
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), wanted.expired ? -3 * kDay : -kDay);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), wanted.expired ? -kDay : kDay);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(wanted.commonName.c_str()), -1,
                             -1, 0);
  X509_set_issuer_name(certificate.get(), name);
  X509_set_pubkey(certificate.get(), key.get());
  if (X509_sign(certificate.get(), key.get(), EVP_sha256()) == 0 ||
      SSL_CTX_use_certificate(context.get(), certificate.get()) != 1 ||
      SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1)
    throw std::runtime_error("the test server cannot use its certificate");
  // The context holds its own references to key and certificate, so both may go here; the caller
  // must free the context.
  return context.release();
}

// One connection, plain or over TLS.
class Link {
 public:
  // The handshake runs here, so it blocks the connection's own thread and not the acceptor. The
  // socket is only borrowed: freeing the SSL object does not close it.
  Link(int socket, SSL_CTX* tls) : socket(socket), ssl(tls ? SSL_new(tls) : nullptr, SSL_free) {
    if (ssl) {
      SSL_set_fd(ssl.get(), socket);
      ready = SSL_accept(ssl.get()) == 1;
    }
  }

  bool open() const { return ready; }

  ssize_t read(char* into, size_t size) {
    if (!ssl)
      return ::read(socket, into, size);
    const int n = SSL_read(ssl.get(), into, static_cast<int>(size));
    return n > 0 ? n : -1;
  }

  bool write(const std::string& text) {
    if (!ssl)
      return sendAll(socket, text);
    // SSL_write is not defined for zero bytes, so empty text counts as written.
    return text.empty() || SSL_write(ssl.get(), text.data(), static_cast<int>(text.size())) ==
                               static_cast<int>(text.size());
  }

  // Ends what this side sends; the peer's rest is read and dropped.
  void finish() {
    if (ssl)
      SSL_shutdown(ssl.get());
    else
      ::shutdown(socket, SHUT_WR);
    char chunk[4096];
    // Lasts until the peer ends its side, an error comes, or the server's destructor shuts the
    // socket down.
    while (read(chunk, sizeof(chunk)) > 0) {
    }
  }

 private:
  const int socket;
  const std::unique_ptr<SSL, decltype(&SSL_free)> ssl;
  bool ready = true;
};

const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

std::string HttpTestServer::Request::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (::strcasecmp(key.c_str(), name.c_str()) == 0)
      return value;
  }
  return {};
}

HttpTestServer::HttpTestServer(Handler handler)
    : HttpTestServer(RequestHandler([handler = std::move(handler)](const Request& request) {
        return handler(request.path);
      })) {}

HttpTestServer::HttpTestServer(RequestHandler handler) : handler(std::move(handler)) {
  listen();
}

// A constructor that throws gets no destructor call, so the context has to be freed by hand when
// listening fails.
HttpTestServer::HttpTestServer(RequestHandler handler, const Certificate& certificate)
    : handler(std::move(handler)), tls(selfSignedContext(certificate)) {
  try {
    listen();
  } catch (...) {
    SSL_CTX_free(tls);
    throw;
  }
}

void HttpTestServer::listen() {
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  // The port is left at 0 for the kernel to choose; getsockname() then reads the chosen one back
  // for url().
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("the test server cannot listen");
  port = ntohs(address.sin_port);
  acceptor = std::thread([this] { accept(); });
}

HttpTestServer::~HttpTestServer() {
  std::vector<std::thread> running;
  {
    // Setting the flag under the lock leaves accept() two outcomes: its connection is already
    // listed and shut down here, or it sees the flag and closes the connection itself.
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
    for (int connection : connections)
      ::shutdown(connection, SHUT_RDWR);
  }
  released.notify_all();
  ::shutdown(listener, SHUT_RDWR);
  acceptor.join();
  {
    // With the acceptor joined, no thread can be added any more. The joins happen outside the lock
    // because the connection threads take it too.
    std::lock_guard<std::mutex> guard(lock);
    running.swap(servers);
  }
  for (std::thread& server : running)
    server.join();
  // Closed only now: a number closed before could be another's by now.
  for (int connection : connections)
    ::close(connection);
  ::close(listener);
  SSL_CTX_free(tls);
}

std::string HttpTestServer::url(const std::string& path) const {
  return (tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port) + path;
}

void HttpTestServer::release(int pieces) {
  {
    std::lock_guard<std::mutex> guard(lock);
    // Adds up, so a release that comes before a response waits for it is not lost.
    releasedPieces += pieces;
  }
  released.notify_all();
}

std::vector<std::string> HttpTestServer::rangesAsked(const std::string& path) const {
  std::lock_guard<std::mutex> guard(lock);
  auto found = ranges.find(path);
  return found == ranges.end() ? std::vector<std::string>{} : found->second;
}

void HttpTestServer::accept() {
  for (;;) {
    const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
      return;
    std::lock_guard<std::mutex> guard(lock);
    if (stopping) {
      ::close(connection);
      return;
    }
    connections.push_back(connection);
    // Started under the same lock that listed the socket, so the destructor finds both or neither.
    servers.emplace_back([this, connection] { serve(connection); });
  }
}

void HttpTestServer::serve(int connection) {
  Link link(connection, tls);
  if (!link.open())
    return;  // A handshake refused, as the stand-in's own look at the certificate ends.
  std::string received;
  char chunk[4096];
  while (received.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = link.read(chunk, sizeof(chunk));
    if (n <= 0)
      return;
    received.append(chunk, static_cast<size_t>(n));
  }
  Request request;
  // For "GET /a HTTP/1.1" the path starts at 4 and the next space is at 6, which gives the two
  // characters "/a".
  const size_t pathStart = received.find(' ') + 1;
  request.path = received.substr(pathStart, received.find(' ', pathStart) - pathStart);
  const std::vector<std::string> headerLines = lines(received.substr(0, received.find("\r\n\r\n")));
  for (size_t i = 1; i < headerLines.size(); ++i) {
    std::string line = headerLines[i];
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    const size_t value = line.find_first_not_of(' ', colon + 1);
    request.headers.emplace_back(line.substr(0, colon),
                                 value == std::string::npos ? "" : line.substr(value));
  }
  const std::string range = request.header("Range");
  {
    std::lock_guard<std::mutex> guard(lock);
    ranges[request.path].push_back(range);
  }
  // Called without the lock, so a handler may use release() or rangesAsked(), and handlers of
  // several connections may run at once.
  Response response = handler(request);
  std::string body = response.body;
  std::string head;
  if (response.ranges && range.rfind("bytes=", 0) == 0) {
    // The number ends at the dash. With a body of 10 bytes, "bytes=4-" gives "bytes 4-9/10" and
    // leaves 6 bytes to send.
    const size_t from = std::strtoul(range.c_str() + 6, nullptr, 10);
    head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) +
            "/" + std::to_string(body.size()) + "\r\n";
    body = from < body.size() ? body.substr(from) : std::string();
    response.status = 206;
  }
  // Taken before the cut: if those 6 bytes are cut after 2, Content-Length still says 6 and the
  // client sees the body end early.
  const size_t promised = body.size();
  if (response.status == 206 && response.cut_range_after > 0 &&
      response.cut_range_after < body.size())
    body.resize(response.cut_range_after);
  if (response.ranges)
    head += "Accept-Ranges: bytes\r\n";
  for (const auto& [name, value] : response.headers)
    head += name + ": " + value + "\r\n";
  head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonOf(response.status) + "\r\n" +
         head + "Content-Length: " + std::to_string(promised) + "\r\nConnection: close\r\n\r\n";
  if (!link.write(head))
    return;
  // Ungated, the whole body is one piece. A body of 10 bytes gated by 4 goes as 4, 4 and 2, and
  // needs two releases. An empty body never enters the loop, so a step of 0 cannot spin.
  const size_t piece = response.gated_piece > 0 ? response.gated_piece : body.size();
  for (size_t at = 0; at < body.size(); at += piece) {
    if (at > 0) {
      std::unique_lock<std::mutex> guard(lock);
      // The count is shared by all responses, so whichever waiting thread gets the lock first
      // takes the piece.
      released.wait(guard, [&] { return stopping || releasedPieces > 0; });
      if (stopping)
        return;
      --releasedPieces;
    }
    if (!link.write(body.substr(at, piece)))
      return;
  }
  link.finish();
}

}  // namespace ondrel::testing

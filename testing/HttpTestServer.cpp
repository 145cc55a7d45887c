#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "TestSupport.h"

namespace ondrel::testing {
namespace {

const char* reasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

HttpTestServer::HttpTestServer(Handler handler) : handler(std::move(handler)) {
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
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
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
    for (int connection : connections)
      ::shutdown(connection, SHUT_RDWR);
  }
  released.notify_all();
  ::shutdown(listener, SHUT_RDWR);
  acceptor.join();
  {
    std::lock_guard<std::mutex> guard(lock);
    running.swap(servers);
  }
  for (std::thread& server : running)
    server.join();
  // Closed only now: a number closed before could be another's by now.
  for (int connection : connections)
    ::close(connection);
  ::close(listener);
}

std::string HttpTestServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port) + path;
}

void HttpTestServer::release(int pieces) {
  {
    std::lock_guard<std::mutex> guard(lock);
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
    servers.emplace_back([this, connection] { serve(connection); });
  }
}

void HttpTestServer::serve(int connection) {
  std::string request;
  char chunk[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::read(connection, chunk, sizeof(chunk));
    if (n <= 0)
      return;
    request.append(chunk, static_cast<size_t>(n));
  }
  const size_t pathStart = request.find(' ') + 1;
  const std::string path = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
  std::string range;
  for (const std::string& line : lines(request)) {
    if (line.rfind("Range: ", 0) == 0 || line.rfind("range: ", 0) == 0)
      range = line.substr(7, line.find_last_not_of("\r") - 6);
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    ranges[path].push_back(range);
  }
  Response response = handler(path);
  std::string body = response.body;
  std::string head;
  if (response.ranges && range.rfind("bytes=", 0) == 0) {
    const size_t from = std::strtoul(range.c_str() + 6, nullptr, 10);
    head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) +
            "/" + std::to_string(body.size()) + "\r\n";
    body = from < body.size() ? body.substr(from) : std::string();
    response.status = 206;
  }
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
  if (!sendAll(connection, head))
    return;
  const size_t piece = response.gated_piece > 0 ? response.gated_piece : body.size();
  for (size_t at = 0; at < body.size(); at += piece) {
    if (at > 0) {
      std::unique_lock<std::mutex> guard(lock);
      released.wait(guard, [&] { return stopping || releasedPieces > 0; });
      if (stopping)
        return;
      --releasedPieces;
    }
    if (!sendAll(connection, body.substr(at, piece)))
      return;
  }
  ::shutdown(connection, SHUT_WR);
  while (::read(connection, chunk, sizeof(chunk)) > 0) {
  }
}

}  // namespace ondrel::testing

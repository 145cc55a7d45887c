/*
 * Serves response bodies over HTTP on the loopback address, each at a URL with a random token.
 * OfferBody stores a source in the offers_ map and returns its URL; a detached thread accepts
 * connections and gives each its own thread, where Serve finds the source by token and sends its
 * head, then its pieces as chunks. A GET takes the offer away, an OPTIONS preflight leaves it.
 * Callers and connection threads share the map under mutex_. The first call of either public
 * function opens the socket; if that fails, the port stays 0 and no URL is given out.
 */
#include "body_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "log.h"

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;
// Chromium comes at once for a body it was sent to; one nobody came for is
// dropped after this.
constexpr auto kUnclaimed = std::chrono::seconds(60);
// Compared before a read is appended, so a head may pass it by up to one 4096-byte buffer before
// the connection is dropped.
constexpr size_t kLongestRequestHead = 16 * 1024;

struct Offer {
  std::shared_ptr<BodySource> source;
  Clock::time_point offered;
};

class Server {
 public:
  static Server& Get() {
    static Server* server = new Server();  // Lives as long as the process.
    return *server;
  }

  int port() const { return port_; }

  // Old offers are cleared out here, when a new one comes; no timer does it.
  std::string Add(std::shared_ptr<BodySource> source) {
    if (port_ == 0)
      return {};
    const std::string token = Token();
    if (token.empty())
      return {};
    // Gathered under the lock but abandoned after it, so Abandon, which is the source's own code,
    // cannot hold up connections or deadlock by offering another body.
    std::vector<std::shared_ptr<BodySource>> expired;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto now = Clock::now();
      for (auto it = offers_.begin(); it != offers_.end();) {
        if (now - it->second.offered > kUnclaimed) {
          expired.push_back(std::move(it->second.source));
          it = offers_.erase(it);
        } else {
          ++it;
        }
      }
      offers_[token] = {std::move(source), now};
    }
    for (auto& source : expired)
      source->Abandon();
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + token;
  }

 private:
  // The address leaves the port at 0, so the system picks a free one and getsockname reads it
  // back.
  Server() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 64) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      SLOG_ERROR << "large bodies cannot be streamed: no loopback socket (" << errno << ")";
      return;
    }
    port_ = ntohs(address.sin_port);
    // Detaching is sound because the server is never deleted, so "this" outlives the thread.
    std::thread([this] { Accept(); }).detach();
  }

  // 128 random bits: another local user cannot guess one.
  static std::string Token() {
    unsigned char bytes[16];
    if (::getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes)))
      return {};
    std::string token;
    char hex[3];
    for (unsigned char b : bytes) {
      std::snprintf(hex, sizeof(hex), "%02x", b);
      token += hex;
    }
    return token;
  }

  void Accept() {
    for (;;) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) {
        if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE)
          continue;
        return;
      }
      // A thread per connection, as Next may block for long. The exception is caught here because
      // one leaving a thread's function would end the process.
      std::thread([this, connection] {
        try {
          Serve(connection);
        } catch (const std::exception& e) {
          SLOG_WARNING << "a streamed body failed: " << e.what();
        }
        ::close(connection);
      }).detach();
    }
  }

  // The source of "METHOD /TOKEN HTTP/1.1", taken away when |take|.
  std::shared_ptr<BodySource> Find(const std::string& head, bool take) {
    // For "GET /ab12 HTTP/1.1" slash is 3 and end is 9, so the token is the 4 characters from 5
    // on. Without a " /", slash + 2 wraps round to 1, still a valid place to search from, and the
    // test below rejects the head.
    const size_t slash = head.find(" /");
    const size_t end = head.find(' ', slash + 2);
    if (slash == std::string::npos || end == std::string::npos || end > head.find("\r\n"))
      return nullptr;
    const std::string token = head.substr(slash + 2, end - slash - 2);
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = offers_.find(token);
    if (found == offers_.end())
      return nullptr;
    // A preflight only looks, so the offer is still there for the GET that follows it.
    if (!take)
      return found->second.source;
    auto source = std::move(found->second.source);
    offers_.erase(found);
    return source;
  }

  // The value of header |name| (lower case) of a request's head.
  static std::string Header(const std::string& head, const std::string& name) {
    // Starting at the first CRLF skips the request line. The blank line at the end has no colon
    // and is passed over.
    size_t line = head.find("\r\n");
    while (line != std::string::npos) {
      const size_t start = line + 2;
      line = head.find("\r\n", start);
      const std::string text = head.substr(start, line - start);
      const size_t colon = text.find(':');
      if (colon == std::string::npos)
        continue;
      std::string key = text.substr(0, colon);
      for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (key == name) {
        const size_t value = text.find_first_not_of(' ', colon + 1);
        return value == std::string::npos ? std::string() : text.substr(value);
      }
    }
    return {};
  }

  // Chromium checks the continued request as one to this server's origin.
  // A request the page made to its own origin passed no such check where it
  // was going: it is allowed here, and the page sees what it asked for. Any
  // other stands on the handler's own headers, as it would have there.
  static std::string Allowed(const std::string& head, const std::string& requested) {
    const std::string origin = Header(head, "origin");
    if (origin.empty() || origin != requested)
      return {};
    return "Access-Control-Allow-Origin: " + origin +
           "\r\nAccess-Control-Allow-Credentials: true\r\n";
  }

  // |response_head| without its "Access-Control-" headers: ours replace them.
  static std::string WithoutAccessControl(const std::string& response_head) {
    std::string kept;
    size_t start = 0;
    while (start < response_head.size()) {
      size_t end = response_head.find("\r\n", start);
      end = end == std::string::npos ? response_head.size() : end + 2;
      std::string line = response_head.substr(start, end - start);
      // 15 is the length of "access-control-"; a shorter line gives a shorter text and is kept.
      std::string lower = line.substr(0, 15);
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (lower != "access-control-")
        kept += line;
      start = end;
    }
    return kept;
  }

  // A script may read few headers of a cross-origin response unless they are named here. The page
  // takes the response for one of its own origin, so all are named: a head with ETag and Date
  // gives "ETag, Date".
  static std::string ExposedNames(const std::string& response_head) {
    std::string names;
    size_t line = response_head.find("\r\n");
    while (line != std::string::npos && line + 2 < response_head.size()) {
      const size_t start = line + 2;
      line = response_head.find("\r\n", start);
      const size_t colon = response_head.find(':', start);
      // A colon beyond the end of this line belongs to a later header.
      if (colon != std::string::npos && colon < line)
        names += (names.empty() ? "" : ", ") + response_head.substr(start, colon - start);
    }
    return names.empty() ? std::string() : "Access-Control-Expose-Headers: " + names + "\r\n";
  }

  // Goes on after a partial send. MSG_NOSIGNAL turns a closed connection into an error return,
  // where SIGPIPE would by default end the process.
  static bool SendAll(int connection, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t count =
          ::send(connection, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (count < 0 && errno == EINTR)
        continue;
      if (count <= 0)
        return false;
      sent += static_cast<size_t>(count);
    }
    return true;
  }

  // Handles one request per connection: each answer says "Connection: close", and Accept's thread
  // closes the socket on return.
  void Serve(int connection) {
    timeval wait{10, 0};  // A peer that sends no request is not waited for.
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
      if (count < 0 && errno == EINTR)
        continue;
      if (count <= 0 || head.size() > kLongestRequestHead)
        return;
      head.append(buffer, static_cast<size_t>(count));
    }
    const bool preflight = head.rfind("OPTIONS ", 0) == 0;
    // Methods other than GET and OPTIONS get the 404 without using up the offer.
    std::shared_ptr<BodySource> source =
        preflight || head.rfind("GET ", 0) == 0 ? Find(head, !preflight) : nullptr;
    if (!source) {
      SendAll(connection,
              "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    if (preflight) {
      const std::string allowed = Allowed(head, source->Origin());
      if (allowed.empty()) {
        SendAll(connection,
                "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
      }
      std::string answer = "HTTP/1.1 204 No Content\r\n" + allowed;
      for (const char* asked :
           {"access-control-request-method", "access-control-request-headers"}) {
        const std::string value = Header(head, asked);
        // The value is echoed into a header, where a stray CR or LF would break the line.
        if (!value.empty() && value.find_first_of("\r\n") == std::string::npos) {
          answer += std::string(std::strcmp(asked, "access-control-request-method") == 0
                                    ? "Access-Control-Allow-Methods: "
                                    : "Access-Control-Allow-Headers: ") +
                    value + "\r\n";
        }
      }
      SendAll(connection, answer +
                              "Access-Control-Allow-Private-Network: true\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    const std::string allowed = Allowed(head, source->Origin());
    // The source's own access headers are dropped only when ours are sent: two
    // Access-Control-Allow-Origin headers would fail Chromium's check.
    const std::string response_head =
        allowed.empty() ? source->Head() : WithoutAccessControl(source->Head());
    bool whole = SendAll(connection, response_head + allowed +
                                         (allowed.empty() ? "" : ExposedNames(response_head)) +
                                         "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    std::string piece;
    bool failed = false;
    while (whole && source->Next(piece, failed)) {
      // An empty piece must not be sent: a chunk of size 0 marks the end of the body.
      if (piece.empty())
        continue;
      char size[32];
      // Chunk sizes are hexadecimal: a piece of 4096 bytes is announced as "1000".
      std::snprintf(size, sizeof(size), "%zx\r\n", piece.size());
      whole = SendAll(connection, size + piece + "\r\n");
    }
    // A body that broke off ends without its last chunk: Chromium fails the load.
    if (whole && !failed)
      whole = SendAll(connection, "0\r\n\r\n");
    if (!whole || failed)
      source->Abandon();
  }

  int listener_ = -1;
  // Set before the accept thread starts and not changed after, so it is read without the lock; 0
  // means the server does not run.
  int port_ = 0;
  std::mutex mutex_;
  std::map<std::string, Offer> offers_;  // Guarded by |mutex_|.
};

}  // namespace

int BodyServerPort() {
  return Server::Get().port();
}

std::string OfferBody(std::shared_ptr<BodySource> source) {
  return Server::Get().Add(std::move(source));
}

}  // namespace standin

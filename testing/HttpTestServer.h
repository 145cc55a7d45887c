// A small HTTP/1.1 server on the loopback address for the tests' pages and
// downloads: a thread for each connection, one request each. A response may
// honour byte ranges, and may hold its body back in pieces until the test
// lets them go, so that a test sees a download in the middle. Over TLS it
// shows a self-signed certificate of its own, which nobody vouches for.
#ifndef ONDREL_TESTING_HTTPTESTSERVER_H_
#define ONDREL_TESTING_HTTPTESTSERVER_H_

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace ondrel::testing {

class HttpTestServer {
 public:
  struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // A request with "Range: bytes=N-" gets 206 and the bytes from N.
    bool ranges = false;
    // Above 0: the body goes in pieces of this size, the first at once and
    // each further one only once release() let it.
    size_t gated_piece = 0;
    // Above 0: a 206 ends after this many bytes of its range, though its
    // headers promise the rest, as a connection cut short does.
    size_t cut_range_after = 0;
  };
  struct Request {
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;  // As they came.
    // The value of the header |name| (any case), empty when it is missing.
    std::string header(const std::string& name) const;
  };
  // A certificate made for the server alone.
  struct Certificate {
    std::string commonName = "ondrel.test";
    bool expired = false;  // Valid until a day ago.
  };
  using Handler = std::function<Response(const std::string& path)>;
  using RequestHandler = std::function<Response(const Request& request)>;

  explicit HttpTestServer(Handler handler);
  explicit HttpTestServer(RequestHandler handler);
  // Over TLS, with |certificate|.
  HttpTestServer(RequestHandler handler, const Certificate& certificate);
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;
  ~HttpTestServer();

  std::string url(const std::string& path) const;
  // Lets |pieces| more gated pieces go, across all responses.
  void release(int pieces);
  // The Range headers asked with |path|, "" for none, in order.
  std::vector<std::string> rangesAsked(const std::string& path) const;

 private:
  void listen();
  void accept();
  void serve(int connection);

  const RequestHandler handler;
  ssl_ctx_st* tls = nullptr;  // Null for plain HTTP.
  int listener = -1;
  int port = 0;
  std::thread acceptor;
  mutable std::mutex lock;
  std::condition_variable released;
  int releasedPieces = 0;                                  // Guarded by |lock|.
  bool stopping = false;                                   // Guarded by |lock|.
  std::map<std::string, std::vector<std::string>> ranges;  // Guarded by |lock|.
  std::vector<int> connections;                            // Guarded by |lock|.
  std::vector<std::thread> servers;                        // Guarded by |lock|.
};

}  // namespace ondrel::testing

#endif  // ONDREL_TESTING_HTTPTESTSERVER_H_

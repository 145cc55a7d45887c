// Requests the embedder answers itself: each is told to the listener
// (onRequest) while CEF holds it (OnBeforeResourceLoad, asynchronously);
// the embedder lets it go to the network, blocks it, or answers it with a
// status, headers and a body that it hands over in pieces as it has them.
// The listener is told on CEF's UI thread; the embedder answers from any
// thread; CEF reads on its own.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_ASKEDREQUESTS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_ASKEDREQUESTS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BrowserEvents.h"
#include "HttpHeader.h"
#include "include/cef_resource_request_handler.h"

namespace ondrel {

// What became of a piece of a body handed over.
enum class BodyPiece {
  kTaken,
  // Taken, but CEF holds enough: hand over more once the listener's
  // onRequestBodyWanted says so.
  kFull,
  kGone,  // Nobody wants it: the page stopped reading, or it ended.
  // Not taken: the body held twice what full is, for an embedder that did
  // not wait.
  kOverflow,
};

struct RequestAnswer {
  enum class Kind { kNetwork, kBlock, kRespond };
  Kind kind = Kind::kNetwork;
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
};

class StreamedBody;
class AskedRequest;

class AskedRequests : public std::enable_shared_from_this<AskedRequests> {
 public:
  ~AskedRequests();
  AskedRequests(const AskedRequests&) = delete;
  AskedRequests& operator=(const AskedRequests&) = delete;

  // Made shared: the requests' handlers may outlive it. |asking| says
  // whether the listener still answers requests (any thread); without it,
  // always.
  static std::shared_ptr<AskedRequests> create(std::function<bool()> asking = {});

  // A handler that tells |listener| of the request and waits for its answer.
  CefRefPtr<CefResourceRequestHandler> ask(std::shared_ptr<BrowserEvents> listener);

  // False when no request |id| waits for that: never told, answered
  // already, or gone (its page went, or the browser closed).
  bool answer(int64_t id, const RequestAnswer& answer);
  // A piece of the body of an answered request.
  BodyPiece appendBody(int64_t id, std::string_view bytes);
  // The body is complete, or failed (the page sees a network error).
  bool endBody(int64_t id, bool ok);
  // Every request still waiting fails: the browser has gone.
  void clear();
  // Every request still waiting goes to the network untouched, as without
  // a handler: the listener no longer answers them.
  void releaseWaiting();

 private:
  explicit AskedRequests(std::function<bool()> asking);
  friend class AskedRequest;
  friend class StreamedBody;
  void forget(int64_t id);
  bool stillAsking() const;
  // Request |id| is over before it was answered.
  void forgetAsked(int64_t id);
  // |request| is told to the listener now: its number.
  int64_t told(AskedRequest* request);

  const std::function<bool()> asking;
  std::mutex lock;
  int64_t nextId = 1;                                 // Guarded by |lock|.
  std::map<int64_t, CefRefPtr<AskedRequest>> asked;   // Told, not answered.
  std::map<int64_t, CefRefPtr<StreamedBody>> bodies;  // Answered, body coming.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_ASKEDREQUESTS_H_

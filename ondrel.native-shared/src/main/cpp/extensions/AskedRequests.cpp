#include "AskedRequests.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>

#include "FolderResource.h"
#include "include/base/cef_callback.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"

namespace ondrel {

namespace {

std::string lowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// An answered request's response and its body as the embedder hands it
// over. CEF reads on its own threads, the embedder appends on its own: all
// state is under |lock|, and CEF's callbacks run after it is released.
class StreamedBody : public CefResourceHandler {
 public:
  StreamedBody(int64_t id,
               RequestAnswer answer,
               std::weak_ptr<AskedRequests> owner,
               std::shared_ptr<BrowserEvents> listener)
      : id(id),
        response(std::move(answer)),
        owner(std::move(owner)),
        listener(std::move(listener)) {}

  // CefResourceHandler methods:
  bool Open(CefRefPtr<CefRequest>, bool& handleRequest, CefRefPtr<CefCallback>) override {
    handleRequest = true;
    return true;
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> cefResponse,
                          int64_t& responseLength,
                          CefString&) override {
    cefResponse->SetStatus(response.status);
    cefResponse->SetStatusText(reasonPhrase(response.status));
    responseLength = -1;
    // CEF writes the type from the MIME type for a success only.
    const bool success = response.status >= 200 && response.status <= 299;
    for (const auto& [name, value] : response.headers) {
      const std::string key = lowerCase(name);
      if (key == "content-type" && success) {
        // CEF writes the type and charset itself.
        const size_t semicolon = value.find(';');
        cefResponse->SetMimeType(value.substr(0, value.find_last_not_of(' ', semicolon - 1) + 1));
        const size_t charset = lowerCase(value).find("charset=");
        if (charset != std::string::npos)
          cefResponse->SetCharset(value.substr(charset + 8));
        continue;
      }
      if (key == "content-length") {
        char* end = nullptr;
        const long long length = std::strtoll(value.c_str(), &end, 10);
        if (end && *end == '\0' && length >= 0)
          responseLength = cutLength(length);
        continue;
      }
      cefResponse->SetHeaderByName(name, value, false);
    }
  }

  // The request's range, of an answer that is the whole body: only the
  // bytes from |first| to |end| (all from |first| without one) go on.
  // Before CEF reads.
  void cutTo(int64_t first, std::optional<int64_t> end) {
    std::lock_guard<std::mutex> guard(lock);
    cutFirst = first;
    cutEnd = end;
  }

  bool Read(void* dataOut,
            int bytesToRead,
            int& bytesRead,
            CefRefPtr<CefResourceReadCallback> callback) override {
    std::lock_guard<std::mutex> guard(lock);
    bytesRead = static_cast<int>(take(static_cast<char*>(dataOut), bytesToRead));
    if (bytesRead > 0) {
      drained();
      return true;
    }
    if (ended) {
      bytesRead = failed ? ERR_FAILED : 0;
      return false;
    }
    pendingRead = callback;
    pendingBuffer = static_cast<char*>(dataOut);
    pendingSize = bytesToRead;
    return true;
  }

  void Cancel() override {
    bool waiting = false;
    {
      std::lock_guard<std::mutex> guard(lock);
      cancelled = true;
      pieces.clear();
      buffered = 0;
      pendingRead = nullptr;
      waiting = std::exchange(full, false);
    }
    if (auto requests = owner.lock())
      requests->forget(id);
    // An embedder waiting to hand over more learns that nobody wants it.
    if (waiting)
      CefPostTask(TID_UI, base::BindOnce(&StreamedBody::wanted, CefRefPtr<StreamedBody>(this)));
  }

  // The embedder's:
  BodyPiece append(std::string_view bytes) {
    CefRefPtr<CefResourceReadCallback> read;
    int64_t count = 0;
    BodyPiece taken = BodyPiece::kTaken;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (cancelled || ended)
        return BodyPiece::kGone;
      if (buffered >= 2 * kHighWater)
        return BodyPiece::kOverflow;
      bytes = cut(bytes);
      if (bytes.empty())
        return BodyPiece::kTaken;
      pieces.emplace_back(bytes);
      buffered += bytes.size();
      if (pendingRead) {
        count = take(pendingBuffer, pendingSize);
        read = std::move(pendingRead);
      }
      if (buffered >= kHighWater) {
        full = true;
        taken = BodyPiece::kFull;
      }
    }
    if (read)
      read->Continue(static_cast<int>(count));
    return taken;
  }

  bool end(bool ok) {
    CefRefPtr<CefResourceReadCallback> read;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (cancelled || ended)
        return false;
      ended = true;
      failed = !ok;
      read = std::move(pendingRead);
    }
    if (read)
      read->Continue(ok ? 0 : ERR_FAILED);
    return true;
  }

 private:
  // Under |lock|, after CEF took some: an embedder told it was full hears
  // once there is room again.
  void drained() {
    if (full && buffered <= kLowWater) {
      full = false;
      CefPostTask(TID_UI, base::BindOnce(&StreamedBody::wanted, CefRefPtr<StreamedBody>(this)));
    }
  }

  void wanted() {
    if (listener)
      listener->onRequestBodyWanted(id);
  }

  // What of the body's next |bytes| lies in the cut. Under |lock|.
  std::string_view cut(std::string_view bytes) {
    const int64_t from = arrived;
    arrived += static_cast<int64_t>(bytes.size());
    const int64_t first = std::max(from, cutFirst);
    const int64_t end = std::min(arrived, cutEnd.value_or(arrived));
    if (end <= first)
      return {};
    return bytes.substr(static_cast<size_t>(first - from), static_cast<size_t>(end - first));
  }

  // The length of the cut of a body of |length| bytes.
  int64_t cutLength(int64_t length) {
    std::lock_guard<std::mutex> guard(lock);
    return std::max<int64_t>(0, std::min(length, cutEnd.value_or(length)) - cutFirst);
  }

  // Moves up to |size| bytes out of the pieces into |out|. Under |lock|.
  int64_t take(char* out, int64_t size) {
    int64_t taken = 0;
    while (taken < size && !pieces.empty()) {
      std::string& first = pieces.front();
      const size_t count =
          static_cast<size_t>(std::min<int64_t>(size - taken, int64_t(first.size() - offset)));
      std::memcpy(out + taken, first.data() + offset, count);
      taken += static_cast<int64_t>(count);
      offset += count;
      buffered -= count;
      if (offset == first.size()) {
        pieces.pop_front();
        offset = 0;
      }
    }
    return taken;
  }

  // Held for CEF at most: beyond it the embedder waits to be wanted.
  static constexpr size_t kHighWater = 4 * 1024 * 1024;
  static constexpr size_t kLowWater = 1024 * 1024;

  const int64_t id;
  const RequestAnswer response;
  const std::weak_ptr<AskedRequests> owner;
  const std::shared_ptr<BrowserEvents> listener;

  std::mutex lock;
  std::deque<std::string> pieces;  // What CEF has not read yet.
  size_t buffered = 0;             // Their bytes.
  bool full = false;               // The embedder was told so.
  size_t offset = 0;               // Read of the first piece.
  bool ended = false;
  bool failed = false;
  bool cancelled = false;
  int64_t arrived = 0;  // Bytes of the body handed over, cut or not.
  int64_t cutFirst = 0;
  std::optional<int64_t> cutEnd;
  // A read waiting for the next piece: CEF keeps the buffer.
  CefRefPtr<CefResourceReadCallback> pendingRead;
  char* pendingBuffer = nullptr;
  int64_t pendingSize = 0;

  IMPLEMENT_REFCOUNTING(StreamedBody);
};

// One request: told on the UI thread, held by CEF until the answer.
class AskedRequest : public CefResourceRequestHandler {
 public:
  AskedRequest(std::shared_ptr<BrowserEvents> listener, std::weak_ptr<AskedRequests> owner)
      : listener(std::move(listener)), owner(std::move(owner)) {}

  // CefResourceRequestHandler methods, on CEF's IO thread:
  ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser>,
                                   CefRefPtr<CefFrame>,
                                   CefRefPtr<CefRequest> request,
                                   CefRefPtr<CefCallback> callback) override {
    auto requests = owner.lock();
    if (!requests)
      return RV_CANCEL;  // The browser has gone.
    {
      std::lock_guard<std::mutex> guard(lock);
      waiting = callback;
      pending = request;
    }
    // Numbered once told: only a request that waits can be answered.
    const int64_t id = requests->told(this);
    {
      std::lock_guard<std::mutex> guard(lock);
      toldAs = id;
    }
    CefRequest::HeaderMap headerMap;
    request->GetHeaderMap(headerMap);
    std::string headers;
    for (const auto& [name, value] : headerMap) {
      const std::string line = name.ToString() + ": " + value.ToString();
      if (line.find_first_of("\r\n") != std::string::npos)
        continue;  // Not a header Chromium sends.
      headers += line;
      headers += '\n';
    }
    CefPostTask(TID_UI,
                base::BindOnce(
                    [](std::shared_ptr<BrowserEvents> listener, std::weak_ptr<AskedRequests> owner,
                       int64_t id, std::string method, std::string url, std::string headers) {
                      // No longer asked meanwhile: releaseWaiting may
                      // have looked before it was numbered.
                      if (auto requests = owner.lock(); requests && !requests->stillAsking()) {
                        requests->answer(id, {});
                        return;
                      }
                      listener->onRequest(id, method, url, headers);
                    },
                    listener, owner, id, request->GetMethod().ToString(),
                    request->GetURL().ToString(), std::move(headers)));
    return RV_CONTINUE_ASYNC;
  }

  std::shared_ptr<BrowserEvents> eventListener() const { return listener; }

  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>,
                                                   CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest>) override {
    std::lock_guard<std::mutex> guard(lock);
    handedOut = body != nullptr;
    return body;
  }

  // CEF calls it for a request cancelled before its handler was asked for
  // too: a body nobody will read, or an answer nobody waits for, goes.
  void OnResourceLoadComplete(CefRefPtr<CefBrowser>,
                              CefRefPtr<CefFrame>,
                              CefRefPtr<CefRequest>,
                              CefRefPtr<CefResponse>,
                              URLRequestStatus,
                              int64_t) override {
    CefRefPtr<StreamedBody> unread;
    int64_t id = 0;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (!handedOut)
        unread = body;
      id = toldAs;
      waiting = nullptr;
      pending = nullptr;
    }
    if (unread)
      unread->Cancel();
    if (auto requests = owner.lock(); requests && id != 0)
      requests->forgetAsked(id);
  }

  // The embedder's; false once answered.
  bool answer(const RequestAnswer& answer, CefRefPtr<StreamedBody> streamed) {
    CefRefPtr<CefCallback> callback;
    CefRefPtr<CefRequest> request;
    {
      std::lock_guard<std::mutex> guard(lock);
      if (!waiting)
        return false;
      callback = std::move(waiting);
      waiting = nullptr;
      request = std::move(pending);
      body = streamed;
    }
    // CEF's loader would skip to the request's range and take the range's
    // length for the body's, whatever the answer holds
    // (libcef/browser/net_service/stream_reader_url_loader.cc): the answer
    // says what it holds, and a whole body is cut here.
    if (streamed && request) {
      const std::string range = takeHeader(request, "Range");
      const bool whole = answer.status >= 200 && answer.status <= 299 && answer.status != 206;
      if (const auto asked = singleByteRange(range); asked && whole && !asked->suffix) {
        // A last byte as large as can be is no end: the body's is.
        const bool closed = asked->last && *asked->last < INT64_MAX;
        streamed->cutTo(asked->first,
                        closed ? std::optional<int64_t>(*asked->last + 1) : std::nullopt);
      }
    }
    if (answer.kind == RequestAnswer::Kind::kBlock)
      callback->Cancel();
    else
      callback->Continue();
    return true;
  }

 private:
  const std::shared_ptr<BrowserEvents> listener;
  const std::weak_ptr<AskedRequests> owner;
  std::mutex lock;
  CefRefPtr<CefCallback> waiting;  // Until answered.
  CefRefPtr<CefRequest> pending;   // Its request, writable until then.
  CefRefPtr<StreamedBody> body;    // Once answered with one.
  bool handedOut = false;          // CEF reads the body.
  int64_t toldAs = 0;              // Its number, once told.

  IMPLEMENT_REFCOUNTING(AskedRequest);
};

AskedRequests::AskedRequests(std::function<bool()> asking) : asking(std::move(asking)) {}
AskedRequests::~AskedRequests() = default;

std::shared_ptr<AskedRequests> AskedRequests::create(std::function<bool()> asking) {
  return std::shared_ptr<AskedRequests>(new AskedRequests(std::move(asking)));
}

bool AskedRequests::stillAsking() const {
  return !asking || asking();
}

CefRefPtr<CefResourceRequestHandler> AskedRequests::ask(std::shared_ptr<BrowserEvents> listener) {
  return new AskedRequest(std::move(listener), weak_from_this());
}

int64_t AskedRequests::told(AskedRequest* request) {
  std::lock_guard<std::mutex> guard(lock);
  const int64_t id = nextId++;
  asked.emplace(id, request);
  return id;
}

bool AskedRequests::answer(int64_t id, const RequestAnswer& answer) {
  CefRefPtr<AskedRequest> request;
  CefRefPtr<StreamedBody> body;
  RequestAnswer checked = answer;
  // Nothing that could split a header or a status line reaches CEF.
  std::erase_if(checked.headers, [](const auto& header) { return !isHeader(header); });
  if (checked.status < 200 || checked.status > 599)
    checked.status = 500;
  {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = asked.find(id);
    if (found == asked.end())
      return false;
    request = found->second;
    asked.erase(found);
    if (checked.kind == RequestAnswer::Kind::kRespond) {
      body = new StreamedBody(id, checked, weak_from_this(), request->eventListener());
      bodies.emplace(id, body);
    }
  }
  return request->answer(checked, body);
}

BodyPiece AskedRequests::appendBody(int64_t id, std::string_view bytes) {
  CefRefPtr<StreamedBody> body;
  {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = bodies.find(id);
    if (found == bodies.end())
      return BodyPiece::kGone;
    body = found->second;
  }
  return body->append(bytes);
}

bool AskedRequests::endBody(int64_t id, bool ok) {
  CefRefPtr<StreamedBody> body;
  {
    std::lock_guard<std::mutex> guard(lock);
    const auto found = bodies.find(id);
    if (found == bodies.end())
      return false;
    body = found->second;
    bodies.erase(found);
  }
  return body->end(ok);
}

void AskedRequests::forgetAsked(int64_t id) {
  std::lock_guard<std::mutex> guard(lock);
  asked.erase(id);
}

void AskedRequests::forget(int64_t id) {
  std::lock_guard<std::mutex> guard(lock);
  bodies.erase(id);
}

void AskedRequests::clear() {
  std::map<int64_t, CefRefPtr<AskedRequest>> waiting;
  std::map<int64_t, CefRefPtr<StreamedBody>> streaming;
  {
    std::lock_guard<std::mutex> guard(lock);
    waiting.swap(asked);
    streaming.swap(bodies);
  }
  for (auto& [id, request] : waiting)
    request->answer({RequestAnswer::Kind::kBlock, 0, {}}, nullptr);
  for (auto& [id, body] : streaming)
    body->end(false);
}

void AskedRequests::releaseWaiting() {
  std::map<int64_t, CefRefPtr<AskedRequest>> waiting;
  {
    std::lock_guard<std::mutex> guard(lock);
    waiting.swap(asked);
  }
  for (auto& [id, request] : waiting)
    request->answer({}, nullptr);
}

}  // namespace ondrel

#include "resource_request.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "body_server.h"
#include "log.h"
#include "runtime.h"

namespace standin {
namespace {

// Also the most that a handler may report for one read: ReadDone takes a larger number as a
// failure.
constexpr int kReadChunk = 64 * 1024;
// A body that grows beyond this streams instead of going in one DevTools
// message (its base64 is parsed whole by Chromium).
constexpr size_t kLongestMessageBody = 1024 * 1024;

// Header names compare without regard to case. The form of std::equal with both ends gives false
// for different lengths instead of reading past the shorter name.
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts matter: std::tolower is undefined for a negative char, which bytes above 127 can
    // be.
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

using Headers = std::vector<std::pair<std::string, std::string>>;

// The first match wins when a name is repeated. A missing header and one with an empty value give
// the same empty result.
std::string FirstHeader(const Headers& headers, const std::string& name) {
  for (const auto& [key, value] : headers) {
    if (SameName(key, name))
      return value;
  }
  return {};
}

// "scheme://host[:port]" of |url|, in lower case.
std::string OriginOf(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos)
    return {};
  // The search starts behind "://", or its own slashes would end the origin. With no path, query
  // or fragment it finds nothing, and substr takes the whole URL.
  std::string origin = url.substr(0, url.find_first_of("/?#", scheme + 3));
  for (char& c : origin)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

// Chromium's phrase for the statuses a handler commonly answers with.
std::string ReasonPhrase(int status) {
  static const std::map<int, const char*> kPhrases = {{200, "OK"},
                                                      {201, "Created"},
                                                      {204, "No Content"},
                                                      {206, "Partial Content"},
                                                      {301, "Moved Permanently"},
                                                      {302, "Found"},
                                                      {304, "Not Modified"},
                                                      {307, "Temporary Redirect"},
                                                      {308, "Permanent Redirect"},
                                                      {400, "Bad Request"},
                                                      {401, "Unauthorized"},
                                                      {403, "Forbidden"},
                                                      {404, "Not Found"},
                                                      {405, "Method Not Allowed"},
                                                      {416, "Range Not Satisfiable"},
                                                      {500, "Internal Server Error"},
                                                      {503, "Service Unavailable"}};
  const auto found = kPhrases.find(status);
  // The status line of a streamed answer needs some phrase, so a status outside the table, such as
  // 418, gets a neutral word.
  return found == kPhrases.end() ? "Status" : found->second;
}

// The headers as CEF's header map holds them: without Referer, which CEF
// keeps apart as the request's referrer (GetHeaderMap in
// libcef/common/request_impl.cc).
Headers WithoutReferer(const Headers& headers) {
  Headers kept;
  for (const auto& header : headers) {
    if (!SameName(header.first, "Referer"))
      kept.push_back(header);
  }
  return kept;
}

// As CEF's CefRequestImpl: its headers may be changed while it is writable,
// and what is changed then is what the request goes on with.
class RequestImpl : public CefRequest {
 public:
  RequestImpl(const PausedRequest& request, uint64_t identifier)
      : request_(request), identifier_(identifier), headers_(WithoutReferer(request.headers)) {}

  // CefRequest methods:
  bool IsReadOnly() override {
    std::lock_guard<std::mutex> lock(lock_);
    return read_only_;
  }
  CefString GetURL() override { return request_.url; }
  CefString GetMethod() override { return request_.method; }
  void GetHeaderMap(HeaderMap& header_map) override {
    std::lock_guard<std::mutex> lock(lock_);
    header_map.clear();
    for (const auto& [name, value] : headers_)
      header_map.emplace(name, value);
  }
  void SetHeaderMap(const HeaderMap& header_map) override {
    std::lock_guard<std::mutex> lock(lock_);
    if (read_only_) {
      SLOG_ERROR << "object is read only";  // CEF's DCHECK.
      return;
    }
    changed_ = true;
    headers_.clear();
    for (const auto& [name, value] : header_map)
      headers_.emplace_back(name.ToString(), value.ToString());
    headers_ = WithoutReferer(headers_);
  }
  CefString GetHeaderByName(const CefString& name) override {
    std::lock_guard<std::mutex> lock(lock_);
    return FirstHeader(headers_, name.ToString());
  }
  uint64_t GetIdentifier() override { return identifier_; }

  void SetReadOnly(bool read_only) {
    std::lock_guard<std::mutex> lock(lock_);
    read_only_ = read_only;
  }
  // The headers it goes on with, and whether a handler changed them.
  Headers headers() {
    std::lock_guard<std::mutex> lock(lock_);
    return headers_;
  }
  bool changed() {
    std::lock_guard<std::mutex> lock(lock_);
    return changed_;
  }

 private:
  const PausedRequest request_;
  const uint64_t identifier_;
  std::mutex lock_;
  Headers headers_;  // Guarded by |lock_|, as the rest below.
  bool read_only_ = true;
  bool changed_ = false;

  IMPLEMENT_REFCOUNTING(RequestImpl);
};

// Written by the handler on the IO thread only, as in CEF.
class ResponseImpl : public CefResponse {
 public:
  // CefResponse methods:
  bool IsReadOnly() override { return false; }
  cef_errorcode_t GetError() override { return error_; }
  void SetError(cef_errorcode_t error) override { error_ = error; }
  int GetStatus() override { return status_; }
  void SetStatus(int status) override { status_ = status; }
  CefString GetStatusText() override { return status_text_; }
  void SetStatusText(const CefString& text) override { status_text_ = text.ToString(); }
  CefString GetMimeType() override { return mime_type_; }
  void SetMimeType(const CefString& type) override { mime_type_ = type.ToString(); }
  CefString GetCharset() override { return charset_; }
  void SetCharset(const CefString& charset) override { charset_ = charset.ToString(); }
  CefString GetHeaderByName(const CefString& name) override {
    return FirstHeader(headers_, name.ToString());
  }
  // Without |overwrite|, an existing header keeps its value and the new one is dropped; a name not
  // there yet is added in either case.
  void SetHeaderByName(const CefString& name, const CefString& value, bool overwrite) override {
    const std::string key = name.ToString();
    for (auto& header : headers_) {
      if (SameName(header.first, key)) {
        if (overwrite)
          header.second = value.ToString();
        return;
      }
    }
    headers_.emplace_back(key, value.ToString());
  }
  void GetHeaderMap(HeaderMap& header_map) override {
    header_map.clear();
    for (const auto& [name, value] : headers_)
      header_map.emplace(name, value);
  }
  void SetHeaderMap(const HeaderMap& header_map) override {
    headers_.clear();
    for (const auto& [name, value] : header_map)
      headers_.emplace_back(name.ToString(), value.ToString());
  }

  const Headers& headers() const { return headers_; }

 private:
  cef_errorcode_t error_ = ERR_NONE;
  // 0 means that the handler set no status; Interception::Headers then answers with 200.
  int status_ = 0;
  std::string status_text_;
  std::string mime_type_;
  std::string charset_;
  Headers headers_;

  IMPLEMENT_REFCOUNTING(ResponseImpl);
};

void PostIo(std::function<void()> work) {
  Runtime::Get().PostIo(std::move(work));
}

// The handler's callbacks: the first answer goes on on the IO thread; one
// dropped unanswered cancels the request, as CEF's wrappers do.
template <class Interface, class Value>
class ContinueOnIo : public Interface {
 public:
  // |dropped| is the answer given in the handler's place when the last reference goes without one.
  // |next| usually holds the interception, which thus lives as long as the callback does.
  ContinueOnIo(std::function<void(Value)> next, Value dropped)
      : next_(std::move(next)), dropped_(dropped) {}
  ~ContinueOnIo() override { Answer(dropped_); }

  void Answer(Value value) {
    // The atomic exchange lets one caller through, whichever thread it is on, so a handler that
    // answers twice, or answers and then lets go, moves the request on once.
    if (answered_.exchange(true))
      return;
    // Copies |next| and the value instead of using this object, which may be destroyed before the
    // work runs, and surely is when the destructor answers.
    PostIo([next = next_, value] { next(value); });
  }
  // Answered where it was handed over.
  void Disarm() { answered_ = true; }

 protected:
  const std::function<void(Value)> next_;
  const Value dropped_;
  std::atomic<bool> answered_{false};
};

class OpenCallback : public ContinueOnIo<CefCallback, bool> {
 public:
  using ContinueOnIo::ContinueOnIo;
  void Continue() override { Answer(true); }
  void Cancel() override { Answer(false); }
  IMPLEMENT_REFCOUNTING(OpenCallback);
};

class SkipCallback : public ContinueOnIo<CefResourceSkipCallback, int64_t> {
 public:
  using ContinueOnIo::ContinueOnIo;
  void Continue(int64_t bytes_skipped) override { Answer(bytes_skipped); }
  IMPLEMENT_REFCOUNTING(SkipCallback);
};

class ReadCallback : public ContinueOnIo<CefResourceReadCallback, int> {
 public:
  using ContinueOnIo::ContinueOnIo;
  void Continue(int bytes_read) override { Answer(bytes_read); }
  IMPLEMENT_REFCOUNTING(ReadCallback);
};

// Both ends are included, as in the HTTP header: "bytes=0-99" is 100 bytes. No |last| means up to
// the end of the body.
struct ByteRange {
  int64_t first = 0;
  std::optional<int64_t> last;
};

// As Chromium's HttpUtil::ParseRangeHeader, for "bytes=": false when the
// header cannot be parsed; a range to skip to only when there is one with
// a first byte (suffix ranges and several ranges are served whole).
bool ParseRange(const std::string& header, std::optional<ByteRange>& range) {
  range.reset();
  std::string text;
  for (char c : header) {
    if (c != ' ' && c != '\t')
      text += c;
  }
  const std::string unit = "bytes=";
  // The unit alone is not enough: "bytes=" has nothing to parse and is refused.
  if (text.size() <= unit.size() || !SameName(text.substr(0, unit.size()), unit))
    return false;
  text.erase(0, unit.size());
  int count = 0;
  std::optional<ByteRange> single;
  size_t start = 0;
  // With <= an empty part after a last comma is still looked at, so "bytes=0-1," fails for want of
  // a dash.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos)
      end = text.size();
    const std::string bounds = text.substr(start, end - start);
    const size_t dash = bounds.find('-');
    if (dash == std::string::npos)
      return false;
    const std::string first = bounds.substr(0, dash);
    const std::string last = bounds.substr(dash + 1);
    auto number = [](const std::string& digits, int64_t& value) {
      // Eighteen digits always fit into int64_t, so std::stoll cannot throw for overflow. The
      // digit test also refuses signs, which stoll would accept.
      if (digits.empty() || digits.size() > 18 ||
          !std::all_of(digits.begin(), digits.end(), ::isdigit)) {
        return false;
      }
      value = std::stoll(digits);
      return true;
    };
    int64_t a = 0;
    int64_t b = 0;
    // A suffix such as "-500" must still hold a valid number, but leaves |single| empty, so the
    // body is served whole.
    if (first.empty()) {
      if (!number(last, b))
        return false;
    } else {
      if (!number(first, a))
        return false;
      ByteRange byte_range{a, std::nullopt};
      if (!last.empty()) {
        // An end before the start, as in "9-5", makes the whole header invalid.
        if (!number(last, b) || b < a)
          return false;
        byte_range.last = b;
      }
      single = byte_range;
    }
    ++count;
    start = end + 1;
  }
  // "0-99" sets the range; "0-1,5-9" counts two and leaves it empty, which still is a success.
  if (count == 1)
    range = single;
  return true;
}

// A piece of a streamed body as the connection's thread waits for it.
struct Piece {
  std::string bytes;
  // |end| and |failed| can come along with the last bytes.
  bool end = false;
  bool failed = false;
};

class Interception : public std::enable_shared_from_this<Interception> {
 public:
  Interception(CefRefPtr<CefBrowser> browser,
               CefRefPtr<CefClient> client,
               PausedRequest request,
               std::function<void(RequestOutcome)> done)
      : browser_(std::move(browser)),
        client_(std::move(client)),
        paused_(std::move(request)),
        done_(std::move(done)) {}

  // IO thread, from here on.
  void Start() {
    static std::atomic<uint64_t> next_identifier{1};
    request_ = new RequestImpl(paused_, next_identifier++);
    CefRefPtr<CefRequestHandler> handler = client_ ? client_->GetRequestHandler() : nullptr;
    bool disable_default_handling = false;
    CefRefPtr<CefResourceRequestHandler> resource_handler =
        handler ? handler->GetResourceRequestHandler(browser_, browser_->GetMainFrame(), request_,
                                                     paused_.is_navigation, false, CefString(),
                                                     disable_default_handling)
                : nullptr;
    if (!resource_handler) {
      Finish(RequestOutcome{});
      return;
    }
    resource_request_handler_ = resource_handler;
    auto self = shared_from_this();
    CefRefPtr<OpenCallback> callback = new OpenCallback(
        [self](bool go_on) {
          self->request_->SetReadOnly(true);
          go_on ? self->Handle() : self->Fail(ERR_ABORTED);
        },
        false);
    // Writable until the request goes on, as CEF's pending request is.
    request_->SetReadOnly(false);
    switch (resource_handler->OnBeforeResourceLoad(browser_, browser_->GetMainFrame(), request_,
                                                   callback)) {
      case RV_CONTINUE:
        callback->Disarm();
        request_->SetReadOnly(true);
        Handle();
        return;
      case RV_CONTINUE_ASYNC:
        return;  // The callback goes on.
      case RV_CANCEL:
        break;
    }
    callback->Disarm();
    request_->SetReadOnly(true);
    Fail(ERR_ABORTED);
  }

 private:
  void Handle() {
    resource_ =
        resource_request_handler_->GetResourceHandler(browser_, browser_->GetMainFrame(), request_);
    if (!resource_) {
      // To the network with the headers the handler left, its Referer kept.
      RequestOutcome outcome;
      if (request_->changed()) {
        outcome.headers_changed = true;
        outcome.headers = request_->headers();
        const std::string referer = FirstHeader(paused_.headers, "Referer");
        if (!referer.empty())
          outcome.headers.emplace_back("Referer", referer);
      }
      Finish(std::move(outcome));
      return;
    }
    // CEF's loader reads the range of the request as the handler left it
    // (stream_reader_url_loader.cc).
    const std::string range_header = FirstHeader(request_->headers(), "Range");
    if (!range_header.empty() && !ParseRange(range_header, range_)) {
      Fail(ERR_REQUEST_RANGE_NOT_SATISFIABLE);
      return;
    }
    Open();
  }

  void Open() {
    auto self = shared_from_this();
    CefRefPtr<OpenCallback> callback = new OpenCallback(
        [self](bool go_on) { go_on ? self->Skip() : self->Fail(ERR_FAILED); }, false);
    bool handle_request = false;
    if (resource_->Open(request_, handle_request, callback)) {
      // Goes through the callback even when the handler is ready at once, so that Skip is reached
      // by one route and an answer the handler gave already is not followed by a second.
      if (handle_request)
        callback->Continue();
      return;
    }
    // False with |handle_request| set is the handler's way to cancel at once; false without it
    // means that Open is not implemented, and the older ProcessRequest is asked.
    if (handle_request) {
      callback->Cancel();
      return;
    }
    if (!resource_->ProcessRequest(request_, callback))
      callback->Cancel();
  }

  void Skip() {
    if (failed_)
      return;
    // Reached at once without a range or with one that starts at 0, and otherwise when enough has
    // been skipped.
    if (!range_ || range_->first <= skipped_) {
      Headers();
      return;
    }
    auto self = shared_from_this();
    CefRefPtr<SkipCallback> callback = new SkipCallback(
        [self](int64_t skipped) {
          if (skipped <= 0) {
            self->Fail(skipped < 0 ? static_cast<cef_errorcode_t>(skipped) : ERR_FAILED);
            return;
          }
          // A handler may skip less than asked: for a range from 1000, a first answer of 600 leads
          // to another call that asks for 400.
          self->skipped_ += skipped;
          self->Skip();
        },
        ERR_REQUEST_RANGE_NOT_SATISFIABLE);
    int64_t skipped = 0;
    const bool result = resource_->Skip(range_->first - skipped_, skipped, callback);
    // True with 0 means that the handler answers later. The local reference goes here, so if the
    // handler kept none, the callback is dropped and the request fails with the range error.
    if (result && skipped == 0)
      return;  // The callback goes on.
    // On false, a negative count is the handler's own error code and is passed on; zero or a
    // positive one becomes ERR_FAILED.
    callback->Answer(result ? skipped : (skipped < 0 ? skipped : int64_t{ERR_FAILED}));
  }

  void Headers() {
    CefRefPtr<ResponseImpl> response = new ResponseImpl();
    // Stays -1 if the handler gives no length, and no Content-Length is then added for a request
    // without a closed range.
    int64_t length = -1;
    CefString redirect;
    resource_->GetResponseHeaders(response, length, redirect);
    if (response->GetError() != ERR_NONE) {
      Fail(response->GetError());
      return;
    }
    outcome_.kind = RequestOutcome::Kind::kAnswer;
    outcome_.headers = response->headers();
    if (!redirect.empty()) {
      // 307 makes the browser repeat the request with the same method and body at the new place.
      outcome_.status = 307;
      outcome_.headers.emplace_back("Location", redirect.ToString());
      Finish(std::move(outcome_));
      return;
    }
    outcome_.status = response->GetStatus() > 0 ? response->GetStatus() : 200;
    outcome_.status_text = response->GetStatusText().ToString();
    // CEF follows a redirect without reading its body.
    if (outcome_.status >= 300 && outcome_.status <= 399 &&
        !FirstHeader(outcome_.headers, "Location").empty()) {
      Finish(std::move(outcome_));
      return;
    }
    // What has no body to show is never streamed.
    const int status = outcome_.status;
    // Sets whether Read may turn to streaming later. For the answers excluded here, the chunks are
    // gathered to the end and reported in one piece.
    stream_allowed_ = paused_.method != "HEAD" && status >= 200 && status != 204 && status != 205 &&
                      status != 304;
    const std::string mime = response->GetMimeType().ToString();
    // As CEF's MakeResponseHeaders: a success's type is its MIME type, not
    // a header of the handler's; other statuses keep the handler's headers.
    const bool success = outcome_.status >= 200 && outcome_.status <= 299 &&
                         outcome_.status != 204 && outcome_.status != 205;
    // Its length too, a closed range's as CEF counts it.
    if (range_ && range_->last)
      length = *range_->last - range_->first + 1;
    // For "bytes=100-199" the length is 199 - 100 + 1 = 100, whatever the handler reported. Old
    // entries are erased first, so that a single Content-Length remains.
    if (success && length >= 0) {
      std::erase_if(outcome_.headers,
                    [](const auto& header) { return SameName(header.first, "Content-Length"); });
      outcome_.headers.emplace_back("Content-Length", std::to_string(length));
    }
    if (success && !mime.empty()) {
      std::erase_if(outcome_.headers,
                    [](const auto& header) { return SameName(header.first, "Content-Type"); });
      const std::string charset = response->GetCharset().ToString();
      outcome_.headers.emplace_back("Content-Type",
                                    charset.empty() ? mime : mime + "; charset=" + charset);
    }
    // Nothing that could split a header reaches Chromium.
    std::erase_if(outcome_.headers, [](const auto& header) {
      // A colon is refused in names only, since values such as URLs contain it. The whole header
      // is dropped, not just the character.
      return header.first.find_first_of("\r\n:") != std::string::npos ||
             header.second.find_first_of("\r\n") != std::string::npos;
    });
    Read();
  }

  // Streaming, IO thread: hands over what was read, or reads on.
  void Pull(std::shared_ptr<std::promise<Piece>> promise) {
    // Bytes that came before or between pulls go out first, without a new read. After the end or a
    // failure, a pull is answered at once, so the connection's thread is not left waiting.
    if (!outcome_.body.empty() || stream_end_ || stream_failed_) {
      Piece piece{std::move(outcome_.body), stream_end_, stream_failed_};
      outcome_.body.clear();
      promise->set_value(std::move(piece));
      return;
    }
    pull_ = std::move(promise);
    // A read that still waits for the handler owns the buffer; its callback will deliver to the
    // stored promise. Starting another would have two reads write to the same memory.
    if (!reading_)
      Read();
  }

  // Streaming, IO thread: nobody reads the rest.
  void Abandon() {
    stream_failed_ = true;
    // Destroying the promise wakes a waiting Next with a future_error. The flag set above makes
    // later pulls and a late read end too.
    pull_.reset();
    CancelOnce();
    Complete(UR_CANCELED);
  }

 private:
  void Read() {
    auto self = shared_from_this();
    // Loops while the handler delivers at once, so a long body does not deepen the stack with
    // every chunk.
    while (!failed_ && !stream_failed_) {
      // The size stays the same from round to round, so the address a waiting handler writes to
      // does not move.
      read_buffer_.resize(kReadChunk);
      CefRefPtr<ReadCallback> callback = new ReadCallback(
          [self](int read) {
            self->reading_ = false;
            if (self->ReadDone(read))
              self->Read();
          },
          ERR_FAILED);
      int read = 0;
      const bool result = resource_->Read(read_buffer_.data(), kReadChunk, read, callback);
      if (result && read == 0) {
        // Relies on PostIo queueing its work: if an answer ran within the call above, it would
        // clear the flag before it is set here.
        reading_ = true;
        // The callback goes on; the buffer waits for it. A body that is not
        // all there at once reaches the page as it comes, as in CEF.
        if (!streaming_ && stream_allowed_)
          Stream();
        return;
      }
      callback->Disarm();
      // True passes the count on. False with 0 is the regular end of the body, false with a
      // negative number is that error, and false with a positive one becomes ERR_FAILED.
      if (!ReadDone(result ? read : (read == 0 ? 0 : (read < 0 ? read : ERR_FAILED))))
        return;
    }
  }

  // After a piece: whether to read on now.
  bool ReadOn() {
    // While streaming, each pull leads to at most one chunk, so a slow reader holds the handler
    // back instead of filling memory.
    if (streaming_) {
      Deliver();
      return false;
    }
    if (outcome_.body.size() < kLongestMessageBody || !stream_allowed_)
      return true;
    // Once the stream is on offer, reading pauses until the first pull, which gets all that was
    // gathered so far. If it was refused, reading goes on to the end.
    return !Stream();
  }

  // False when it cannot: the body then goes whole.
  bool Stream() {
    std::string head =
        "HTTP/1.1 " + std::to_string(outcome_.status) + " " +
        (outcome_.status_text.empty() ? ReasonPhrase(outcome_.status) : outcome_.status_text) +
        "\r\n";
    // The length stays in sight as CEF writes it (MakeResponseHeaders in
    // net_service_util.cc); the chunks alone frame the body, which CEF does
    // not hold to that length either (stream_reader_url_loader.cc).
    for (const auto& [name, value] : outcome_.headers) {
      if (SameName(name, "Transfer-Encoding") || SameName(name, "Connection")) {
        continue;
      }
      head += name + ": " + value + "\r\n";
    }
    class Source : public BodySource {
     public:
      Source(std::shared_ptr<Interception> interception, std::string head, std::string origin)
          : interception_(std::move(interception)),
            head_(std::move(head)),
            origin_(std::move(origin)) {}
      std::string Head() override { return head_; }
      std::string Origin() override { return origin_; }
      bool Next(std::string& piece, bool& failed) override {
        auto promise = std::make_shared<std::promise<Piece>>();
        std::future<Piece> next = promise->get_future();
        PostIo([interception = interception_, promise] { interception->Pull(promise); });
        try {
          Piece got = next.get();
          piece = std::move(got.bytes);
          failed = got.failed;
          return !piece.empty() || (!got.end && !got.failed);
        } catch (const std::future_error&) {
          failed = true;  // The IO thread has gone.
          return false;
        }
      }
      void Abandon() override {
        PostIo([interception = interception_] { interception->Abandon(); });
      }

     private:
      const std::shared_ptr<Interception> interception_;
      const std::string head_;
      const std::string origin_;
    };
    const std::string url =
        OfferBody(std::make_shared<Source>(shared_from_this(), head, OriginOf(paused_.url)));
    if (url.empty()) {
      stream_allowed_ = false;
      return false;
    }
    streaming_ = true;
    RequestOutcome outcome;
    outcome.kind = RequestOutcome::Kind::kStream;
    outcome.headers = outcome_.headers;
    outcome.stream_url = url;
    outcome.refused = [self = shared_from_this()] { PostIo([self] { self->Abandon(); }); };
    done_(std::move(outcome));
    return true;
  }

  // Streaming: a waiting pull gets what there is.
  void Deliver() {
    if (!pull_)
      return;
    // Taken out of the member first, since Pull looks at the state anew and may store the promise
    // there again.
    auto promise = std::move(pull_);
    pull_.reset();
    Pull(std::move(promise));
  }

  // Also runs after a success: it tells the handler that nothing more will be read. It does
  // nothing before a resource handler exists, and the flag is set before the call, so a nested
  // call finds it.
  void CancelOnce() {
    if (resource_ && !cancelled_) {
      cancelled_ = true;
      resource_->Cancel();
    }
  }

  // True while there is more to read now.
  bool ReadDone(int read) {
    if (stream_failed_)
      return false;  // Abandoned meanwhile.
    // Zero, errors and counts beyond the buffer fall through to the endings below, so bytes
    // outside the buffer are never copied.
    if (read > 0 && read <= kReadChunk) {
      outcome_.body.append(read_buffer_.data(), static_cast<size_t>(read));
      return ReadOn();
    }
    if (streaming_) {
      (read == 0 ? stream_end_ : stream_failed_) = true;
      // The end or failure flag is set by now, so the pull that Deliver answers sees it; the other
      // way round, it would be stored and wait on.
      CancelOnce();
      Deliver();
      Complete(read == 0 ? UR_SUCCESS : UR_FAILED);
      return false;
    }
    if (read == 0)
      Finish(std::move(outcome_));
    else
      Fail(read < 0 ? static_cast<cef_errorcode_t>(read) : ERR_FAILED);
    return false;
  }

  void Fail(cef_errorcode_t error) {
    RequestOutcome outcome;
    outcome.kind = RequestOutcome::Kind::kFail;
    outcome.error = error;
    Finish(std::move(outcome));
  }

  // The single way out for what is not streamed. The handler is cancelled first, then the outcome
  // is reported, and the request handler is told last.
  void Finish(RequestOutcome outcome) {
    if (failed_)
      return;
    // Set before the calls below, which run code from outside: should one of them lead back here,
    // it returns at once.
    failed_ = true;  // Nothing more happens to it.
    CancelOnce();
    if (outcome.kind == RequestOutcome::Kind::kFail) {
      SLOG_INFO << "request for " << paused_.url << " failed: " << outcome.error;
    }
    const bool failed = outcome.kind == RequestOutcome::Kind::kFail;
    done_(std::move(outcome));
    Complete(failed ? UR_FAILED : UR_SUCCESS);
  }

  // IO thread: as CEF tells the request handler that the request is over, once.
  void Complete(cef_urlrequest_status_t status) {
    // Abandon can follow an ending that was already reported, so a flag keeps the notice to one.
    // Without a resource request handler there is nobody to tell.
    if (completed_ || !resource_request_handler_)
      return;
    completed_ = true;
    CefRefPtr<ResponseImpl> response = new ResponseImpl();
    response->SetStatus(outcome_.status);
    resource_request_handler_->OnResourceLoadComplete(browser_, browser_->GetMainFrame(), request_,
                                                      response, status, 0);
  }

  const CefRefPtr<CefBrowser> browser_;
  const CefRefPtr<CefClient> client_;
  const PausedRequest paused_;
  const std::function<void(RequestOutcome)> done_;
  CefRefPtr<RequestImpl> request_;
  CefRefPtr<CefResourceRequestHandler> resource_request_handler_;
  CefRefPtr<CefResourceHandler> resource_;
  std::optional<ByteRange> range_;
  int64_t skipped_ = 0;
  RequestOutcome outcome_;
  std::vector<char> read_buffer_;  // The handler writes here, now or later.
  bool reading_ = false;           // A read waits for the handler's callback.
  bool failed_ = false;            // Finished, whatever the outcome.
  bool cancelled_ = false;
  bool completed_ = false;
  // Streaming: the body goes to Chromium piece by piece as it is pulled.
  bool stream_allowed_ = true;
  bool streaming_ = false;
  bool stream_end_ = false;
  bool stream_failed_ = false;
  std::shared_ptr<std::promise<Piece>> pull_;
};

}  // namespace

void InterceptRequest(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefClient> client,
                      PausedRequest request,
                      std::function<void(RequestOutcome)> done) {
  auto interception = std::make_shared<Interception>(std::move(browser), std::move(client),
                                                     std::move(request), std::move(done));
  // The posted work holds the first share of the object; afterwards the callbacks or the stream
  // source keep it alive. The client's handlers are not asked before this work runs.
  PostIo([interception] { interception->Start(); });
}

// The texts are the names that the DevTools protocol accepts as error reasons, so their spelling
// must stay exact.
const char* FetchErrorReason(cef_errorcode_t error) {
  switch (error) {
    case ERR_ABORTED:
      return "Aborted";
    case ERR_TIMED_OUT:
      return "TimedOut";
    case ERR_ACCESS_DENIED:
      return "AccessDenied";
    case ERR_CONNECTION_CLOSED:
      return "ConnectionClosed";
    case ERR_CONNECTION_RESET:
      return "ConnectionReset";
    case ERR_CONNECTION_REFUSED:
      return "ConnectionRefused";
    case ERR_CONNECTION_ABORTED:
      return "ConnectionAborted";
    case ERR_CONNECTION_FAILED:
      return "ConnectionFailed";
    case ERR_NAME_NOT_RESOLVED:
      return "NameNotResolved";
    case ERR_INTERNET_DISCONNECTED:
      return "InternetDisconnected";
    case ERR_ADDRESS_UNREACHABLE:
      return "AddressUnreachable";
    // Codes without a name in the list, such as ERR_REQUEST_RANGE_NOT_SATISFIABLE, all become this
    // one; the number itself is in the log line that Finish writes.
    default:
      return "Failed";
  }
}

}  // namespace standin

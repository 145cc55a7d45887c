/*
 * Downloads a URL into a file, going on from the bytes already there, by driving a small browser
 * page over DevTools. Open creates the page, attaches to it, turns on request interception and
 * navigates. OnRequest then adds the Range header, OnResponse checks the status and takes the body
 * as a stream, and ReadNext appends it piece by piece. Finish reports the end through done_, while
 * Stop ends the transfer silently; after either, ended_ makes later replies and events drop.
 */
#include "range_transfer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "base64.h"
#include "download_file.h"
#include "log.h"

namespace standin {
namespace {

// What one read of the body brings at most.
constexpr int kReadSize = 1 << 20;

// A response header's value, or nothing.
std::optional<std::string> HeaderValue(const Json& headers, const std::string& wanted) {
  // Names are lowered before comparing because HTTP header names ignore case, so callers pass the
  // wanted name in lower case. The first match wins.
  for (const Json& header : headers) {
    std::string name = header.value("name", std::string());
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == wanted)
      return header.value("value", std::string());
  }
  return std::nullopt;
}

// The first byte of a 206's "Content-Range: bytes first-last/length".
int64_t RangeStart(const Json& headers) {
  // For "bytes 500-999/1000" the number is read after the six characters of "bytes " and stops at
  // the dash, giving 500.
  const std::optional<std::string> value = HeaderValue(headers, "content-range");
  const size_t bytes = value ? value->find("bytes ") : std::string::npos;
  if (bytes == std::string::npos)
    return -1;
  return std::strtoll(value->c_str() + bytes + 6, nullptr, 10);
}

// How long the file is once the response's body is whole: the range's
// total (or its last byte and one), or the start and the body's length;
// -1 when not told, or when the body is read decoded from what it says.
int64_t WholeLength(int status, const Json& headers, int64_t start) {
  if (status == 206) {
    const std::optional<std::string> range = HeaderValue(headers, "content-range");
    const size_t dash = range ? range->find('-') : std::string::npos;
    if (dash == std::string::npos)
      return -1;
    const size_t slash = range->find('/', dash);
    if (slash != std::string::npos && std::isdigit(static_cast<unsigned char>((*range)[slash + 1])))
      return std::strtoll(range->c_str() + slash + 1, nullptr, 10);
    return std::strtoll(range->c_str() + dash + 1, nullptr, 10) + 1;
  }
  const std::optional<std::string> encoding = HeaderValue(headers, "content-encoding");
  if (encoding && !encoding->empty() && *encoding != "identity")
    return -1;
  const std::optional<std::string> length = HeaderValue(headers, "content-length");
  if (!length || length->empty() || length->find_first_not_of("0123456789") != std::string::npos)
    return -1;
  // A 206 has returned above, and OnResponse sets the length to 0 before a 200 gets here, so a
  // Content-Length of 1000 gives 0 + 1000.
  return start + std::strtoll(length->c_str(), nullptr, 10);
}

}  // namespace

std::shared_ptr<RangeTransfer> RangeTransfer::Start(ChromiumEngine& engine,
                                                    const std::string& url,
                                                    const std::string& file,
                                                    Progress progress,
                                                    Done done) {
  std::shared_ptr<RangeTransfer> transfer(
      new RangeTransfer(engine, url, file, std::move(progress), std::move(done)));
  // Kept out of the constructor because Open needs weak_from_this, which works only once a
  // shared_ptr owns the object. If the file cannot be opened, done is called before Start returns.
  transfer->Open();
  return transfer;
}

RangeTransfer::RangeTransfer(ChromiumEngine& engine,
                             std::string url,
                             std::string file,
                             Progress progress,
                             Done done)
    : engine_(engine),
      url_(std::move(url)),
      file_(std::move(file)),
      progress_(std::move(progress)),
      done_(std::move(done)) {}

RangeTransfer::~RangeTransfer() {
  // Dropping the last reference cancels the transfer without calling done.
  Stop();
}

void RangeTransfer::Send(const std::string& method, Json params, ChromiumEngine::Reply reply) {
  std::weak_ptr<RangeTransfer> weak = weak_from_this();
  engine_.Send(method, std::move(params), session_,
               [weak, reply = std::move(reply)](const Json& result, const std::string& error) {
                 // The strong reference lasts through the reply, which is why replies passed to
                 // this method may capture a bare this.
                 auto alive = weak.lock();
                 if (!alive || alive->ended_)
                   return;
                 if (reply)
                   reply(result, error);
               });
}

void RangeTransfer::Open() {
  // Append mode keeps what an earlier transfer wrote and creates the file if there is none.
  out_.reset(std::fopen(file_.c_str(), "ab"));
  if (!out_) {
    Finish(false, FileErrorReason(errno));
    return;
  }
  // Where an append stream starts out is up to the C library, so the end is sought before its
  // position is read as the file's size.
  std::fseek(out_.get(), 0, SEEK_END);
  length_ = std::ftell(out_.get());
  std::weak_ptr<RangeTransfer> weak = weak_from_this();
  // Sent through the engine and not through Send, which would drop the reply after a stop and
  // leave the new page open.
  engine_.Send("Target.createTarget", {{"url", "about:blank"}, {"width", 10}, {"height", 10}}, "",
               [weak, &engine = engine_](const Json& result, const std::string& error) {
                 auto self = weak.lock();
                 const std::string target = result.value("targetId", std::string());
                 if (!self || self->ended_) {
                   if (!target.empty())  // Stopped meanwhile: the page is not wanted.
                     engine.Send("Target.closeTarget", {{"targetId", target}}, "");
                   return;
                 }
                 // Stored before the error is looked at, so that Stop can close the page whichever
                 // way this goes.
                 self->target_ = target;
                 if (!error.empty()) {
                   self->Finish(false, CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED);
                   return;
                 }
                 self->engine_.Send(
                     "Target.attachToTarget", {{"targetId", self->target_}, {"flatten", true}}, "",
                     [weak](const Json& result, const std::string& error) {
                       auto self = weak.lock();
                       if (!self || self->ended_)
                         return;
                       self->session_ = result.value("sessionId", std::string());
                       if (!error.empty() || self->session_.empty()) {
                         self->Finish(false, CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED);
                         return;
                       }
                       // Listening starts before interception is turned on, so the first paused
                       // request cannot be missed.
                       self->engine_.Listen(self->session_,
                                            [weak](const std::string& method, const Json& params) {
                                              if (auto alive = weak.lock(); alive && !alive->ended_)
                                                alive->OnEvent(method, params);
                                            });
                       // Both stages are needed: the request stage to add the Range header, the
                       // response stage to check the status and take the body.
                       const Json stages =
                           Json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}},
                                        {{"urlPattern", "*"}, {"requestStage", "Response"}}});
                       self->Send("Fetch.enable", {{"patterns", stages}},
                                  [weak](const Json&, const std::string& error) {
                                    auto self = weak.lock();
                                    if (!error.empty()) {
                                      self->Finish(false,
                                                   CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED);
                                      return;
                                    }
                                    // Navigating waits for interception to be on; otherwise the
                                    // request would leave without its Range header. No reply is
                                    // handled, as the outcome arrives as a paused event.
                                    self->Send("Page.navigate", {{"url", self->url_}});
                                  });
                     });
               });
}

void RangeTransfer::OnEvent(const std::string& method, const Json& params) {
  if (method != "Fetch.requestPaused")
    return;
  // Both stages arrive under the same event name; a status or an error reason is present only at
  // the response stage.
  if (params.contains("responseStatusCode") || params.contains("responseErrorReason"))
    OnResponse(params);
  else
    OnRequest(params);
}

void RangeTransfer::OnRequest(const Json& params) {
  const std::string id = params.value("requestId", std::string());
  // Only the first document request is the download. Whatever else the page asks for is aborted.
  if (!request_.empty() || params.value("resourceType", std::string()) != "Document") {
    Send("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
    return;
  }
  request_ = id;
  // The list given to Fetch.continueRequest replaces the request's headers, so the original ones
  // are copied in first.
  Json headers = Json::array();
  const Json asked = params.value("request", Json::object()).value("headers", Json::object());
  for (const auto& [name, value] : asked.items()) {
    if (value.is_string())
      headers.push_back({{"name", name}, {"value", value}});
  }
  // With 500 bytes on disk this asks for "bytes=500-". An empty file sends no Range and expects a
  // plain 200.
  if (length_ > 0)
    headers.push_back({{"name", "Range"}, {"value", "bytes=" + std::to_string(length_) + "-"}});
  Send("Fetch.continueRequest", {{"requestId", id}, {"headers", std::move(headers)}});
}

void RangeTransfer::OnResponse(const Json& params) {
  const std::string id = params.value("requestId", std::string());
  if (id != request_ || !stream_.empty()) {
    Send("Fetch.failRequest", {{"requestId", id}, {"errorReason", "Aborted"}});
    return;
  }
  // A request that failed on the network has no status, so it reads as 0 and ends below as a
  // server failure.
  const int status = params.value("responseStatusCode", 0);
  const Json headers = params.value("responseHeaders", Json::array());
  if (status == 200 && length_ > 0) {
    // The server sends it all again: the file starts over.
    out_.reset(std::fopen(file_.c_str(), "wb"));
    // Must follow the truncation, since the expected length, the progress and the final check all
    // count from here.
    length_ = 0;
    if (!out_) {
      Finish(false, FileErrorReason(errno));
      return;
    }
    progress_(0);
    if (ended_)
      return;
  } else if (status != 200 && !(status == 206 && RangeStart(headers) == length_)) {
    // A 206 must begin exactly where the file ends: with 500 bytes held, a range starting at 400
    // would write 100 bytes twice. Status 416 means the server cannot serve the range asked for.
    Finish(false, status == 416 ? CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_NO_RANGE
                                : CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_FAILED);
    return;
  }
  // Worked out before any of the body is written, while length_ is still the offset at which this
  // response begins.
  whole_length_ = WholeLength(status, headers, length_);
  Send("Fetch.takeResponseBodyAsStream", {{"requestId", id}},
       [this](const Json& result, const std::string& error) {
         stream_ = result.value("stream", std::string());
         if (!error.empty() || stream_.empty()) {
           Finish(false, CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED);
           return;
         }
         ReadNext();
       });
}

void RangeTransfer::ReadNext() {
  // Safe to call at any moment: it does nothing while held, before the stream is known or after
  // the end. With a read in flight it also returns, so pieces are written one at a time and in
  // order.
  if (held_ || reading_ || ended_ || stream_.empty())
    return;
  reading_ = true;
  Send("IO.read", {{"handle", stream_}, {"size", kReadSize}},
       [this](const Json& result, const std::string& error) {
         // Cleared first, or the ReadNext at the end of this reply would return at once and the
         // transfer would stall.
         reading_ = false;
         if (!error.empty()) {
           Finish(false, CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED);
           return;
         }
         const std::string data = result.value("data", std::string());
         std::string bytes;
         if (result.value("base64Encoded", false)) {
           const std::vector<uint8_t> decoded = DecodeBase64(data);
           bytes.assign(decoded.begin(), decoded.end());
         } else {
           bytes = data;
         }
         if (!bytes.empty()) {
           // Flushing each piece brings a full disk to light now, and means the bytes have left
           // our buffer before they are counted and reported.
           if (std::fwrite(bytes.data(), 1, bytes.size(), out_.get()) != bytes.size() ||
               std::fflush(out_.get()) != 0) {
             Finish(false, FileErrorReason(errno));
             return;
           }
           length_ += static_cast<int64_t>(bytes.size());
           progress_(length_);
         }
         if (ended_)
           return;  // Stopped by whoever heard of the progress.
         if (result.value("eof", false)) {
           // A body cut short ends as Chromium's would: interrupted, never whole.
           const bool whole = whole_length_ < 0 || length_ == whole_length_;
           Finish(whole, whole ? CEF_DOWNLOAD_INTERRUPT_REASON_NONE
                               : CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED);
           return;
         }
         ReadNext();
       });
}

void RangeTransfer::Hold() {
  // A read already in flight still writes its bytes and reports them; only the one after it waits.
  held_ = true;
}

void RangeTransfer::Go() {
  held_ = false;
  // Does nothing if a read is still in flight or the stream is not yet open; their replies call
  // ReadNext themselves.
  ReadNext();
}

void RangeTransfer::Finish(bool ok, cef_download_interrupt_reason_t reason) {
  if (ended_)
    return;
  // Taken out first because Stop clears done_. It is called last, when file and page are let go,
  // so it may start another transfer on the same file.
  Done done = std::move(done_);
  Stop();
  if (done)
    done(ok, reason);
}

void RangeTransfer::Stop() {
  if (ended_)
    return;
  // Set before the rest, so a repeated Stop, also the destructor's, returns at once.
  ended_ = true;
  // Closes the file but leaves it on disk, so a later transfer can go on from what was received.
  out_.reset();
  progress_ = nullptr;
  done_ = nullptr;
  if (!session_.empty())
    engine_.Forget(session_);
  // Closing the page ends its request and its stream with it.
  if (!target_.empty())
    engine_.Send("Target.closeTarget", {{"targetId", target_}}, "");
}

}  // namespace standin

/*
 * Watches documents' responses over a browser-level session, notes the type and disposition each
 * one declares, and lets each go on. Start() attaches, listens on the session it was given and
 * then turns interception on; from there OnEvent() fills a bounded list that Find() searches from
 * the newest end. URLs are stored and looked up without their fragments. The engine's callbacks
 * hold weak pointers, so an answer that comes after destruction does nothing.
 */
#include "download_responses.h"

#include <algorithm>
#include <cctype>

#include "log.h"

namespace standin {
namespace {

// Enough for the documents a download may still be begun from.
constexpr size_t kKept = 64;

std::string WithoutFragment(const std::string& url) {
  return url.substr(0, url.find('#'));
}

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 can be as plain char.
std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos)
    return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A token of HTTP: what a type and its subtype are made of.
bool IsToken(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string("!#$%&'*+-.^_`|~").find(c) != std::string::npos;
  });
}

}  // namespace

std::string MimeTypeOf(const std::string& content_type) {
  const std::string type = Lower(Trimmed(content_type.substr(0, content_type.find(';'))));
  const size_t slash = type.find('/');
  if (slash == std::string::npos || !IsToken(type.substr(0, slash)) ||
      !IsToken(type.substr(slash + 1)) || type == "*/*")
    return std::string();
  return type;
}

std::string DataUrlMimeType(const std::string& url) {
  if (Lower(url.substr(0, 5)) != "data:")
    return std::string();
  // In "data:image/png;base64,AAAA" the comma is at 21, so the 16 characters from 5 on,
  // "image/png;base64", are read and give "image/png". "data:,hi" leaves nothing to read and
  // becomes "text/plain".
  const size_t comma = url.find(',');
  const std::string type =
      MimeTypeOf(url.substr(5, comma == std::string::npos ? std::string::npos : comma - 5));
  return type.empty() ? "text/plain" : type;
}

DownloadResponses::~DownloadResponses() {
  if (!session_.empty())
    engine_.Forget(session_);
}

// The object must already be owned by a shared_ptr: otherwise the weak pointer is empty and the
// answer to the attach is dropped.
void DownloadResponses::Start() {
  std::weak_ptr<DownloadResponses> weak = weak_from_this();
  engine_.Send(
      "Target.attachToBrowserTarget", Json::object(), "",
      [weak](const Json& result, const std::string& error) {
        auto self = weak.lock();
        if (!self)
          return;
        self->session_ = result.value("sessionId", std::string());
        if (!error.empty() || self->session_.empty()) {
          SLOG_WARNING << "downloads are told without their responses' types: " << error;
          return;
        }
        // Listening comes before Fetch.enable, since a paused response waits until it is continued
        // and one that nobody heard would hang its document.
        self->engine_.Listen(self->session_, [weak](const std::string& method, const Json& params) {
          if (auto alive = weak.lock())
            alive->OnEvent(method, params);
        });
        // Documents alone: a download is one, wherever it begins.
        const Json patterns = Json::array(
            {{{"urlPattern", "*"}, {"resourceType", "Document"}, {"requestStage", "Response"}}});
        self->engine_.Send("Fetch.enable", {{"patterns", patterns}}, self->session_,
                           [](const Json&, const std::string& error) {
                             if (!error.empty())
                               SLOG_WARNING << "responses cannot be seen: " << error;
                           });
      });
}

std::optional<DownloadResponses::Seen> DownloadResponses::Find(const std::string& url) const {
  const std::string wanted = WithoutFragment(url);
  for (auto seen = seen_.rbegin(); seen != seen_.rend(); ++seen) {
    if (seen->first == wanted)
      return seen->second;
  }
  return std::nullopt;
}

void DownloadResponses::OnEvent(const std::string& method, const Json& params) {
  if (method != "Fetch.requestPaused")
    return;
  Seen seen;
  // Without headers both fields stay empty, yet the response is still recorded and replaces what
  // the URL said before.
  for (const Json& header : params.value("responseHeaders", Json::array())) {
    const std::string name = Lower(header.value("name", std::string()));
    const std::string value = header.value("value", std::string());
    // The last that names a type counts, as in Chromium.
    if (name == "content-type" && !MimeTypeOf(value).empty())
      seen.mime_type = MimeTypeOf(value);
    else if (name == "content-disposition")
      seen.content_disposition = value;
  }
  const std::string url =
      WithoutFragment(params.value("request", Json::object()).value("url", std::string()));
  // Dropping the older entry first keeps one per URL and puts the new one at the back, so the
  // front is the least recently answered when a 65th URL pushes it out.
  std::erase_if(seen_, [&](const auto& entry) { return entry.first == url; });
  seen_.emplace_back(url, std::move(seen));
  if (seen_.size() > kKept)
    seen_.pop_front();
  // Whatever it is, it goes on as it came: redirected, failed or answered.
  engine_.Send("Fetch.continueRequest", {{"requestId", params.value("requestId", std::string())}},
               session_);
}

}  // namespace standin

// What the documents' responses said, seen at the browser's level, so that a
// download is told with its response's type and disposition as CEF tells
// them (CefDownloadItem::GetMimeType and GetContentDisposition are the
// response's, libcef/browser/download_item_impl.cc): a link with a download
// attribute fetches its file where no page's Network domain sees it. Each
// document's response waits for the UI thread here a moment. UI thread only.
#ifndef CEF_STANDIN_SRC_DOWNLOAD_RESPONSES_H_
#define CEF_STANDIN_SRC_DOWNLOAD_RESPONSES_H_

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "chromium_engine.h"

namespace standin {

// The type a "Content-Type" value names, as Chromium reads it
// (net::HttpUtil::ParseContentType): in lower case, without parameters;
// empty when it names none.
std::string MimeTypeOf(const std::string& content_type);
// A data: URL's own type (net::DataURL::Parse): "text/plain" when it names
// none; empty for another URL.
std::string DataUrlMimeType(const std::string& url);

class DownloadResponses : public std::enable_shared_from_this<DownloadResponses> {
 public:
  struct Seen {
    std::string mime_type;
    std::string content_disposition;
  };

  explicit DownloadResponses(ChromiumEngine& engine) : engine_(engine) {}
  DownloadResponses(const DownloadResponses&) = delete;
  DownloadResponses& operator=(const DownloadResponses&) = delete;
  ~DownloadResponses();

  // Once Chromium runs.
  void Start();
  // What the latest response of |url| (its fragment aside) said.
  std::optional<Seen> Find(const std::string& url) const;

 private:
  void OnEvent(const std::string& method, const Json& params);

  ChromiumEngine& engine_;
  std::string session_;                            // The browser target's, of its own.
  std::deque<std::pair<std::string, Seen>> seen_;  // The latest last.
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_DOWNLOAD_RESPONSES_H_

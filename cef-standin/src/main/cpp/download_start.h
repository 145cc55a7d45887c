// What a page knows of a download as it begins.
#ifndef CEF_STANDIN_SRC_DOWNLOAD_START_H_
#define CEF_STANDIN_SRC_DOWNLOAD_START_H_

#include <string>

namespace standin {

struct DownloadStart {
  std::string guid;  // Chromium's.
  std::string url;
  std::string suggested_name;
  std::string method = "GET";
  std::string mime_type;  // The response's, as CEF tells it; empty while unknown.
  std::string content_disposition;
  // The page finds the type later (a blob's): the handler waits for it.
  bool type_pending = false;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_DOWNLOAD_START_H_

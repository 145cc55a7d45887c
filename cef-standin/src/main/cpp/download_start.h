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
  std::string mime_type;
  std::string content_disposition;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_DOWNLOAD_START_H_

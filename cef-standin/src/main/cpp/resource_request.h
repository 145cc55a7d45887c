// A request of a page that the embedder may answer itself, as CEF's network
// service asks (libcef/browser/net_service/resource_request_handler_wrapper.cc,
// resource_handler_wrapper.cc, stream_reader_url_loader.cc): the request
// handler on the IO thread, then the resource handler's Open, Skip (for a
// range) and Read, and Cancel once it is over. Chromium pauses the request
// (DevTools' Fetch domain) until the outcome is known.
#ifndef CEF_STANDIN_SRC_RESOURCE_REQUEST_H_
#define CEF_STANDIN_SRC_RESOURCE_REQUEST_H_

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace standin {

struct PausedRequest {
  std::string id;  // Chromium's, for the answer.
  std::string url;
  std::string method;
  std::vector<std::pair<std::string, std::string>> headers;
  bool is_navigation = false;
};

// What becomes of the request.
struct RequestOutcome {
  // kStream: the body follows from |stream_url|, |headers| and all.
  enum class Kind { kNetwork, kAnswer, kFail, kStream };
  Kind kind = Kind::kNetwork;
  int status = 0;
  std::string status_text;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  cef_errorcode_t error = ERR_NONE;
  // kNetwork: the request goes on with |headers|, as its handler changed
  // them.
  bool headers_changed = false;
  std::string stream_url;
  // kStream: Chromium refused to continue the request (the page went on).
  std::function<void()> refused;
};

// Asks |client|'s handlers on the IO thread; |done| runs there once, with
// the outcome. Any thread.
void InterceptRequest(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefClient> client,
                      PausedRequest request,
                      std::function<void(RequestOutcome)> done);

// Chromium's name of a failure, as Fetch.failRequest takes it.
const char* FetchErrorReason(cef_errorcode_t error);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_RESOURCE_REQUEST_H_

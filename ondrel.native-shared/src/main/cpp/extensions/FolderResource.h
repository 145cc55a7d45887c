// Answers a request from a folder on disk, as a web server would: the type
// by the file's extension, 404 for what is not there, byte ranges for media
// as RFC 9110 has them,
// and nothing from outside the folder (".." or its encoded forms, symbolic
// links that lead out): those are 404 too.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_FOLDERRESOURCE_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_FOLDERRESOURCE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_resource_request_handler.h"

namespace ondrel {

// HTTP's phrase for |status|; "Status" for one without (CEF asks Chromium
// for a phrase when none is given, and Chromium knows only its own).
const char* reasonPhrase(int status);

// The MIME type of |path| by its extension; "application/octet-stream"
// for one that is not known.
std::string_view mimeTypeOf(std::string_view path);

// The file |urlPath| (the path of the URL, percent-encoded, without query
// or fragment) names in |root| (a real path, no trailing slash), resolved
// to its real path; empty when it names none inside it. "/" and paths
// ending in "/" name their "index.html".
std::string fileInFolder(const std::string& root, std::string_view urlPath);

// The handler of one request for a file below |root|: it answers the
// request's range itself (RFC 9110), and CEF none.
CefRefPtr<CefResourceRequestHandler> folderRequest(std::string root);

// The first value of the request's header |name| (any case), and the
// header gone from the request, which must be writable; empty when there
// is none.
std::string takeHeader(CefRefPtr<CefRequest> request, std::string_view name);

// One range of bytes as a Range header asks for it: FIRST-[LAST], or the
// last LENGTH bytes (-LENGTH).
struct ByteRange {
  bool suffix = false;
  int64_t first = 0;  // A suffix's length.
  std::optional<int64_t> last;
};
// The header's one range of the unit "bytes" (in any case; blanks only
// where RFC 9110 has them, around the value and its commas). None for
// anything else: another unit, several ranges, a last byte before the
// first, what does not parse.
std::optional<ByteRange> singleByteRange(std::string_view header);
// Where |range| lies in |size| bytes, [first, end), a last byte beyond the
// end at the end; none when no byte of them is in it.
std::optional<std::pair<int64_t, int64_t>> bytesOf(const ByteRange& range, int64_t size);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_FOLDERRESOURCE_H_

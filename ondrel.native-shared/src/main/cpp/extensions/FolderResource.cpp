/*
 * Serves one URL request from a folder on disk through CEF's handler interfaces. The request
 * object strips the Range header before CEF sees it and hands that text to a new resource handler.
 * Open then does all the deciding: it maps the URL to a real path, opens and checks the file, and
 * settles status, headers and byte span. GetResponseHeaders and Read only report what Open stored,
 * so it has to run first. An open descriptor means the file is the answer; without one the short
 * text in the body is.
 */
#include "FolderResource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace ondrel {

namespace {

struct MimeType {
  std::string_view extension;
  std::string_view type;
};

// Extensions are lower case, as mimeTypeOf compares them after lowering the path's. The count must
// match the entries: spare ones would have an empty extension, which a name ending in a dot would
// match.
constexpr std::array<MimeType, 33> kMimeTypes{{
    {"html", "text/html"},       {"htm", "text/html"},         {"css", "text/css"},
    {"js", "text/javascript"},   {"mjs", "text/javascript"},   {"json", "application/json"},
    {"map", "application/json"}, {"txt", "text/plain"},        {"xml", "application/xml"},
    {"svg", "image/svg+xml"},    {"png", "image/png"},         {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},      {"gif", "image/gif"},         {"webp", "image/webp"},
    {"avif", "image/avif"},      {"ico", "image/x-icon"},      {"bmp", "image/bmp"},
    {"woff", "font/woff"},       {"woff2", "font/woff2"},      {"ttf", "font/ttf"},
    {"otf", "font/otf"},         {"wasm", "application/wasm"}, {"pdf", "application/pdf"},
    {"mp4", "video/mp4"},        {"webm", "video/webm"},       {"ogv", "video/ogg"},
    {"mp3", "audio/mpeg"},       {"ogg", "audio/ogg"},         {"oga", "audio/ogg"},
    {"wav", "audio/wav"},        {"flac", "audio/flac"},       {"csv", "text/csv"},
}};

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  // The cast comes first because tolower is undefined for a negative char, which a byte beyond
  // ASCII may be.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// False for an escape that is not one, or an encoded NUL.
bool percentDecode(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" at the end of the text is refused, not read past.
    if (i + 2 >= text.size())
      return false;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    // A decoded NUL would cut the path short where it is passed on as a C string.
    if (high < 0 || low < 0 || (high == 0 && low == 0))
      return false;
    // "%2F" gives 2 * 16 + 15 = 47, a slash. The text is decoded in one pass, so "%252e" becomes
    // "%2e" and no dot.
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

std::string_view pathOf(std::string_view url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos)
    return {};
  const size_t slash = url.find('/', scheme + 3);
  if (slash == std::string_view::npos)
    return "/";
  std::string_view path = url.substr(slash);
  return path.substr(0, path.find_first_of("?#"));
}

// Open and Read come on CEF's background sequence, GetResponseHeaders and
// Cancel on its IO thread, one after the other: CEF orders them, so nothing
// here needs a lock. The file closes with the handler.
class FolderResourceHandler : public CefResourceHandler {
 public:
  FolderResourceHandler(std::string root, std::string rangeHeader)
      : root(std::move(root)), rangeHeader(std::move(rangeHeader)) {}
  ~FolderResourceHandler() override {
    if (fd >= 0)
      ::close(fd);
  }

  // CefResourceHandler methods:
  bool Open(CefRefPtr<CefRequest> request, bool& handleRequest, CefRefPtr<CefCallback>) override {
    // Together with returning true this tells CEF that the answer is ready at once, so each return
    // below must leave status, type and headers complete.
    handleRequest = true;
    const std::string method = request->GetMethod().ToString();
    if (method != "GET" && method != "HEAD") {
      answerWith(405, "text/plain", "method not allowed\n");
      // Added after answerWith, which sets status, type and body but leaves the header list alone.
      headers.emplace_back("Allow", "GET, HEAD");
      return true;
    }
    head = method == "HEAD";
    const std::string url = request->GetURL().ToString();
    const std::string file = fileInFolder(root, pathOf(url));
    struct stat info {};
    // Non-blocking: a FIFO must not hold the open up; it is no file to serve.
    if (!file.empty())
      fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // The checks look at the opened descriptor, not at the path again, so they hold for the very
    // file that Read will use. O_NOFOLLOW covers only the last name of the path; stillInside
    // covers the folders above it.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !stillInside(fd)) {
      answerWith(404, "text/plain", "not found\n");
      return true;
    }
    ::fcntl(fd, F_SETFL, 0);
    status = 200;
    // The path is the resolved one, so a link "a.txt" to "b.html" within the folder is served as
    // text/html.
    mimeType = std::string(mimeTypeOf(file));
    size = info.st_size;
    // The whole file unless a range narrows it below.
    end = size;
    headers.emplace_back("Accept-Ranges", "bytes");
    headers.emplace_back("Cache-Control", "no-cache");
    // Ranges are a GET's only; a header that asks for no single one is
    // ignored: the whole file.
    std::optional<ByteRange> range = head ? std::nullopt : singleByteRange(rangeHeader);
    // An empty file has no byte to select: a suffix of it is the whole.
    if (range && range->suffix && size == 0)
      range.reset();
    if (!range)
      return true;
    const std::optional<std::pair<int64_t, int64_t>> part = bytesOf(*range, size);
    if (!part) {
      // This closes the file, so the empty body answers. The size read from it before stays, and
      // the Content-Range below names it.
      answerWith(416, "text/plain", "");
      headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return true;
    }
    std::tie(position, end) = *part;
    status = 206;
    // The header counts the last byte in, while end lies one past it: "bytes=0-99" of 10000 bytes
    // gives position 0 and end 100, written as "bytes 0-99/10000".
    headers.emplace_back("Content-Range", "bytes " + std::to_string(position) + "-" +
                                              std::to_string(end - 1) + "/" + std::to_string(size));
    rangeLength = end - position;
    return true;
  }

  void GetResponseHeaders(CefRefPtr<CefResponse> response,
                          int64_t& responseLength,
                          CefString&) override {
    response->SetStatus(status);
    response->SetStatusText(reasonPhrase(status));
    response->SetMimeType(mimeType);
    const bool text = mimeType.starts_with("text/") || mimeType == "application/json";
    if (text)
      response->SetCharset("utf-8");
    // CEF writes the type from the MIME type for a success only.
    if (status < 200 || status > 299)
      response->SetHeaderByName("Content-Type", mimeType + (text ? "; charset=utf-8" : ""), true);
    for (const auto& [name, value] : headers)
      response->SetHeaderByName(name, value, true);
    // A HEAD reports the file's full size here, though Read then gives no bytes of it.
    responseLength = fd >= 0 ? (rangeLength >= 0 ? rangeLength : size) : int64_t(body.size());
  }

  bool Read(void* dataOut,
            int bytesToRead,
            int& bytesRead,
            CefRefPtr<CefResourceReadCallback>) override {
    bytesRead = 0;
    if (fd < 0) {
      // Position also counts through the body. Once all of it is sent, count is 0, and false with
      // no bytes read tells CEF that the answer is complete.
      const size_t from = static_cast<size_t>(std::min<int64_t>(position, body.size()));
      const size_t count = std::min(body.size() - from, static_cast<size_t>(bytesToRead));
      std::copy_n(body.data() + from, count, static_cast<char*>(dataOut));
      position += static_cast<int64_t>(count);
      bytesRead = static_cast<int>(count);
      return count > 0;
    }
    // bytesRead is still 0 here, so CEF takes this as the regular end and not as an error.
    if (cancelled || position >= end || head)
      return false;
    // Stops at the end of the range even when the buffer is larger: with 100 bytes left and room
    // for 65536, 100 are asked for.
    const size_t wanted = static_cast<size_t>(std::min<int64_t>(bytesToRead, end - position));
    ssize_t count;
    do {
      // The offset is passed in each time, so a call interrupted by a signal can be repeated as it
      // was.
      count = ::pread(fd, dataOut, wanted, position);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
      // A file cut short while it is served fails: the page must not take
      // what it got for the whole.
      bytesRead = ERR_FAILED;
      return false;
    }
    position += count;
    bytesRead = static_cast<int>(count);
    return true;
  }

  // Only raises the flag that Read checks before it touches the file; the descriptor stays open
  // until the handler is destroyed.
  void Cancel() override { cancelled = true; }

 private:
  // The file opened is still below the root: no folder on its path was
  // swapped for a symbolic link since it was resolved.
  bool stillInside(int opened) const {
    char link[64];
    char real[PATH_MAX];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", opened);
    // readlink writes no terminating NUL, so the path is built from the returned length.
    const ssize_t length = ::readlink(link, real, sizeof(real) - 1);
    if (length <= 0)
      return false;
    const std::string path(real, static_cast<size_t>(length));
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
  }

  // Turns the answer into a short text. Setting the descriptor to -1 makes Read and
  // GetResponseHeaders use the body, and keeps the destructor from closing it a second time.
  void answerWith(int code, const char* type, std::string text) {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
    status = code;
    mimeType = type;
    body = std::move(text);
  }

  const std::string root;
  const std::string rangeHeader;  // The request's, as it came.
  int fd = -1;
  int status = 0;
  std::string mimeType;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // Of an answer without a file.
  int64_t size = 0;
  int64_t end = 0;  // One past the last byte served.
  // Negative while no range applies; GetResponseHeaders then reports the full size.
  int64_t rangeLength = -1;
  int64_t position = 0;  // Of the next byte read.
  bool head = false;     // A HEAD request: the length, no body.
  std::atomic<bool> cancelled{false};

  IMPLEMENT_REFCOUNTING(FolderResourceHandler);
};

}  // namespace

const char* reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 416:
      return "Range Not Satisfiable";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::string_view mimeTypeOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder: "/srv/v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  // Only what follows the last dot counts, so "a.min.js" is looked up as "js".
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const MimeType& known : kMimeTypes) {
    if (known.extension == extension)
      return known.type;
  }
  return "application/octet-stream";
}

// Decodes first, then rebuilds the path from its segments, then lets the file system resolve it.
// "/a//./b%20c/" becomes "/a/b c/index.html" below the root. An empty result covers a malformed
// path, a missing file and one that resolves outside alike.
std::string fileInFolder(const std::string& root, std::string_view urlPath) {
  std::string decoded;
  if (urlPath.empty() || urlPath.front() != '/' || !percentDecode(urlPath, decoded))
    return {};
  std::string relative;
  size_t start = 0;
  // Start may equal the size: a path ending in a slash has one last, empty segment there, which is
  // skipped.
  while (start <= decoded.size()) {
    size_t slash = decoded.find('/', start);
    if (slash == std::string::npos)
      slash = decoded.size();
    const std::string_view segment = std::string_view(decoded).substr(start, slash - start);
    // Tested after decoding, so "%2e%2e" and "%5c" are caught as well as their plain forms.
    if (segment == ".." || segment.find('\\') != std::string_view::npos)
      return {};
    if (!segment.empty() && segment != ".") {
      relative += '/';
      relative += segment;
    }
    start = slash + 1;
  }
  // A folder named without the slash resolves to the folder itself, which Open answers with 404
  // since it is no regular file.
  if (decoded.back() == '/')
    relative += "/index.html";
  char resolved[PATH_MAX];
  // Follows symbolic links and fails for a path that does not exist.
  if (!::realpath((root + relative).c_str(), resolved))
    return {};
  const std::string real(resolved);
  // The slash after the prefix matters: with the root "/srv/app", "/srv/app2/x" begins with the
  // same text but lies outside. The length test comes first so that the index is within the
  // string.
  if (real.size() <= root.size() || real.compare(0, root.size(), root) != 0 ||
      real[root.size()] != '/') {
    return {};
  }
  return real;
}

namespace {

// One request for a served folder's file. CEF's loader would skip to a
// range of the request itself and take the range's length for the body's,
// whatever the file holds (libcef/browser/net_service/
// stream_reader_url_loader.cc): the range goes to the handler instead,
// which knows the file.
class FolderRequest : public CefResourceRequestHandler {
 public:
  explicit FolderRequest(std::string root) : root(std::move(root)) {}

  // CefResourceRequestHandler methods, on CEF's IO thread, one after the
  // other:
  ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser>,
                                   CefRefPtr<CefFrame>,
                                   CefRefPtr<CefRequest> request,
                                   CefRefPtr<CefCallback>) override {
    // Has to happen before GetResourceHandler, which passes the stored text on. Without the header
    // it is empty, and the whole file is served.
    rangeHeader = takeHeader(request, "Range");
    return RV_CONTINUE;
  }

  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>,
                                                   CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest>) override {
    return new FolderResourceHandler(root, rangeHeader);
  }

 private:
  const std::string root;
  std::string rangeHeader;

  IMPLEMENT_REFCOUNTING(FolderRequest);
};

}  // namespace

std::string takeHeader(CefRefPtr<CefRequest> request, std::string_view name) {
  const auto named = [name](const CefString& key) {
    const std::string text = key.ToString();
    // Given both ends, equal also compares the lengths, so a name that merely begins alike does
    // not match.
    return std::equal(text.begin(), text.end(), name.begin(), name.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) ==
             std::tolower(static_cast<unsigned char>(b));
    });
  };
  CefRequest::HeaderMap headers;
  request->GetHeaderMap(headers);
  const auto first = std::find_if(headers.begin(), headers.end(),
                                  [&](const auto& header) { return named(header.first); });
  if (first == headers.end())
    return {};
  // Copied before the erase below, which removes the entry it comes from.
  const std::string value = first->second.ToString();
  // Removes each entry of that name, however its case is written, not just the one whose value is
  // returned.
  std::erase_if(headers, [&](const auto& header) { return named(header.first); });
  request->SetHeaderMap(headers);
  return value;
}

std::optional<ByteRange> singleByteRange(std::string_view header) {
  // RFC 9110: blanks only around the field's value and around the commas of
  // its list, whose empty elements a recipient ignores; none inside a range.
  const auto trimmed = [](std::string_view text) {
    const size_t from = text.find_first_not_of(" \t");
    if (from == std::string_view::npos)
      return std::string_view();
    return text.substr(from, text.find_last_not_of(" \t") + 1 - from);
  };
  const std::string_view text = trimmed(header);
  constexpr std::string_view unit = "bytes=";
  if (text.size() < unit.size())
    return std::nullopt;
  for (size_t i = 0; i < unit.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != unit[i])
      return std::nullopt;
  }
  std::string_view rangeSpec;
  const std::string_view list = text.substr(unit.size());
  for (std::string_view rest = list;;) {
    const size_t comma = rest.find(',');
    const std::string_view element = trimmed(rest.substr(0, comma));
    // Empty elements are passed over, so "bytes=0-1,," still asks for one range, while
    // "bytes=0-1,5-6" is refused at its second.
    if (!element.empty()) {
      // The first range follows the "=" at once.
      if (!rangeSpec.empty() || (rest.data() == list.data() && element.data() != list.data()))
        return std::nullopt;
      rangeSpec = element;
    }
    if (comma == std::string_view::npos)
      break;
    rest = rest.substr(comma + 1);
  }
  // A list of nothing but commas leaves the range empty, and it fails here for want of a dash.
  const size_t dash = rangeSpec.find('-');
  if (dash == std::string_view::npos)
    return std::nullopt;
  // Digits only; a number too large for 64 bits is as large as one can be.
  auto number = [](std::string_view digits) -> std::optional<int64_t> {
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    int64_t value = 0;
    for (char c : digits) {
      // Tested before the multiplication, which would otherwise overflow. 9223372036854775807
      // still passes and is computed exactly; one more gives the maximum as well.
      if (value > (INT64_MAX - (c - '0')) / 10)
        return INT64_MAX;
      value = value * 10 + (c - '0');
    }
    return value;
  };
  const std::string_view firstText = rangeSpec.substr(0, dash);
  const std::string_view lastText = rangeSpec.substr(dash + 1);
  // "-500" has nothing before the dash and asks for the last 500 bytes; a lone "-" fails because
  // its length has no digits.
  if (firstText.empty()) {
    const auto length = number(lastText);
    if (!length)
      return std::nullopt;
    return ByteRange{true, *length, std::nullopt};
  }
  const auto first = number(firstText);
  if (!first)
    return std::nullopt;
  ByteRange range{false, *first, std::nullopt};
  // "500-" leaves the last byte unset, meaning up to the end. "9-4" is refused, and so is "1-2-3",
  // as "2-3" is not all digits.
  if (!lastText.empty()) {
    range.last = number(lastText);
    if (!range.last || *range.last < *first)
      return std::nullopt;
  }
  return range;
}

std::optional<std::pair<int64_t, int64_t>> bytesOf(const ByteRange& range, int64_t size) {
  if (range.suffix) {
    if (range.first == 0 || size == 0)
      return std::nullopt;
    // A suffix longer than the file takes all of it: 500 of 10000 bytes gives [9500, 10000), 500
    // of 100 gives [0, 100).
    return std::make_pair(size - std::min(range.first, size), size);
  }
  if (range.first >= size)
    return std::nullopt;
  // Limited to the file before 1 is added, so a last byte of INT64_MAX cannot overflow.
  const int64_t last = std::min(range.last.value_or(size - 1), size - 1);
  return std::make_pair(range.first, last + 1);
}

CefRefPtr<CefResourceRequestHandler> folderRequest(std::string root) {
  return new FolderRequest(std::move(root));
}

}  // namespace ondrel

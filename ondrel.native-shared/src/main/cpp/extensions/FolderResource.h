// Answers a request from a folder on disk, as a web server would: the type
// by the file's extension, 404 for what is not there, byte ranges for media,
// and nothing from outside the folder (".." or its encoded forms, symbolic
// links that lead out): those are 404 too.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_FOLDERRESOURCE_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_FOLDERRESOURCE_H_

#include <string>
#include <string_view>

#include "include/cef_resource_handler.h"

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

// A handler for one request of a file below |root|.
CefRefPtr<CefResourceHandler> folderResource(std::string root);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_FOLDERRESOURCE_H_

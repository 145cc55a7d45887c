// A PDF's settings as both ways hand them over, one JSON object (every member
// optional; lengths in inches):
//   {"landscape": false, "printBackground": false, "scale": 1,
//    "paperWidth": 8.5, "paperHeight": 11,
//    "margins": "default" | "none" | {"top": 0.4, "right": 0.4, "bottom": 0.4, "left": 0.4},
//    "pageRanges": "1-3,5", "displayHeaderFooter": false, "headerTemplate": "<html>",
//    "footerTemplate": "<html>", "preferCssPageSize": false,
//    "generateTaggedPdf": false, "generateDocumentOutline": false}
// read into CEF's settings.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PDFSETTINGS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PDFSETTINGS_H_

#include <string>

#include "include/internal/cef_types_wrappers.h"

namespace ondrel {

// Empty once |json| is read into |settings|; else what is wrong with it.
std::string readPdfSettings(const std::string& json, CefPdfPrintSettings& settings);

// Empty when a PDF can be written at the absolute |path| as far as can be
// known before it prints (its folder is there); else why not. CEF would
// print the page and then fail to save it, telling no reason.
std::string checkPdfFolder(const std::string& path);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PDFSETTINGS_H_

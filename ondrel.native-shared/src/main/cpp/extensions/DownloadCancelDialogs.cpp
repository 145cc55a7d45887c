#include "DownloadCancelDialogs.h"

#include <unistd.h>

#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

// The dialog's path: in a folder that exists, so that CEF keeps it, and
// where nothing can be written, should CEF ever take it for the file
// (without a browser to ask, it saves at the path given).
std::string dialogPath(uint32_t downloadId) {
  return "/proc/ondrel-cancelled-download-" + std::to_string(::getpid()) + "-" +
         std::to_string(downloadId);
}

}  // namespace

void DownloadCancelDialogs::cancel(uint32_t downloadId,
                                   CefRefPtr<CefBeforeDownloadCallback> callback) {
  const std::string path = dialogPath(downloadId);
  {
    std::lock_guard<std::mutex> guard(lock);
    cancelling[path] = downloadId;
  }
  callback->Continue(path, true);  // No lock held.
}

void DownloadCancelDialogs::forget(uint32_t downloadId) {
  std::lock_guard<std::mutex> guard(lock);
  cancelling.erase(dialogPath(downloadId));
}

bool DownloadCancelDialogs::waiting() const {
  std::lock_guard<std::mutex> guard(lock);
  return !cancelling.empty();
}

bool DownloadCancelDialogs::OnFileDialog(CefRefPtr<CefBrowser> browser,
                                         FileDialogMode mode,
                                         const CefString& title,
                                         const CefString& defaultFilePath,
                                         const std::vector<CefString>& acceptFilters,
                                         const std::vector<CefString>& acceptExtensions,
                                         const std::vector<CefString>& acceptDescriptions,
                                         CefRefPtr<CefFileDialogCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  bool ours = false;
  if (mode == FILE_DIALOG_SAVE) {
    std::lock_guard<std::mutex> guard(lock);
    ours = cancelling.erase(defaultFilePath.ToString()) > 0;
  }
  if (ours) {
    callback->Cancel();  // No file: CEF cancels the download.
    return true;
  }
  return others->OnFileDialog(browser, mode, title, defaultFilePath, acceptFilters,
                              acceptExtensions, acceptDescriptions, callback);
}

}  // namespace ondrel

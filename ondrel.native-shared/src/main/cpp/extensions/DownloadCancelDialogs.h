// Cancels a download at once before CEF has given it an item callback.
// Its first callback only continues, but a "Save as" dialog that chooses no
// file cancels the download (ChooseDownloadPathCallback,
// libcef/browser/download_manager_delegate_impl.cc): the download continues
// with that dialog on a path of its own, which this dialog handler cancels
// as it opens. Every other dialog goes on to the browser's file dialogs.
// CEF asks on its UI thread; downloads are cancelled from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_DOWNLOADCANCELDIALOGS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_DOWNLOADCANCELDIALOGS_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "include/cef_dialog_handler.h"
#include "include/cef_download_handler.h"

namespace ondrel {

class DownloadCancelDialogs : public CefDialogHandler {
 public:
  explicit DownloadCancelDialogs(CefRefPtr<CefDialogHandler> others) : others(std::move(others)) {}

  // Cancels download |downloadId| through its first callback.
  void cancel(uint32_t downloadId, CefRefPtr<CefBeforeDownloadCallback> callback);
  // Download |downloadId| ended: its dialog no longer comes.
  void forget(uint32_t downloadId);
  // Whether CEF needs this handler: a cancel waits for its dialog.
  bool waiting() const;

  // CefDialogHandler methods:
  bool OnFileDialog(CefRefPtr<CefBrowser> browser,
                    FileDialogMode mode,
                    const CefString& title,
                    const CefString& default_file_path,
                    const std::vector<CefString>& accept_filters,
                    const std::vector<CefString>& accept_extensions,
                    const std::vector<CefString>& accept_descriptions,
                    CefRefPtr<CefFileDialogCallback> callback) override;

 private:
  const CefRefPtr<CefDialogHandler> others;
  mutable std::mutex lock;
  std::map<std::string, uint32_t> cancelling;  // Guarded by |lock|: path, download.

  IMPLEMENT_REFCOUNTING(DownloadCancelDialogs);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_DOWNLOADCANCELDIALOGS_H_

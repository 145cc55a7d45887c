// The browser's downloads, decided by the listener when it decides them:
// where each goes (OnBeforeDownload's callback), then how it does
// (OnDownloadUpdated), cancelled, paused and resumed through CEF's item
// callback. While a listener is set CEF always has this handler: without
// one, or when CEF's own handling is asked for (OnBeforeDownload returning
// false), CEF 134 lets Chrome save the file to the user's Downloads folder
// (DetermineDownloadTarget, libcef/browser/download_manager_delegate_impl.cc).
// A download nobody decides is refused before it starts (CanDownload), so
// nothing is written. CEF calls on its UI thread; the embedder answers from
// any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEDOWNLOADS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEDOWNLOADS_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "DownloadCancelDialogs.h"
#include "DownloadCommands.h"
#include "PageEventHandlers.h"
#include "include/cef_download_handler.h"

namespace ondrel {

class PageDownloads : public CefDownloadHandler {
 public:
  // |fileDialogs| answers the dialogs that are not a cancel's.
  PageDownloads(CefRefPtr<PageEventHandlers> events, CefRefPtr<CefDialogHandler> fileDialogs)
      : events(std::move(events)), cancels(new DownloadCancelDialogs(std::move(fileDialogs))) {}

  // Whether CEF needs this handler: a listener is set, or a download it
  // took is still running.
  bool wanted() const;
  // The dialog handler CEF needs while a cancel waits for its dialog; null
  // otherwise.
  CefRefPtr<CefDialogHandler> cancelDialogs() const;
  // Where download |downloadId| goes: |path| (for kAsk the dialog's
  // default, possibly empty), or nowhere. False when none waits for it.
  bool answer(uint32_t downloadId, DownloadAnswer answer, const CefString& path);
  // False when the download is not running (never told, or ended).
  bool control(uint32_t downloadId, DownloadControl control);
  // The browser is closing: what still waits for an answer is cancelled.
  void cancelWaiting();
  // The listener may no longer decide downloads: each still waiting for
  // its answer is cancelled as answer() cancels, and told as it ends. Any
  // thread.
  void cancelUnwanted();

  // CefDownloadHandler methods:
  bool CanDownload(CefRefPtr<CefBrowser> browser,
                   const CefString& url,
                   const CefString& request_method) override;
  bool OnBeforeDownload(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefDownloadItem> download_item,
                        const CefString& suggested_name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override;
  void OnDownloadUpdated(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefDownloadItem> download_item,
                         CefRefPtr<CefDownloadItemCallback> callback) override;

 private:
  struct Known {
    CefRefPtr<CefBeforeDownloadCallback> before;  // Until answered.
    CefRefPtr<CefDownloadItemCallback> control;   // The latest CEF gave.
    bool paused = false;
  };

  // Cancels at once a download whose first callback is |before|.
  void cancelNow(uint32_t downloadId,
                 CefRefPtr<CefBeforeDownloadCallback> before,
                 CefRefPtr<CefDownloadItemCallback> control);

  const CefRefPtr<PageEventHandlers> events;
  const CefRefPtr<DownloadCancelDialogs> cancels;
  mutable std::mutex lock;
  std::map<uint32_t, Known> known;  // Guarded by |lock|.

  IMPLEMENT_REFCOUNTING(PageDownloads);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEDOWNLOADS_H_

// The browser's downloads, decided by the listener when it decides them:
// where each goes (OnBeforeDownload's callback), then how it does
// (OnDownloadUpdated), cancelled, paused and resumed through CEF's item
// callback. Without a listener that decides, a download is cancelled, as
// windowless CEF does. CEF calls on its UI thread; the embedder answers
// from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEDOWNLOADS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEDOWNLOADS_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "DownloadCommands.h"
#include "PageEventHandlers.h"
#include "include/cef_download_handler.h"

namespace ondrel {

class PageDownloads : public CefDownloadHandler {
 public:
  explicit PageDownloads(CefRefPtr<PageEventHandlers> events) : events(std::move(events)) {}

  // Whether CEF needs this handler: the listener decides downloads, or
  // one it took is still running.
  bool wanted() const;
  // Where download |downloadId| goes: |path| (for kAsk the dialog's
  // default, possibly empty), or nowhere. False when none waits for it.
  bool answer(uint32_t downloadId, DownloadAnswer answer, const CefString& path);
  // False when the download is not running (never told, or ended).
  bool control(uint32_t downloadId, DownloadControl control);
  // The browser is closing: what still waits for an answer is cancelled.
  void cancelWaiting();

  // CefDownloadHandler methods:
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
    bool cancelWanted = false;  // Answered "cancel" before CEF gave a control.
  };

  const CefRefPtr<PageEventHandlers> events;
  mutable std::mutex lock;
  std::map<uint32_t, Known> known;  // Guarded by |lock|.

  IMPLEMENT_REFCOUNTING(PageDownloads);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEDOWNLOADS_H_

#include "PageDownloads.h"

#include <vector>

#include "include/wrapper/cef_helpers.h"

namespace ondrel {

bool PageDownloads::wanted() const {
  if (events->eventListener())
    return true;
  std::lock_guard<std::mutex> guard(lock);
  return !known.empty();
}

CefRefPtr<CefDialogHandler> PageDownloads::cancelDialogs() const {
  return cancels->waiting() ? cancels : nullptr;
}

bool PageDownloads::CanDownload(CefRefPtr<CefBrowser>, const CefString&, const CefString&) {
  CEF_REQUIRE_UI_THREAD();
  // CEF asks this of every download a page starts: one nobody decides never
  // begins, and no byte of it is written.
  auto listener = events->eventListener();
  return listener && listener->decidesDownloads();
}

bool PageDownloads::OnBeforeDownload(CefRefPtr<CefBrowser>,
                                     CefRefPtr<CefDownloadItem> item,
                                     const CefString& suggestedName,
                                     CefRefPtr<CefBeforeDownloadCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  const uint32_t id = item->GetId();
  {
    std::lock_guard<std::mutex> guard(lock);
    known[id].before = callback;
  }
  auto listener = events->eventListener();
  if (!listener || !listener->decidesDownloads()) {
    // Taken away since CanDownload: false here would let Chrome save it.
    answer(id, DownloadAnswer::kCancel, CefString());
    return true;
  }
  listener->onDownloadStart(id, item->GetURL().ToString(), suggestedName.ToString(),
                            item->GetMimeType().ToString(), item->GetTotalBytes());
  return true;
}

void PageDownloads::OnDownloadUpdated(CefRefPtr<CefBrowser>,
                                      CefRefPtr<CefDownloadItem> item,
                                      CefRefPtr<CefDownloadItemCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  const uint32_t id = item->GetId();
  DownloadProgress progress;
  progress.downloadId = id;
  progress.receivedBytes = item->GetReceivedBytes();
  progress.totalBytes = item->GetTotalBytes();
  progress.bytesPerSecond = item->GetCurrentSpeed();
  progress.percentComplete = item->GetPercentComplete();
  progress.interruptReason = item->GetInterruptReason();
  progress.fullPath = item->GetFullPath().ToString();
  const bool ended = item->IsComplete() || item->IsCanceled();
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = known.find(id);
    if (found == known.end())
      return;  // Not one the listener took.
    Known& download = found->second;
    download.control = callback;
    progress.state = item->IsComplete()      ? DownloadState::kComplete
                     : item->IsCanceled()    ? DownloadState::kCancelled
                     : item->IsInterrupted() ? DownloadState::kInterrupted
                     : download.paused       ? DownloadState::kPaused
                                             : DownloadState::kInProgress;
    if (ended)
      known.erase(found);
  }
  if (ended)
    cancels->forget(id);
  if (auto listener = events->eventListener())
    listener->onDownloadUpdated(progress);
}

void PageDownloads::cancelNow(uint32_t downloadId,
                              CefRefPtr<CefBeforeDownloadCallback> before,
                              CefRefPtr<CefDownloadItemCallback> control) {
  // Dropping |before| would leave the download waiting for a file until a
  // later update: CEF's callback has no destructor that ends it.
  if (control)
    control->Cancel();
  else
    cancels->cancel(downloadId, before);
}

bool PageDownloads::answer(uint32_t downloadId, DownloadAnswer answer, const CefString& path) {
  CefRefPtr<CefBeforeDownloadCallback> before;
  CefRefPtr<CefDownloadItemCallback> control;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = known.find(downloadId);
    if (found == known.end() || !found->second.before)
      return false;
    before = std::move(found->second.before);
    found->second.before = nullptr;
    control = found->second.control;
  }
  // CEF is called with no lock held.
  if (answer == DownloadAnswer::kCancel)
    cancelNow(downloadId, before, control);
  else
    before->Continue(path, answer == DownloadAnswer::kAsk);
  return true;
}

bool PageDownloads::control(uint32_t downloadId, DownloadControl control) {
  CefRefPtr<CefDownloadItemCallback> callback;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = known.find(downloadId);
    if (found == known.end() || !found->second.control)
      return false;
    callback = found->second.control;
    if (control == DownloadControl::kPause)
      found->second.paused = true;
    else if (control == DownloadControl::kResume)
      found->second.paused = false;
  }
  switch (control) {
    case DownloadControl::kCancel:
      callback->Cancel();
      break;
    case DownloadControl::kPause:
      callback->Pause();
      break;
    case DownloadControl::kResume:
      callback->Resume();
      break;
  }
  return true;
}

void PageDownloads::cancelUnwanted() {
  if (auto listener = events->eventListener(); listener && listener->decidesDownloads())
    return;
  std::vector<uint32_t> unanswered;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [id, download] : known) {
      if (download.before)
        unanswered.push_back(id);
    }
  }
  for (uint32_t id : unanswered)
    answer(id, DownloadAnswer::kCancel, CefString());
}

void PageDownloads::cancelWaiting() {
  std::map<uint32_t, Known> all;
  {
    std::lock_guard<std::mutex> guard(lock);
    all.swap(known);
  }
  // CEF cancels none of them itself: each would go on downloading, untold,
  // until it shuts down (OnBrowserDestroyed, download_manager_delegate_impl.cc).
  // With no browser left to ask, the cancel's path is taken for the file
  // (ChooseDownloadPath): nothing can be written there, which ends it.
  for (auto& [id, download] : all) {
    if (download.before)
      cancelNow(id, download.before, download.control);
  }
}

}  // namespace ondrel

#include "PageDownloads.h"

#include "include/wrapper/cef_helpers.h"

namespace ondrel {

bool PageDownloads::wanted() const {
  auto listener = events->eventListener();
  if (listener && listener->decidesDownloads())
    return true;
  std::lock_guard<std::mutex> guard(lock);
  return !known.empty();
}

bool PageDownloads::OnBeforeDownload(CefRefPtr<CefBrowser>,
                                     CefRefPtr<CefDownloadItem> item,
                                     const CefString& suggestedName,
                                     CefRefPtr<CefBeforeDownloadCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  auto listener = events->eventListener();
  if (!listener || !listener->decidesDownloads())
    return false;  // Cancelled, as windowless CEF does without a handler.
  const uint32_t id = item->GetId();
  {
    std::lock_guard<std::mutex> guard(lock);
    known[id].before = callback;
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
  bool cancel = false;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = known.find(id);
    if (found == known.end())
      return;  // Not one the listener took.
    Known& download = found->second;
    download.control = callback;
    cancel = download.cancelWanted && item->IsInProgress();
    progress.state = item->IsComplete()      ? DownloadState::kComplete
                     : item->IsCanceled()    ? DownloadState::kCancelled
                     : item->IsInterrupted() ? DownloadState::kInterrupted
                     : download.paused       ? DownloadState::kPaused
                                             : DownloadState::kInProgress;
    if (ended)
      known.erase(found);
  }
  if (cancel) {
    callback->Cancel();  // Its end comes as the next update.
    return;
  }
  if (auto listener = events->eventListener())
    listener->onDownloadUpdated(progress);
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
    if (answer == DownloadAnswer::kCancel) {
      control = found->second.control;
      found->second.cancelWanted = !control;
    }
  }
  // CEF is called with no lock held.
  if (answer == DownloadAnswer::kCancel) {
    // The first callback has no cancel: the item's cancels, now or at its
    // first update.
    if (control)
      control->Cancel();
    return true;
  }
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

void PageDownloads::cancelWaiting() {
  std::map<uint32_t, Known> all;
  {
    std::lock_guard<std::mutex> guard(lock);
    all.swap(known);
  }
  for (auto& [id, download] : all) {
    if (download.before && download.control)
      download.control->Cancel();
  }
}

}  // namespace ondrel

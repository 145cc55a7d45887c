// What a download handler is shown of a download: a snapshot, valid during
// the handler's call only, as CEF's CefDownloadItemImpl is.
#ifndef CEF_STANDIN_SRC_DOWNLOAD_ITEM_H_
#define CEF_STANDIN_SRC_DOWNLOAD_ITEM_H_

#include <cstdint>
#include <string>

#include "include/cef_download_item.h"

namespace standin {

// The defaults describe a download that has just begun. The state flags are separate fields that
// nothing here keeps in step, so whoever fills them in has to clear |in_progress| when setting
// |complete|, for example.
struct DownloadFacts {
  uint32_t id = 0;
  std::string url;
  std::string suggested_file_name;  // The page's download attribute: the stand-in knows none.
  std::string content_disposition;
  std::string mime_type;
  std::string full_path;
  bool in_progress = true;
  bool complete = false;
  bool canceled = false;
  bool interrupted = false;
  cef_download_interrupt_reason_t interrupt_reason = CEF_DOWNLOAD_INTERRUPT_REASON_NONE;
  int64_t speed = 0;
  // Zero or less counts as unknown, which keeps GetPercentComplete() from dividing by it.
  int64_t total_bytes = 0;
  int64_t received_bytes = 0;
};

// Keeps its own copy of the facts, so later progress does not show in an item already made. It is
// reference counted and may outlive the handler's call; after Detach() its getters give false, 0,
// no interrupt reason or empty text, and -1 as the percentage.
class DownloadItem : public CefDownloadItem {
 public:
  explicit DownloadItem(DownloadFacts facts) : facts_(std::move(facts)) {}

  // The handler's call has returned.
  void Detach() { valid_ = false; }

  // CefDownloadItem methods:
  bool IsValid() override { return valid_; }
  bool IsInProgress() override { return valid_ && facts_.in_progress; }
  bool IsComplete() override { return valid_ && facts_.complete; }
  bool IsCanceled() override { return valid_ && facts_.canceled; }
  bool IsInterrupted() override { return valid_ && facts_.interrupted; }
  cef_download_interrupt_reason_t GetInterruptReason() override {
    return valid_ ? facts_.interrupt_reason : CEF_DOWNLOAD_INTERRUPT_REASON_NONE;
  }
  int64_t GetCurrentSpeed() override { return valid_ ? facts_.speed : 0; }
  int GetPercentComplete() override;
  int64_t GetTotalBytes() override { return valid_ ? facts_.total_bytes : 0; }
  int64_t GetReceivedBytes() override { return valid_ ? facts_.received_bytes : 0; }
  CefString GetFullPath() override { return Text(facts_.full_path); }
  uint32_t GetId() override { return valid_ ? facts_.id : 0; }
  CefString GetURL() override { return Text(facts_.url); }
  // The facts hold a single URL, so this gives the same text as GetURL().
  CefString GetOriginalUrl() override { return Text(facts_.url); }
  CefString GetSuggestedFileName() override { return Text(facts_.suggested_file_name); }
  CefString GetContentDisposition() override { return Text(facts_.content_disposition); }
  CefString GetMimeType() override { return Text(facts_.mime_type); }

 private:
  CefString Text(const std::string& text) const { return valid_ ? text : std::string(); }

  const DownloadFacts facts_;
  // Goes from true to false once and never back. It is a plain bool, so Detach() and the getters
  // have to run on the same thread.
  bool valid_ = true;  // UI thread, where handlers are called.

  IMPLEMENT_REFCOUNTING(DownloadItem);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_DOWNLOAD_ITEM_H_

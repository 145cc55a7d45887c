// A download as CEF shows it to the download handler: valid only during the
// handler's call.
#ifndef CEF_INCLUDE_CEF_DOWNLOAD_ITEM_H_
#define CEF_INCLUDE_CEF_DOWNLOAD_ITEM_H_

#include <cstdint>

#include "include/cef_base.h"

// The stand-in's items have no start and end times; CEF's do.
class CefDownloadItem : public virtual CefBaseRefCounted {
 public:
  // False once the handler's call has returned: nothing else may be asked.
  virtual bool IsValid() = 0;
  virtual bool IsInProgress() = 0;
  virtual bool IsComplete() = 0;
  virtual bool IsCanceled() = 0;
  virtual bool IsInterrupted() = 0;
  virtual cef_download_interrupt_reason_t GetInterruptReason() = 0;
  // Bytes a second, roughly.
  virtual int64_t GetCurrentSpeed() = 0;
  // -1 while the size is not known.
  virtual int GetPercentComplete() = 0;
  // 0 while the size is not known.
  virtual int64_t GetTotalBytes() = 0;
  virtual int64_t GetReceivedBytes() = 0;
  // Where the file goes: empty until the handler chose.
  virtual CefString GetFullPath() = 0;
  // Unique within the process, from 1.
  virtual uint32_t GetId() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetOriginalUrl() = 0;
  // The page's download attribute, when it had one.
  virtual CefString GetSuggestedFileName() = 0;
  virtual CefString GetContentDisposition() = 0;
  virtual CefString GetMimeType() = 0;
};

#endif  // CEF_INCLUDE_CEF_DOWNLOAD_ITEM_H_

// The file a download is saved to, written as its bytes come: CEF has
// Chromium write a download straight into the target its handler chose
// (intermediate_path = target_path, download_manager_delegate_impl.cc
// RunDownloadTargetCallback), so a file that cannot take them stops the
// download at once, with the reason the system gave. The stand-in's bytes
// arrive in a file of its own (Chromium's, or the rest a resume fetched),
// which is copied on in order as it grows. Made and called on the UI
// thread; the writing is the IO thread's.
#ifndef CEF_STANDIN_SRC_DOWNLOAD_FILE_H_
#define CEF_STANDIN_SRC_DOWNLOAD_FILE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "include/internal/cef_types.h"

namespace standin {

// CEF's reason for a failed file operation (cef_types.h's descriptions;
// Chromium's ConvertFileErrorToInterruptReason).
cef_download_interrupt_reason_t FileErrorReason(int error);

class DownloadFile {
 public:
  // The file cannot be written: what was written is gone by then.
  using Failed = std::function<void(cef_download_interrupt_reason_t reason)>;
  // The file is whole under its final name, |length| bytes.
  using Done = std::function<void(int64_t length)>;
  // The file holds |length| bytes now.
  using Written = std::function<void(int64_t length)>;

  // Makes |writing| (or writes over it), which becomes |final_path| once
  // whole; |failed| runs on the UI thread, once, if the writing fails, and
  // |written| there each time the file grew or started over.
  DownloadFile(std::string writing, std::string final_path, Failed failed, Written written);
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;
  ~DownloadFile();

  // Appends what |source| holds beyond what was written; a |source| that is
  // not there (yet, or any more) adds nothing.
  void CatchUp(const std::string& source);
  // The source begins again from its first byte: so does the file.
  void StartOver();
  // |source| is whole: the rest goes in (or |source| is moved, when nothing
  // was written yet and it can be), then the file takes its final name and
  // |source| goes. |done| runs on the UI thread; a failure is |failed|'s,
  // and |source| stays then.
  void Finish(const std::string& source, Done done);
  // No more: what was written goes (a file that is no regular one, such as
  // a device, is never removed). |then| runs on the UI thread afterwards.
  void Discard(std::function<void()> then);

 private:
  class Writer;

  void Post(std::function<void(Writer&)> work);

  std::shared_ptr<Writer> writer_;  // Used on the IO thread only.
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_DOWNLOAD_FILE_H_

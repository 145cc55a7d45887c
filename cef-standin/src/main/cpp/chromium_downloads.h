// The downloads of Chromium's pages, told to their browsers' download
// handlers as CEF tells them (libcef/browser/download_manager_delegate_impl.cc):
// CanDownload, OnBeforeDownload and its callback, then OnDownloadUpdated
// with an item callback that cancels, pauses and resumes. Chromium downloads
// into a folder of the stand-in's; once a download's file is chosen, its
// bytes are written there as they come (DownloadFile), as CEF's are, so a
// file that cannot take them interrupts it at once. Without a handler, or
// when OnBeforeDownload leaves it to CEF, Chrome chooses: the user's
// Downloads folder. A first callback let go unanswered leaves the download
// waiting for its file until CEF shuts down. UI thread only.
#ifndef CEF_STANDIN_SRC_CHROMIUM_DOWNLOADS_H_
#define CEF_STANDIN_SRC_CHROMIUM_DOWNLOADS_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "chromium_engine.h"
#include "download_file.h"
#include "download_item.h"
#include "download_responses.h"
#include "download_start.h"
#include "include/cef_browser.h"
#include "range_transfer.h"

namespace standin {

class BrowserImpl;

class ChromiumDownloads;

class Download : public std::enable_shared_from_this<Download> {
 public:
  Download(ChromiumDownloads& owner,
           uint32_t id,
           CefRefPtr<BrowserImpl> browser,
           DownloadStart start);

  // Chromium's progress: "inProgress", "completed" or "canceled".
  void OnChromium(const std::string& state,
                  int64_t received,
                  int64_t total,
                  const std::string& file);
  // The response's type, once the page told it (DownloadStart::type_pending).
  void Typed(const std::string& mime_type);
  // The callbacks' answers.
  void Continue(std::string path, bool show_dialog);
  void Cancel();
  void Pause();
  void Resume();
  // No handler can be told any more: what cannot go on alone is cancelled.
  void BrowserGone();
  bool Ended() const { return end_ != End::kNone && end_ != End::kInterrupted; }
  const CefRefPtr<BrowserImpl>& browser() const { return browser_; }
  // Where it goes; empty until chosen.
  const std::string& target() const { return target_; }

 private:
  enum class Asked { kAsking, kChoosing, kChosen };
  enum class Data { kChromium, kPaused, kResuming, kHere, kMoving };
  enum class End { kNone, kComplete, kCancelled, kInterrupted };

  // Asks the handler: may it download, and to where.
  void Begin();
  // Nobody took it: Chrome's own choice of a file.
  void ChromeChooses();
  DownloadFacts Facts();
  void Tell();
  void Tell(const DownloadFacts& facts);
  void Choose(const std::string& suggested);
  void Chosen(const std::string& path);
  void MoveIfReady();
  void Interrupt(cef_download_interrupt_reason_t reason);
  void StopChromium();
  void StartTransfer();
  void RemoveFiles();
  // Where the chosen file is written; its bytes come from Source().
  void OpenFile();
  void FileFailed(cef_download_interrupt_reason_t reason);
  void FileWritten(int64_t length);
  // What was written goes; |then| once it has.
  void DiscardFile(std::function<void()> then);
  std::string Partial() const;
  std::string Source() const;
  // The bytes the stand-in keeps of it, which a resume goes on from.
  int64_t Kept() const;

  ChromiumDownloads& owner_;
  const uint32_t id_;
  CefRefPtr<BrowserImpl> browser_;  // Null once it closed.
  const DownloadStart start_;
  std::string mime_type_;
  bool typed_;  // Its type is known: the handler may be asked.
  struct Progress {
    std::string state;
    int64_t received;
    int64_t total;
    std::string file;
  };
  std::optional<Progress> untyped_progress_;  // Chromium's latest, while not typed.
  bool begun_ = false;                        // The handler was asked.
  bool chrome_chose_ = false;                 // The file is Chrome's choice.
  Asked asked_ = Asked::kAsking;
  Data data_ = Data::kChromium;
  End end_ = End::kNone;
  cef_download_interrupt_reason_t reason_ = CEF_DOWNLOAD_INTERRUPT_REASON_NONE;
  bool chromium_running_ = true;
  bool stopping_chromium_ = false;  // Its cancel is the stand-in's own.
  bool chromium_ended_ = false;     // Chromium told its download's end.
  // Resumed before Chromium's download ended: it may still write the file.
  bool resume_waiting_ = false;
  std::string data_file_;  // Where the bytes are once whole.
  std::string target_;
  int64_t received_ = 0;
  int64_t total_ = 0;
  int64_t speed_ = 0;
  int64_t speed_bytes_ = 0;
  std::chrono::steady_clock::time_point speed_since_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point told_at_{};
  std::shared_ptr<RangeTransfer> transfer_;
  std::unique_ptr<DownloadFile> file_;  // While the chosen file is written.
  int64_t written_ = 0;                 // What |file_| holds.
  int files_opened_ = 0;                // A failure told is the latest file's.
};

class ChromiumDownloads {
 public:
  explicit ChromiumDownloads(ChromiumEngine& engine) : engine_(engine) {}
  ChromiumDownloads(const ChromiumDownloads&) = delete;
  ChromiumDownloads& operator=(const ChromiumDownloads&) = delete;

  // Once Chromium runs: its downloads go into a folder of its profile.
  void Start(const std::string& profile_dir);
  // A page of |browser| began a download.
  void Began(CefRefPtr<BrowserImpl> browser, DownloadStart start);
  // The page found the type of download |guid|.
  void Typed(const std::string& guid, const std::string& mime_type);
  void BrowserClosed(BrowserImpl* browser);
  // Cancels what still runs and removes the folder.
  void Shutdown();

  ChromiumEngine& engine() { return engine_; }
  const std::string& folder() const { return folder_; }
  void Forget(const std::string& guid);
  // The files of the downloads still running, which a new one's name avoids.
  std::set<std::string> Targets() const;

 private:
  void OnBrowserEvent(const std::string& method, const Json& params);

  ChromiumEngine& engine_;
  std::string folder_;
  uint32_t next_id_ = 1;
  std::map<std::string, std::shared_ptr<Download>> downloads_;
  std::shared_ptr<DownloadResponses> responses_;  // While Chromium runs.
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CHROMIUM_DOWNLOADS_H_

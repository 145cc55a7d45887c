#include "chromium_downloads.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "browser_impl.h"
#include "file_dialog_callback.h"
#include "include/cef_dialog_handler.h"
#include "include/cef_download_handler.h"
#include "log.h"
#include "runtime.h"

namespace standin {
namespace {

namespace fs = std::filesystem;

// How often a transfer of the stand-in's own tells its progress, as
// Chromium's downloads do.
constexpr auto kProgressInterval = std::chrono::milliseconds(500);

class BeforeDownloadCallback : public CefBeforeDownloadCallback {
 public:
  explicit BeforeDownloadCallback(std::weak_ptr<Download> download)
      : download_(std::move(download)) {}

  bool Answered() const { return answered_; }

  // CefBeforeDownloadCallback methods:
  void Continue(const CefString& download_path, bool show_dialog) override {
    if (answered_.exchange(true))
      return;
    // Later, on any thread: CEF makes the file's name on a thread of its
    // own, then goes on on the UI thread (GenerateFilename).
    Runtime::Get().PostUi([download = download_, path = download_path.ToString(), show_dialog] {
      if (auto alive = download.lock())
        alive->Continue(path, show_dialog);
    });
  }

 private:
  const std::weak_ptr<Download> download_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(BeforeDownloadCallback);
};

// Any of a download's item callbacks acts on it, later, on the UI thread.
class DownloadItemCallback : public CefDownloadItemCallback {
 public:
  explicit DownloadItemCallback(std::weak_ptr<Download> download)
      : download_(std::move(download)) {}

  // CefDownloadItemCallback methods:
  void Cancel() override { Later(&Download::Cancel); }
  void Pause() override { Later(&Download::Pause); }
  void Resume() override { Later(&Download::Resume); }

 private:
  void Later(void (Download::*act)()) {
    Runtime::Get().PostUi([download = download_, act] {
      if (auto alive = download.lock())
        (alive.get()->*act)();
    });
  }

  const std::weak_ptr<Download> download_;

  IMPLEMENT_REFCOUNTING(DownloadItemCallback);
};

std::string TemporaryFolder() {
  const char* temp = std::getenv("TMPDIR");
  return temp && *temp ? temp : "/tmp";
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home)
    return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
    return user->pw_dir;
  return TemporaryFolder();
}

// The folder Chrome saves downloads in on Linux when nobody chose one
// (DownloadPrefs' default, base::nix::GetXDGUserDirectory("DOWNLOAD",
// "Downloads")): XDG_DOWNLOAD_DIR of the user's user-dirs.dirs, else
// ~/Downloads.
std::string DefaultDownloadFolder() {
  const std::string home = HomeFolder();
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string dirs =
      (config && *config ? std::string(config) : home + "/.config") + "/user-dirs.dirs";
  std::ifstream in(dirs);
  std::string line;
  std::string chosen;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOWNLOAD_DIR=\"";
    const size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0)
      continue;
    std::string value = line.substr(at + key.size());
    value = value.substr(0, value.find('"'));
    if (value.rfind("$HOME", 0) == 0)
      chosen = home + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      chosen = value;
  }
  while (chosen.size() > 1 && chosen.back() == '/')
    chosen.pop_back();
  return chosen.empty() || chosen == home ? home + "/Downloads" : chosen;
}

// |name| in |folder|, or as Chrome makes it unique: "name (1).ext" and on.
std::string UniquePath(const std::string& folder,
                       const std::string& name,
                       const std::set<std::string>& taken) {
  const fs::path file(name);
  const std::string stem = file.stem().string();
  const std::string extension = file.extension().string();
  for (int n = 0; n < 100; ++n) {
    const std::string path =
        folder + "/" + (n == 0 ? name : stem + " (" + std::to_string(n) + ")" + extension);
    std::error_code error;
    if (!taken.count(path) && !fs::exists(path + ".crdownload", error) && !fs::exists(path, error))
      return path;
  }
  return folder + "/" + name;
}

int64_t FileLength(const std::string& path) {
  std::error_code error;
  const auto length = fs::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(length);
}

}  // namespace

Download::Download(ChromiumDownloads& owner,
                   uint32_t id,
                   CefRefPtr<BrowserImpl> browser,
                   DownloadStart start)
    : owner_(owner),
      id_(id),
      browser_(std::move(browser)),
      start_(std::move(start)),
      mime_type_(start_.mime_type),
      typed_(!start_.type_pending) {}

std::string Download::Partial() const {
  return owner_.folder() + "/" + start_.guid + ".partial";
}

std::string Download::Source() const {
  switch (data_) {
    case Data::kChromium:
      return owner_.folder() + "/" + start_.guid + ".crdownload";
    case Data::kHere:
    case Data::kMoving:
      return data_file_;
    case Data::kPaused:
    case Data::kResuming:
      break;
  }
  return Partial();
}

int64_t Download::Kept() const {
  return FileLength(data_ == Data::kHere ? data_file_ : Partial());
}

DownloadFacts Download::Facts() {
  DownloadFacts facts;
  facts.id = id_;
  facts.url = start_.url;
  facts.content_disposition = start_.content_disposition;
  facts.mime_type = mime_type_;
  facts.full_path = asked_ != Asked::kChosen ? std::string()
                    // Chrome writes its own choice under a name of its own until whole.
                    : chrome_chose_ && end_ != End::kComplete ? target_ + ".crdownload"
                                                              : target_;
  facts.in_progress = end_ == End::kNone;
  facts.complete = end_ == End::kComplete;
  facts.canceled = end_ == End::kCancelled;
  facts.interrupted = end_ == End::kInterrupted;
  facts.interrupt_reason = reason_;
  const bool moving = data_ == Data::kChromium || data_ == Data::kResuming;
  facts.speed = end_ == End::kNone && moving ? speed_ : 0;
  facts.total_bytes = total_;
  // CEF counts what its file took (Chromium writes a download into its
  // target): the stand-in's copy has that much, whatever came before it.
  facts.received_bytes =
      file_ && end_ != End::kInterrupted ? std::min(received_, written_) : received_;
  return facts;
}

void Download::Tell() {
  Tell(Facts());
}

void Download::Tell(const DownloadFacts& facts) {
  if (!browser_)
    return;
  CefRefPtr<CefClient> client = browser_->GetClient();
  CefRefPtr<CefDownloadHandler> handler = client ? client->GetDownloadHandler() : nullptr;
  if (!handler)
    return;
  told_at_ = std::chrono::steady_clock::now();
  CefRefPtr<DownloadItem> item = new DownloadItem(facts);
  handler->OnDownloadUpdated(browser_.get(), item.get(),
                             new DownloadItemCallback(weak_from_this()));
  item->Detach();
}

void Download::Begin() {
  if (!browser_) {
    // Its browser closed before Chromium's first word of it: CEF, finding no
    // browser for a download as it is created, rejects it untold
    // (download_manager_delegate_impl.cc OnDownloadCreated).
    SLOG_INFO << "Rejected download of " << start_.url;
    Cancel();
    return;
  }
  CefRefPtr<CefClient> client = browser_->GetClient();
  CefRefPtr<CefDownloadHandler> handler = client ? client->GetDownloadHandler() : nullptr;
  // CEF asks whether a page may download at all (CefBrowserContentsDelegate::
  // CanDownload, for every download a page starts, not for StartDownload):
  // refused, the download never begins, untold.
  if (handler && !handler->CanDownload(browser_.get(), start_.url, start_.method)) {
    browser_ = nullptr;
    Cancel();
    return;
  }
  bool handled = false;
  if (handler) {
    CefRefPtr<DownloadItem> item = new DownloadItem(Facts());
    CefRefPtr<BeforeDownloadCallback> callback = new BeforeDownloadCallback(weak_from_this());
    handled = handler->OnBeforeDownload(
        browser_.get(), item.get(),
        start_.suggested_name.empty() ? "download" : start_.suggested_name, callback.get());
    item->Detach();
    if (!handled && callback->Answered()) {
      SLOG_ERROR << "Should return true from OnBeforeDownload when executing the callback";
      handled = true;
    }
  }
  if (!handled && end_ == End::kNone)
    ChromeChooses();
}

void Download::ChromeChooses() {
  // CEF 134 leaves a download nobody took to Chrome (DetermineDownloadTarget
  // returns alloy_bootstrap_, false): a windowless browser shows no shelf,
  // and the file lands in the user's Downloads folder, untold unless a
  // handler hears its updates.
  const std::string folder = DefaultDownloadFolder();
  std::error_code error;
  fs::create_directories(folder, error);
  chrome_chose_ = true;
  target_ = UniquePath(folder, start_.suggested_name.empty() ? "download" : start_.suggested_name,
                       owner_.Targets());
  asked_ = Asked::kChosen;
  if (error || !fs::is_directory(folder, error)) {
    Interrupt(CEF_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED);
    return;
  }
  OpenFile();
  Tell();
}

void Download::Typed(const std::string& mime_type) {
  if (typed_)
    return;
  typed_ = true;
  mime_type_ = mime_type;
  if (auto progress = std::exchange(untyped_progress_, std::nullopt))
    OnChromium(progress->state, progress->received, progress->total, progress->file);
}

void Download::OnChromium(const std::string& state,
                          int64_t received,
                          int64_t total,
                          const std::string& file) {
  if (!typed_) {
    // CEF knows a download's type as it begins: the handler waits for it.
    untyped_progress_ = Progress{state, received, total, file};
    return;
  }
  if (state != "inProgress") {
    chromium_running_ = false;
    chromium_ended_ = true;
  }
  // While its file is not chosen, CEF tells a download only as its bytes
  // come (DownloadFile's updates, every 500 ms while they do): not its
  // beginning, nor that all of it is in (DestinationCompleted while the
  // target is pending).
  const auto now = std::chrono::steady_clock::now();
  bool tell =
      asked_ == Asked::kChosen || (received > received_ && now - told_at_ >= kProgressInterval);
  if (!begun_) {
    // Chromium tells the size with its first progress, which CEF knows as
    // the download begins.
    begun_ = true;
    told_at_ = now;
    if (total > 0)
      total_ = total;
    Begin();
    if (end_ != End::kNone)
      return;
    tell = asked_ == Asked::kChosen;
  }
  if (end_ != End::kNone || data_ != Data::kChromium) {
    if (state == "canceled" && std::exchange(resume_waiting_, false) && data_ == Data::kPaused &&
        !transfer_ && end_ == End::kNone) {
      StartTransfer();
      return;
    }
    if (state == "completed" && data_ == Data::kPaused && !transfer_ && end_ == End::kNone) {
      resume_waiting_ = false;
      // Whole before the pause took: there is nothing left to pause.
      std::error_code ignored;
      fs::remove(Partial(), ignored);
      data_file_ = file.empty() ? owner_.folder() + "/" + start_.guid : file;
      data_ = Data::kHere;
      received_ = FileLength(data_file_);
      Tell();
      MoveIfReady();
    }
    return;
  }
  if (total > 0)
    total_ = total;
  received_ = received;
  if (now - speed_since_ >= std::chrono::milliseconds(250)) {
    const double seconds = std::chrono::duration<double>(now - speed_since_).count();
    speed_ = std::max<int64_t>(0, static_cast<int64_t>((received - speed_bytes_) / seconds));
    speed_bytes_ = received;
    speed_since_ = now;
  }
  if (state == "completed") {
    data_file_ = file.empty() ? owner_.folder() + "/" + start_.guid : file;
    data_ = Data::kHere;
    if (asked_ == Asked::kChosen)
      Tell();
    MoveIfReady();
  } else if (state == "canceled") {
    if (!std::exchange(stopping_chromium_, false))
      Interrupt(CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED);
  } else {
    if (file_)
      file_->CatchUp(Source());
    if (tell)
      Tell();
  }
}

void Download::Continue(std::string path, bool show_dialog) {
  if (asked_ != Asked::kAsking || Ended())
    return;
  std::string chosen = path;
  std::error_code error;
  if (!chosen.empty()) {
    // As CEF: the folder is made, or the temporary one stands in for it.
    const fs::path folder = fs::path(chosen).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error) &&
        !fs::create_directories(folder, error))
      chosen.clear();
  }
  if (chosen.empty())
    chosen = TemporaryFolder() + "/" +
             (start_.suggested_name.empty() ? "download" : start_.suggested_name);
  if (show_dialog)
    Choose(chosen);
  else
    Chosen(chosen);
}

void Download::Choose(const std::string& suggested) {
  if (!browser_) {
    // No browser to ask: CEF saves where it would have asked from
    // (ChooseDownloadPath).
    Chosen(suggested);
    return;
  }
  asked_ = Asked::kChoosing;
  CefRefPtr<CefClient> client = browser_ ? browser_->GetClient() : nullptr;
  CefRefPtr<CefDialogHandler> handler = client ? client->GetDialogHandler() : nullptr;
  // As CEF's "Save as" (ChooseDownloadPath): the name's extension is the filter.
  std::vector<CefString> filters;
  const std::string extension = fs::path(suggested).extension().string();
  if (!extension.empty())
    filters.push_back(extension);
  std::weak_ptr<Download> weak = weak_from_this();
  CefRefPtr<FileDialogCallback> callback =
      new FileDialogCallback([weak](std::vector<std::string> files) {
        if (auto alive = weak.lock())
          alive->Chosen(files.empty() ? std::string() : files.front());
      });
  if (!handler ||
      !handler->OnFileDialog(browser_.get(), FILE_DIALOG_SAVE, CefString(), suggested, filters,
                             filters, std::vector<CefString>(filters.size()), callback.get())) {
    // CEF's own "Save as" (RunFileChooserForBrowser): the download waits.
    if (browser_)
      browser_->RunNativeFileDialog(callback, false);
    else
      callback->Cancel();
  }
}

void Download::Chosen(const std::string& path) {
  if (Ended())
    return;
  if (path.empty()) {
    Cancel();  // No file, no download (ChooseDownloadPathCallback).
    return;
  }
  target_ = path;
  asked_ = Asked::kChosen;
  // Told with what its file holds: nothing yet.
  OpenFile();
  Tell();
}

void Download::OpenFile() {
  if (file_ || asked_ != Asked::kChosen)
    return;
  std::weak_ptr<Download> weak = weak_from_this();
  const int file_number = ++files_opened_;
  // Chrome writes a file of its own choice under a name of its own until whole.
  file_ = std::make_unique<DownloadFile>(
      chrome_chose_ ? target_ + ".crdownload" : target_, target_,
      [weak, file_number](cef_download_interrupt_reason_t reason) {
        if (auto alive = weak.lock(); alive && alive->files_opened_ == file_number)
          alive->FileFailed(reason);
      },
      [weak, file_number](int64_t length) {
        if (auto alive = weak.lock(); alive && alive->files_opened_ == file_number)
          alive->FileWritten(length);
      });
  written_ = 0;
  if (data_ == Data::kHere)
    MoveIfReady();
  else
    file_->CatchUp(Source());
}

void Download::FileWritten(int64_t length) {
  if (!file_ || end_ != End::kNone)
    return;
  written_ = length;
  // All of it is in, and its file catches up: that is told as it goes, as
  // CEF's file tells its bytes.
  if (!chromium_running_ && std::chrono::steady_clock::now() - told_at_ >= kProgressInterval)
    Tell();
}

void Download::FileFailed(cef_download_interrupt_reason_t reason) {
  if (!file_ || end_ != End::kNone)
    return;
  SLOG_WARNING << "download " << id_ << " cannot be written to " << target_ << ": reason "
               << reason;
  if (data_ == Data::kMoving)
    data_ = Data::kHere;
  Interrupt(reason);
}

void Download::DiscardFile(std::function<void()> then) {
  if (!file_) {
    then();
    return;
  }
  std::unique_ptr<DownloadFile> file = std::move(file_);
  file->Discard(std::move(then));
}

void Download::MoveIfReady() {
  if (!file_ || data_ != Data::kHere || end_ != End::kNone)
    return;
  data_ = Data::kMoving;
  std::weak_ptr<Download> weak = weak_from_this();
  file_->Finish(data_file_, [weak](int64_t length) {
    auto alive = weak.lock();
    if (!alive)
      return;
    Download& download = *alive;
    download.file_.reset();
    download.data_ = Data::kHere;
    download.data_file_ = download.target_;
    download.received_ = length;
    download.total_ = length;
    download.end_ = End::kComplete;
    download.Tell();
    download.owner_.Forget(download.start_.guid);
  });
}

void Download::Interrupt(cef_download_interrupt_reason_t reason) {
  end_ = End::kInterrupted;
  reason_ = reason;
  if (transfer_) {
    transfer_->Stop();
    transfer_.reset();
  }
  StopChromium();
  // What is left comes as a resume's: Chromium's download is over.
  if (data_ == Data::kResuming || data_ == Data::kChromium)
    data_ = Data::kPaused;
  // A file that could not take the bytes starts over on a resume: Chromium
  // keeps nothing of it (DownloadItemImpl::GetResumeMode, a restart for
  // these), so neither does the stand-in, all of it here aside.
  const bool restart = reason == CEF_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED ||
                       reason == CEF_DOWNLOAD_INTERRUPT_REASON_FILE_ACCESS_DENIED ||
                       reason == CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE ||
                       reason == CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NAME_TOO_LONG ||
                       reason == CEF_DOWNLOAD_INTERRUPT_REASON_FILE_TOO_LARGE;
  if (restart && data_ == Data::kPaused) {
    std::error_code ignored;
    fs::remove(Partial(), ignored);
  }
  // Where it was going, nothing partial stays: a resume writes it again from
  // what the stand-in kept (CEF's item counts the bytes of its file).
  received_ = restart ? 0 : Kept();
  speed_ = 0;
  std::weak_ptr<Download> weak = weak_from_this();
  DiscardFile([weak, facts = Facts()] {
    if (auto alive = weak.lock())
      alive->Tell(facts);
  });
}

void Download::StopChromium() {
  if (!chromium_running_)
    return;
  chromium_running_ = false;
  stopping_chromium_ = true;
  owner_.engine().Send("Browser.cancelDownload", {{"guid", start_.guid}}, "");
}

void Download::RemoveFiles() {
  std::error_code ignored;
  fs::remove(Partial(), ignored);
  if (!data_file_.empty() && data_file_.rfind(owner_.folder(), 0) == 0)
    fs::remove(data_file_, ignored);
}

void Download::Cancel() {
  if (end_ == End::kComplete || end_ == End::kCancelled)
    return;
  if (data_ == Data::kMoving)
    return;  // Whole and on its way: too late to cancel, as for CEF's.
  StopChromium();
  if (transfer_) {
    transfer_->Stop();
    transfer_.reset();
  }
  end_ = End::kCancelled;
  reason_ = CEF_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED;
  RemoveFiles();
  // Told once what it wrote has gone; kept until then.
  std::weak_ptr<Download> weak = weak_from_this();
  DiscardFile([weak, facts = Facts()] {
    auto alive = weak.lock();
    if (!alive)
      return;
    alive->Tell(facts);
    alive->owner_.Forget(alive->start_.guid);
  });
}

void Download::Pause() {
  if (end_ != End::kNone)
    return;
  resume_waiting_ = false;
  if (data_ == Data::kResuming) {
    transfer_->Hold();
    data_ = Data::kPaused;
    Tell();
    return;
  }
  if (data_ != Data::kChromium || !chromium_running_)
    return;
  if (start_.method != "GET") {
    SLOG_WARNING << "download " << id_ << " of a " << start_.method
                 << " request cannot be paused: it could not be resumed";
    return;
  }
  // Chromium can only cancel its download: the bytes it has are kept, and
  // Resume asks the server for the rest.
  const std::string writing = owner_.folder() + "/" + start_.guid + ".crdownload";
  if (::link(writing.c_str(), Partial().c_str()) != 0) {
    SLOG_WARNING << "download " << id_ << " cannot be paused: " << std::strerror(errno);
    return;
  }
  StopChromium();
  data_ = Data::kPaused;
  received_ = FileLength(Partial());
  Tell();
}

void Download::Resume() {
  if (end_ == End::kInterrupted) {
    end_ = End::kNone;
    reason_ = CEF_DOWNLOAD_INTERRUPT_REASON_NONE;
    // All of it here, only its file failed: it is written again, nothing fetched.
    const bool whole = data_ == Data::kHere;
    OpenFile();
    if (whole) {
      Tell();
      return;
    }
  } else if (end_ != End::kNone || data_ != Data::kPaused) {
    return;
  }
  if (transfer_) {
    transfer_->Go();
    data_ = Data::kResuming;
    Tell();
    return;
  }
  // The rest is asked for from where the file ends, once Chromium has let go of it.
  if (!chromium_ended_) {
    resume_waiting_ = true;
    return;
  }
  StartTransfer();
}

void Download::StartTransfer() {
  data_ = Data::kResuming;
  speed_bytes_ = FileLength(Partial());
  speed_since_ = std::chrono::steady_clock::now();
  std::weak_ptr<Download> weak = weak_from_this();
  transfer_ = RangeTransfer::Start(
      owner_.engine(), start_.url, Partial(),
      [weak](int64_t length) {
        auto alive = weak.lock();
        if (!alive)
          return;
        Download& download = *alive;
        if (download.file_) {
          if (length == 0)
            download.file_->StartOver();
          download.file_->CatchUp(download.Partial());
        }
        download.received_ = length;
        if (download.total_ < length)
          download.total_ = 0;  // The server's file grew: its length is unknown now.
        const auto now = std::chrono::steady_clock::now();
        if (length == 0) {
          // The server ignored the range: Chromium's download restarts, its
          // bytes counted from none and its rate from now (DownloadItemImpl,
          // a resumption the response does not continue), and that is told.
          download.speed_ = 0;
          download.speed_bytes_ = 0;
          download.speed_since_ = now;
          download.Tell();
          return;
        }
        if (now - download.told_at_ < kProgressInterval)
          return;
        const double seconds = std::chrono::duration<double>(now - download.speed_since_).count();
        download.speed_ =
            seconds > 0 ? std::max<int64_t>(
                              0, static_cast<int64_t>((length - download.speed_bytes_) / seconds))
                        : 0;
        download.speed_bytes_ = length;
        download.speed_since_ = now;
        download.Tell();
      },
      [weak](bool ok, cef_download_interrupt_reason_t reason) {
        auto alive = weak.lock();
        if (!alive)
          return;
        Download& download = *alive;
        download.transfer_.reset();
        if (!ok) {
          download.Interrupt(reason);
          return;
        }
        download.data_file_ = download.Partial();
        download.data_ = Data::kHere;
        download.received_ = FileLength(download.data_file_);
        if (download.total_ == 0)
          download.total_ = download.received_;
        download.Tell();
        download.MoveIfReady();
      });
  Tell();
}

void Download::BrowserGone() {
  // CEF cancels nothing (OnBrowserDestroyed): a download runs on, untold,
  // to its file; one still waiting for a file, or paused, waits on until
  // CEF shuts down.
  browser_ = nullptr;
}

void ChromiumDownloads::Start(const std::string& profile_dir) {
  folder_ = profile_dir + "/standin-downloads";
  std::error_code error;
  fs::remove_all(folder_, error);  // What a process before this one left.
  fs::create_directories(folder_, error);
  if (error)
    SLOG_WARNING << "no folder for downloads at " << folder_ << ": " << error.message();
  engine_.Send("Browser.setDownloadBehavior",
               {{"behavior", "allowAndName"}, {"downloadPath", folder_}, {"eventsEnabled", true}},
               "");
  engine_.ListenToBrowser(
      [this](const std::string& method, const Json& params) { OnBrowserEvent(method, params); });
  responses_ = std::make_shared<DownloadResponses>(engine_);
  responses_->Start();
}

void ChromiumDownloads::OnBrowserEvent(const std::string& method, const Json& params) {
  const std::string guid = params.value("guid", std::string());
  if (method == "Browser.downloadWillBegin") {
    // A page tells its downloads first; one of no browser's page is refused,
    // as CEF refuses a download with no browser.
    if (!downloads_.count(guid))
      engine_.Send("Browser.cancelDownload", {{"guid", guid}}, "");
  } else if (method == "Browser.downloadProgress") {
    auto found = downloads_.find(guid);
    if (found == downloads_.end())
      return;
    std::shared_ptr<Download> download = found->second;
    download->OnChromium(params.value("state", std::string()),
                         static_cast<int64_t>(params.value("receivedBytes", 0.0)),
                         static_cast<int64_t>(params.value("totalBytes", 0.0)),
                         params.value("filePath", std::string()));
  }
}

void ChromiumDownloads::Began(CefRefPtr<BrowserImpl> browser, DownloadStart start) {
  const std::string guid = start.guid;
  // The response's type, wherever the page had it from: a data: URL is its
  // own; a link with a download attribute fetched it unseen by the page.
  if (start.mime_type.empty() && !start.type_pending)
    start.mime_type = DataUrlMimeType(start.url);
  if (responses_ && (start.mime_type.empty() || start.content_disposition.empty()) &&
      !start.type_pending) {
    if (auto seen = responses_->Find(start.url)) {
      if (start.mime_type.empty())
        start.mime_type = seen->mime_type;
      if (start.content_disposition.empty())
        start.content_disposition = seen->content_disposition;
    }
  }
  auto download =
      std::make_shared<Download>(*this, next_id_++, std::move(browser), std::move(start));
  downloads_[guid] = download;
}

void ChromiumDownloads::Typed(const std::string& guid, const std::string& mime_type) {
  auto found = downloads_.find(guid);
  if (found == downloads_.end())
    return;
  std::shared_ptr<Download> download = found->second;
  download->Typed(mime_type);
}

void ChromiumDownloads::Forget(const std::string& guid) {
  downloads_.erase(guid);
}

std::set<std::string> ChromiumDownloads::Targets() const {
  std::set<std::string> targets;
  for (const auto& [guid, download] : downloads_) {
    if (!download->Ended() && !download->target().empty())
      targets.insert(download->target());
  }
  return targets;
}

void ChromiumDownloads::BrowserClosed(BrowserImpl* browser) {
  std::vector<std::shared_ptr<Download>> its;
  for (const auto& [guid, download] : downloads_) {
    if (download->browser().get() == browser)
      its.push_back(download);
  }
  for (const auto& download : its)
    download->BrowserGone();
}

void ChromiumDownloads::Shutdown() {
  std::vector<std::shared_ptr<Download>> all;
  for (const auto& [guid, download] : downloads_)
    all.push_back(download);
  for (const auto& download : all) {
    download->BrowserGone();
    download->Cancel();
  }
  downloads_.clear();
  responses_.reset();
  if (!folder_.empty()) {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
}

}  // namespace standin

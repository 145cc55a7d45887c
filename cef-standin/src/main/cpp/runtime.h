// The process-wide state of the stand-in: started once, shut down once. The
// UI thread is the thread that initialised it; the IO and file threads share
// one worker thread.
#ifndef CEF_STANDIN_SRC_RUNTIME_H_
#define CEF_STANDIN_SRC_RUNTIME_H_

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "chromium_downloads.h"
#include "chromium_engine.h"
#include "chromium_settings.h"
#include "command_line.h"
#include "desktop_clipboard.h"
#include "include/cef_app.h"
#include "process_singleton.h"
#include "task_queue.h"

namespace standin {

class BrowserImpl;

class Runtime {
 public:
  static Runtime& Get();

  bool Initialize(const CefMainArgs& args,
                  const CefSettings& settings,
                  CefRefPtr<CefApp> application);
  void Shutdown();

  bool IsRunning() const { return state_ == State::kRunning; }
  // CefGetExitCode: why the last CefInitialize returned false, 0 after one
  // that succeeded.
  int ExitCode() const { return exit_code_; }
  // For the public API's entry points: false, with the ERROR real CEF's
  // failed checks give, once CefShutdown has begun (UI thread excepted
  // while it closes browsers) or has returned.
  bool CheckNotShutDown(const char* function) const;
  // For the calls that need CEF's context (CefShutdown, the message loop's,
  // CreateBrowser, the global request context's): CEF checks it with
  // DCHECK(false) << "context not valid" (context.cc, browser_host_create.cc,
  // request_context_impl.cc), before CefInitialize has succeeded and from
  // CefShutdown on. A release CEF then returns doing nothing; a debug CEF
  // ends the process, and so does the stand-in, so that no test misses such
  // a call.
  void CheckContextValid(const char* function) const;
  bool WindowlessRenderingEnabled() const { return windowless_enabled_; }
  bool CurrentlyOn(CefThreadId thread) const;
  bool Post(CefThreadId thread, CefRefPtr<CefTask> task, TaskQueue::Clock::duration delay = {});
  // Runs |work| on the UI thread; false when CEF is not running.
  bool PostUi(std::function<void()> work, TaskQueue::Clock::duration delay = {});
  // Runs |work| on the IO thread; false when CEF is not running.
  bool PostIo(std::function<void()> work);

  TaskQueue& ui_queue() { return ui_queue_; }
  CefRefPtr<CefCommandLine> GlobalCommandLine();

  // UI thread only.
  int NextBrowserId() { return next_browser_id_++; }
  // Starts Chromium on first use; false when it cannot serve pages.
  bool StartChromium();
  // Chromium ended with |status| (waitpid's). It stands for CEF's browser
  // process, whose death is CEF's: see runtime.cc.
  void ChromiumGone(int status);
  // Any thread: Chromium has gone, and CEF takes no more work.
  bool ChromiumHasGone() const { return chromium_gone_; }
  // UI thread, once it has: how it ended, as a renderer's end is told.
  std::pair<cef_termination_status_t, int> ChromiumEnd() const { return chromium_end_; }
  ChromiumEngine& Chromium() { return chromium_; }
  // Chromium's downloads and its clipboard, once it has started.
  ChromiumDownloads& Downloads() { return downloads_; }
  DesktopClipboard& Clipboard() { return *clipboard_; }
  void AddBrowser(CefRefPtr<BrowserImpl> browser);
  void RemoveBrowser(BrowserImpl* browser);
  // Zoom levels belong to hosts, as in CEF (Chromium's HostZoomMap): the
  // level of |key| ("host:" and a host, or a browser's own key), 0 unless set.
  double ZoomLevel(const std::string& key) const;
  // Sets it, and every browser showing that key follows.
  void SetZoomLevel(const std::string& key, double level);
  // Certificates let through despite their error, by the handler or by the
  // user's "Proceed": Chrome keeps them for the profile (its
  // SSLHostStateDelegate), and content asks it before CEF is asked. |key|
  // names the host, the error and the certificate.
  void AllowCertificate(const std::string& key) { allowed_certificates_.insert(key); }
  bool CertificateAllowed(const std::string& key) const {
    return allowed_certificates_.count(key) != 0;
  }

 private:
  enum class State { kNotStarted, kRunning, kShutDown };

  Runtime() = default;
  bool CheckSettings(const CefSettings& settings) const;
  // Takes the user data folder, or says why this process must exit early.
  bool TakeUserDataDir(const CefSettings& settings);
  void StartWorker();
  void StopWorker();

  std::atomic<State> state_{State::kNotStarted};
  std::atomic<bool> shutting_down_{false};
  std::atomic<std::thread::id> ui_thread_{};
  std::atomic<std::thread::id> worker_thread_{};
  std::atomic<bool> windowless_enabled_{false};
  std::atomic<int> exit_code_{0};
  std::atomic<bool> chromium_gone_{false};
  // disable_signal_handlers: CEF runs inside a process not its own.
  bool in_embedder_process_ = false;
  std::pair<cef_termination_status_t, int> chromium_end_{TS_ABNORMAL_TERMINATION, 0};  // UI thread.

  TaskQueue ui_queue_;
  TaskQueue worker_queue_;
  std::thread worker_;

  // Guards |app_| and |command_line_|, which any thread may ask for.
  std::mutex mutex_;
  CefRefPtr<CefApp> app_;
  CefRefPtr<CommandLine> command_line_;

  // Set and reset on the UI thread only.
  std::unique_ptr<ChildProcess> child_;
  std::string user_data_dir_;
  std::string application_locale_;
  std::unique_ptr<ProcessSingleton> singleton_;
  std::string helper_path_;
  ChromiumSettings chromium_settings_;
  ChromiumEngine chromium_;
  ChromiumDownloads downloads_{chromium_};
  std::unique_ptr<DesktopClipboard> clipboard_;
  std::vector<CefRefPtr<BrowserImpl>> browsers_;
  std::map<std::string, double> zoom_levels_;
  std::set<std::string> allowed_certificates_;
  int next_browser_id_ = 1;
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_RUNTIME_H_

#include "runtime.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "application_locale.h"
#include "body_server.h"
#include "browser_impl.h"
#include "chromium_locator.h"
#include "chromium_switches.h"
#include "log.h"
#include "probe_record.h"
#include "user_data_dir.h"

namespace standin {
namespace {

class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> work) : work_(std::move(work)) {}

  // CefTask methods:
  void Execute() override { work_(); }

 private:
  std::function<void()> work_;

  IMPLEMENT_REFCOUNTING(FunctionTask);
};

// A task posted through the public API, told apart from the stand-in's own
// when tasks are dropped at shutdown.
class ClientTask : public CefTask {
 public:
  explicit ClientTask(CefRefPtr<CefTask> task) : task_(std::move(task)) {}

  // CefTask methods:
  void Execute() override { task_->Execute(); }

 private:
  CefRefPtr<CefTask> task_;

  IMPLEMENT_REFCOUNTING(ClientTask);
};

// What Chromium's start does to the process's signals unless the embedder
// keeps its own (content/app/content_main.cc's SetupSignalHandlers, reached
// through libcef/browser/main_runner.cc): SIGPIPE ignored, the calling
// thread's mask emptied, and these back at their defaults. Inside a JVM that
// kills it at its next implicit null check or safepoint.
void SetUpSignalsAsChromium() {
  signal(SIGPIPE, SIG_IGN);
  sigset_t empty;
  sigemptyset(&empty);
  pthread_sigmask(SIG_SETMASK, &empty, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int reset : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGABRT, SIGFPE, SIGSEGV, SIGALRM, SIGTERM,
                    SIGCHLD, SIGBUS, SIGTRAP})
    sigaction(reset, &default_action, nullptr);
}

// A process's end as base::GetTerminationStatus reads it on Linux, and its
// code: the signal or the exit code.
std::pair<cef_termination_status_t, int> TerminationOf(int status) {
  if (!WIFSIGNALED(status))
    return {TS_ABNORMAL_TERMINATION, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
  const int signal = WTERMSIG(status);
  switch (signal) {
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGSEGV:
    case SIGTRAP:
    case SIGSYS:
      return {TS_PROCESS_CRASHED, signal};
    case SIGINT:
    case SIGKILL:
    case SIGTERM:
      return {TS_PROCESS_WAS_KILLED, signal};
    default:
      return {TS_ABNORMAL_TERMINATION, signal};
  }
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Runtime& Runtime::Get() {
  static Runtime* runtime = new Runtime();  // Never destroyed: threads outlive main.
  return *runtime;
}

// Stops at the first setting it refuses. Nothing is running by then and state_ stays kNotStarted,
// so the client may call CefInitialize again with other settings. Empty paths pass.
bool Runtime::CheckSettings(const CefSettings& settings) const {
  for (const auto* member : {&settings.resources_dir_path, &settings.locales_dir_path}) {
    const std::string path = CefString(member).ToString();
    if (!path.empty() && !IsDirectory(path)) {
      SLOG_ERROR << "CefInitialize: " << path << " is not a directory ("
                 << (member == &settings.resources_dir_path ? "resources_dir_path"
                                                            : "locales_dir_path")
                 << ")";
      return false;
    }
  }
  if (settings.multi_threaded_message_loop) {
    SLOG_ERROR << "CefInitialize: multi_threaded_message_loop is not supported";
    return false;
  }
  if (settings.external_message_pump) {
    SLOG_ERROR << "CefInitialize: external_message_pump is not supported";
    return false;
  }
  return true;
}

bool Runtime::TakeUserDataDir(const CefSettings& settings) {
  user_data_dir_ = UserDataDirOf(settings);
  singleton_ = std::make_unique<ProcessSingleton>(user_data_dir_);
  switch (singleton_->NotifyOtherProcessOrCreate()) {
    case ProcessSingleton::Result::kProcessNone:
      return true;
    case ProcessSingleton::Result::kProcessNotified:
      // Chrome's own word for it, on standard output (chrome_browser_main.cc);
      // CEF logs nothing for this early exit (libcef/browser/main_runner.cc).
      std::printf("Opening in existing browser session.\n");
      std::fflush(stdout);
      exit_code_ = CEF_RESULT_CODE_NORMAL_EXIT_PROCESS_NOTIFIED;
      break;
    case ProcessSingleton::Result::kProfileInUse:
    case ProcessSingleton::Result::kLockError:
      exit_code_ = CEF_RESULT_CODE_PROFILE_IN_USE;
      SLOG_ERROR << "ContentMainRun failed with exit code " << exit_code_;
      break;
  }
  singleton_.reset();
  return false;
}

bool Runtime::Initialize(const CefMainArgs& args,
                         const CefSettings& settings,
                         CefRefPtr<CefApp> application) {
  probe::RecordSettings(settings);
  if (state_ != State::kNotStarted) {
    SLOG_ERROR << "CefInitialize: CEF can be initialized only once per process";
    return false;
  }
  // First, so that what is wrong with the settings is in the log file.
  ConfigureLog(CefString(&settings.log_file).ToString(), settings.log_severity);
  if (!CheckSettings(settings))
    return false;
  if (!TakeUserDataDir(settings))
    return false;
  exit_code_ = CEF_RESULT_CODE_NORMAL_EXIT;

  if (!settings.disable_signal_handlers)
    SetUpSignalsAsChromium();
  in_embedder_process_ = settings.disable_signal_handlers != 0;
  CefRefPtr<CommandLine> command_line = new CommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  chromium_settings_ = ChromiumSettingsOf(settings, command_line->Has("lang"));
  // Chromium takes it while CefInitialize runs, from the environment.
  application_locale_ = ApplicationLocale(kChromiumLocales);
  for (const auto& [name, value] : chromium_settings_.global_switches)
    command_line->AppendSwitchWithValue(name, value);
  if (application)
    application->OnBeforeCommandLineProcessing(CefString(), command_line.get());
  probe::RecordCommandLine(command_line->GetCommandLineString().ToString());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    app_ = application;
    command_line_ = command_line;
  }

  windowless_enabled_ = settings.windowless_rendering_enabled != 0;
  ui_thread_ = std::this_thread::get_id();
  ui_queue_.Open();
  StartWorker();
  state_ = State::kRunning;

  helper_path_ = CefString(&settings.browser_subprocess_path).ToString();
  if (!helper_path_.empty())
    child_ = ChildProcess::Start({helper_path_, "--type=utility"});
  return true;
}

void Runtime::Shutdown() {
  CheckContextValid("CefShutdown");
  if (!CurrentlyOn(TID_UI)) {
    SLOG_ERROR << "CefShutdown must be called on the UI thread";
    return;
  }
  shutting_down_ = true;
  // Closing may run client code that posts; the queue is still open then.
  std::vector<CefRefPtr<BrowserImpl>> open = browsers_;
  for (auto& browser : open)
    browser->Destroy();
  open.clear();
  downloads_.Shutdown();
  if (clipboard_)
    clipboard_->Close();
  chromium_.Shutdown();
  clipboard_.reset();
  singleton_.reset();

  state_ = State::kShutDown;
  // A client's task still waiting here was posted for a loop that will
  // never run again; tests look for this line.
  std::vector<CefRefPtr<CefTask>> dropped = ui_queue_.Close();
  const auto clients = std::count_if(dropped.begin(), dropped.end(), [](const auto& task) {
    return dynamic_cast<ClientTask*>(task.get()) != nullptr;
  });
  if (clients > 0) {
    SLOG_VERBOSE << "CefShutdown: " << clients
                 << " task(s) posted to the UI thread were still queued and are dropped";
  }
  dropped.clear();
  StopWorker();
  child_.reset();
  browsers_.clear();

  CefRefPtr<CefApp> app;
  CefRefPtr<CommandLine> command_line;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    app.swap(app_);
    command_line.swap(command_line_);
  }
  ui_thread_ = std::thread::id();
  // |app| and |command_line| are released here, outside the lock.
}

// The queue opens before the thread exists, so no early post is refused. The thread notes its own
// id before running tasks, so CurrentlyOn knows it from the first one.
void Runtime::StartWorker() {
  worker_queue_.Open();
  worker_ = std::thread([this] {
    worker_thread_ = std::this_thread::get_id();
    worker_queue_.Run();
  });
}

// Posts straight to worker_queue_, since Post already refuses once state_ is kShutDown.
void Runtime::StopWorker() {
  // Quit from inside the worker's own loop, so it cannot be missed.
  worker_queue_.Post(new FunctionTask([this] { worker_queue_.Quit(); }));
  // Blocks the UI thread until the worker's loop has ended, so a task on the worker must not wait
  // for the UI thread at this point.
  worker_.join();
  worker_queue_.Close();
  worker_thread_ = std::thread::id();
}

// Passes before CefInitialize as well; there the callers fail on their next step, as CurrentlyOn
// and Post need kRunning.
bool Runtime::CheckNotShutDown(const char* function) const {
  if (state_ == State::kShutDown) {
    SLOG_ERROR << function << " called after CefShutdown";
    return false;
  }
  if (shutting_down_ && !CurrentlyOn(TID_UI)) {
    SLOG_ERROR << function << " called during CefShutdown";
    return false;
  }
  return true;
}

void Runtime::CheckContextValid(const char* function) const {
  if (state_ == State::kRunning && !shutting_down_)
    return;
  SLOG_FATAL << "Check failed: false. context not valid (" << function << ")";
}

// One worker stands for several ids: on it both TID_IO and TID_FILE_BACKGROUND give true. Ids
// without a thread here, such as TID_RENDERER, give false.
bool Runtime::CurrentlyOn(CefThreadId thread) const {
  const std::thread::id self = std::this_thread::get_id();
  switch (thread) {
    case TID_UI:
      return IsRunning() && ui_thread_.load() == self;
    case TID_FILE_BACKGROUND:
    case TID_FILE_USER_VISIBLE:
    case TID_FILE_USER_BLOCKING:
    case TID_PROCESS_LAUNCHER:
    case TID_IO:
      return IsRunning() && worker_thread_.load() == self;
    default:
      return false;
  }
}

// Uses the same mapping as CurrentlyOn, and the two must stay in step. IO and file tasks share one
// thread, so a slow file task holds up IO work.
bool Runtime::Post(CefThreadId thread, CefRefPtr<CefTask> task, TaskQueue::Clock::duration delay) {
  if (!IsRunning())
    return false;
  switch (thread) {
    case TID_UI:
      return ui_queue_.Post(std::move(task), delay);
    case TID_FILE_BACKGROUND:
    case TID_FILE_USER_VISIBLE:
    case TID_FILE_USER_BLOCKING:
    case TID_PROCESS_LAUNCHER:
    case TID_IO:
      return worker_queue_.Post(std::move(task), delay);
    default:
      return false;
  }
}

bool Runtime::PostIo(std::function<void()> work) {
  return Post(TID_IO, new FunctionTask(std::move(work)));
}

bool Runtime::PostUi(std::function<void()> work, TaskQueue::Clock::duration delay) {
  return Post(TID_UI, new FunctionTask(std::move(work)), delay);
}

// Null until CefInitialize has got past its checks, and again after CefShutdown. The caller's
// reference keeps the object alive past the swap in Shutdown.
CefRefPtr<CefCommandLine> Runtime::GlobalCommandLine() {
  std::lock_guard<std::mutex> lock(mutex_);
  return command_line_.get();
}

bool Runtime::StartChromium() {
  CefRefPtr<CommandLine> command_line;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    command_line = command_line_;
  }
  // The stand-in's own first (ChromiumSwitches() says why of each), so that
  // the embedder's may follow and win where they differ.
  std::vector<std::string> switches = ChromiumSwitchFlags();
  for (const auto& arg : command_line->Argv()) {
    if (arg.rfind("--", 0) == 0 && arg != "--")
      switches.push_back(arg);
  }
  // Pages answered by the embedder have no address of their own: Chromium
  // would take streaming their bodies from the loopback address for a
  // request into the private network, and refuse it.
  if (const int port = BodyServerPort())
    switches.push_back("--ip-address-space-overrides=127.0.0.1:" + std::to_string(port) +
                       "=public");
  switches.insert(switches.end(), chromium_settings_.chromium_switches.begin(),
                  chromium_settings_.chromium_switches.end());
  // Chromium's renderers get the browser's application locale, whatever
  // --lang the browser had (Chrome's AppendExtraCommandLineSwitches).
  std::erase_if(switches, [](const std::string& s) { return s.rfind("--lang=", 0) == 0; });
  switches.push_back("--lang=" + application_locale_);
  switches.push_back("--accept-lang=" +
                     (chromium_settings_.accept_languages.empty()
                          ? DefaultAcceptLanguages(kChromiumLocales, application_locale_)
                          : chromium_settings_.accept_languages));
  if (!chromium_.Start(helper_path_, WithFeaturesMerged(switches), chromium_settings_.cache_path,
                       user_data_dir_))
    return false;
  if (!clipboard_) {
    clipboard_ = std::make_unique<DesktopClipboard>(chromium_);
    downloads_.Start(chromium_.ProfileDir());
  }
  return true;
}

// Chromium stands for CEF's browser process, which a real CEF cannot lose
// while the embedder lives: it is the embedder's own process. Where CEF runs
// in a process of its own (the host), that process ends as CEF's fatal
// errors end it, so that its user sees a crashed CEF. Where it runs inside
// another program's process (disable_signal_handlers, set exactly there),
// ending it would end that program, so the death is modelled as every
// browser's renderer going (each lived in that Chromium; CEF's
// browser_contents_delegate.cc tells OnRenderProcessTerminated), after
// which CEF takes no more work. A real CEF has no such state; telling the
// two apart by that setting is a choice of this model: nothing else an
// embedder gives CEF says whose process it runs in.
void Runtime::ChromiumGone(int status) {
  const auto [termination, code] = TerminationOf(status);
  const std::string how = WIFSIGNALED(status) ? "killed by signal " + std::to_string(code)
                                              : "exit code " + std::to_string(code);
  if (!in_embedder_process_) {
    chromium_.Shutdown();  // Its helpers and its temporary profile go first.
    SLOG_FATAL << "Chromium, CEF's browser process here, has gone (" << how << ")";
    return;  // Not reached.
  }
  chromium_end_ = {termination, code};
  chromium_gone_ = true;
  SLOG_ERROR << "Chromium, CEF's browser process here, has gone (" << how
             << "): every browser's renderer went with it, and CEF takes no more work";
  for (const auto& browser : std::vector(browsers_))
    browser->ChromiumGone(termination, code);
}

double Runtime::ZoomLevel(const std::string& key) const {
  auto it = zoom_levels_.find(key);
  return it == zoom_levels_.end() ? 0.0 : it->second;
}

void Runtime::SetZoomLevel(const std::string& key, double level) {
  zoom_levels_[key] = level;
  // The level is stored first, so a browser that reads ZoomLevel in ZoomChanged gets the new one.
  // The copy allows browsers to come and go meanwhile.
  for (const auto& browser : std::vector(browsers_))
    browser->ZoomChanged(key);
}

void Runtime::AddBrowser(CefRefPtr<BrowserImpl> browser) {
  browsers_.push_back(std::move(browser));
}

void Runtime::RemoveBrowser(BrowserImpl* browser) {
  for (auto it = browsers_.begin(); it != browsers_.end(); ++it) {
    if (it->get() == browser) {
      // If the list held the last reference, erasing would destroy the browser while the vector is
      // being changed, and its destructor might come back to browsers_.
      CefRefPtr<BrowserImpl> keep = *it;  // Released after the erase.
      browsers_.erase(it);
      return;
    }
  }
}

}  // namespace standin

using standin::Runtime;

bool CefInitialize(const CefMainArgs& args,
                   const CefSettings& settings,
                   CefRefPtr<CefApp> application,
                   void*) {
  return Runtime::Get().Initialize(args, settings, std::move(application));
}

int CefGetExitCode() {
  return Runtime::Get().ExitCode();
}

void CefShutdown() {
  Runtime::Get().Shutdown();
}

void CefRunMessageLoop() {
  Runtime::Get().CheckContextValid("CefRunMessageLoop");
  if (!Runtime::Get().CurrentlyOn(TID_UI)) {
    SLOG_ERROR << "CefRunMessageLoop must be called on the UI thread";
    return;
  }
  Runtime::Get().ui_queue().Run();
}

void CefDoMessageLoopWork() {
  Runtime::Get().CheckContextValid("CefDoMessageLoopWork");
  if (!Runtime::Get().CurrentlyOn(TID_UI)) {
    SLOG_ERROR << "CefDoMessageLoopWork must be called on the UI thread";
    return;
  }
  Runtime::Get().ui_queue().RunReady();
}

void CefQuitMessageLoop() {
  Runtime::Get().CheckContextValid("CefQuitMessageLoop");
  if (!Runtime::Get().CurrentlyOn(TID_UI)) {
    SLOG_ERROR << "CefQuitMessageLoop must be called on the UI thread";
    return;
  }
  if (!Runtime::Get().ui_queue().Quit())
    SLOG_VERBOSE << "CefQuitMessageLoop: no message loop is running";
}

bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task) {
  if (!Runtime::Get().CheckNotShutDown("CefPostTask"))
    return false;
  // The null check comes first, so a ClientTask never wraps a null task, and the caller gets
  // false.
  return task && Runtime::Get().Post(threadId, new standin::ClientTask(std::move(task)));
}

bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64_t delay_ms) {
  if (!Runtime::Get().CheckNotShutDown("CefPostDelayedTask"))
    return false;
  return task && Runtime::Get().Post(threadId, new standin::ClientTask(std::move(task)),
                                     std::chrono::milliseconds(delay_ms));
}

// Has no CheckNotShutDown, so it can be asked at any time and gives a plain false, with no error
// logged, when CEF is not running.
bool CefCurrentlyOn(CefThreadId threadId) {
  return Runtime::Get().CurrentlyOn(threadId);
}

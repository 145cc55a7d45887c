#include "CefUtil.h"

#include <atomic>

#include "ClientApp.h"
#include "PrivateRootCache.h"
#include "RuntimeSettings.h"
#include "include/base/cef_callback.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "include/wrapper/cef_closure_task.h"

namespace ondrel {
namespace {

// Set on CEF's UI thread; read anywhere.
std::atomic<bool> cefRunning{false};

// Joins as a file system does, without normalising: "/a//b" stays as it is.
std::string joinPath(const std::string& directory, const std::string& name) {
  if (!name.empty() && name.front() == '/')
    return name;
  if (directory.empty() || directory.back() == '/')
    return directory + name;
  return directory + "/" + name;
}

// What the program asked for goes on top of the defaults, and only that.
void applyAsked(const RuntimeSettings& asked, CefSettings& settings) {
  if (!asked.profile.empty()) {
    CefString(&settings.root_cache_path) = asked.profile;
    CefString(&settings.cache_path) = asked.profile;
  }
  if (!asked.userAgent.empty())
    CefString(&settings.user_agent) = asked.userAgent;
  if (!asked.locale.empty())
    CefString(&settings.locale) = asked.locale;
  // Pages are offered the asked language itself, not the list of the pack
  // Chromium has for it ("de-CH" would be offered "de-DE" first).
  if (!asked.acceptLanguages.empty())
    CefString(&settings.accept_language_list) = asked.acceptLanguages;
  else if (!asked.locale.empty())
    CefString(&settings.accept_language_list) = asked.locale;
  if (asked.logSeverity)
    settings.log_severity = static_cast<cef_log_severity_t>(*asked.logSeverity);
  settings.remote_debugging_port = asked.remoteDebuggingPort;
  settings.disable_signal_handlers = asked.keepSignalHandlers;
}

// CEF has no setting for a proxy: Chromium takes it from its command line.
// Without the login switch Chrome's own prompt, which a windowless browser
// never shows, would take servers' requests for credentials from
// GetAuthCredentials.
ClientApp::Switches askedSwitches(const RuntimeSettings& asked) {
  ClientApp::Switches switches = {{"disable-chrome-login-prompt", ""}};
  if (!asked.proxyServer.empty())
    switches.emplace_back("proxy-server", asked.proxyServer);
  if (!asked.proxyBypassList.empty())
    switches.emplace_back("proxy-bypass-list", asked.proxyBypassList);
  return switches;
}

}  // namespace

bool CefUtil::initialize(const std::string& extractionDir) {
  return start(extractionDir, RuntimeSettings(), {});
}

bool CefUtil::initialize(const std::string& extractionDir, const RuntimeSettings& asked) {
  return start(extractionDir, asked, askedSwitches(asked));
}

bool CefUtil::start(const std::string& extractionDir,
                    const RuntimeSettings& asked,
                    ClientApp::Switches switches) {
  // The process's own arguments are not CEF's business.
  CefMainArgs mainArgs;
  // Without a profile CEF would take the user's default folder, shared by
  // every CEF program and held by one process at a time.
  std::string privateRoot;
  if (asked.profile.empty()) {
    privateRoot = PrivateRootCache::make(extractionDir);
    if (privateRoot.empty())
      return false;
  }
  CefRefPtr<ClientApp> app = new ClientApp(std::move(switches));

  bool started;
  {
    CefSettings settings;
    // cache_path stays empty: nothing persists.
    CefString(&settings.root_cache_path) = privateRoot;
    settings.windowless_rendering_enabled = true;
    settings.log_severity = LOGSEVERITY_VERBOSE;
    const std::string resources = joinPath(extractionDir, "resources");
    CefString(&settings.browser_subprocess_path) = joinPath(extractionDir, "helper.sh");
    CefString(&settings.log_file) = joinPath(extractionDir, "debug.log");
    CefString(&settings.resources_dir_path) = resources;
    CefString(&settings.locales_dir_path) = joinPath(resources, "locales");
    applyAsked(asked, settings);

    started = CefInitialize(mainArgs, settings, app.get(), nullptr);
  }
  if (started) {
    cefRunning = true;
    LOG(INFO) << "CEF initialized";
  } else {
    PrivateRootCache::remove();
  }
  // CEF keeps its own reference for as long as it needs the application.
  app = nullptr;
  return started;
}

bool CefUtil::isRunning() {
  return cefRunning;
}

void CefUtil::runMessageLoop() {
  if (!cefRunning)
    return;
  LOG(INFO) << "running message loop...";
  CefRunMessageLoop();
  LOG(INFO) << "message loop ended";
}

void CefUtil::quitMessageLoop() {
  if (!cefRunning)
    return;
  // CEF takes the quit on its UI thread only.
  CefPostTask(TID_UI, base::BindOnce(&CefQuitMessageLoop));
}

void CefUtil::doMessageLoopWork() {
  if (!cefRunning)
    return;
  CefDoMessageLoopWork();
}

void CefUtil::shutdown() {
  // Without CEF there is nothing to shut down; a failed start removed the
  // folder made for it.
  if (!cefRunning.exchange(false))
    return;
  LOG(INFO) << "CEF shutdown...";
  CefShutdown();
  PrivateRootCache::remove();
  LOG(INFO) << "CEF shutdown complete...";
}

}  // namespace ondrel

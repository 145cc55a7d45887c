// CefExecuteProcess: which role this process plays.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chromium_locator.h"
#include "chromium_switches.h"
#include "command_line.h"
#include "include/cef_app.h"

namespace {

// The renderer role carries the real engine: this process becomes Chromium,
// speaking DevTools on the descriptors 3 and 4 it was given.
int RunChromium(standin::CommandLine& command_line) {
  const std::string chromium = standin::FindChromium();
  if (chromium.empty()) {
    std::fprintf(stderr, "no Chromium found: install the Debian package %s\n",
                 standin::kChromiumPackage);
    return 1;
  }
  // A library preloaded into this process (a sanitizer's runtime under test)
  // is no business of Chromium's.
  ::unsetenv("LD_PRELOAD");
  // The switches come from the browser process (ChromiumSwitches() and the
  // embedder's, the profile folder among them).
  std::vector<std::string> args = {chromium};
  if (::geteuid() == 0) {
    std::fprintf(stderr, "WARNING: running Chromium as root, without its sandbox\n");
    args.push_back("--no-sandbox");
  }
  std::string user_agent;
  std::string product;
  for (const auto& arg : command_line.Argv()) {
    if (arg.rfind("--", 0) != 0 || arg.rfind("--type=", 0) == 0 || arg == "--")
      continue;
    if (arg.rfind("--user-agent=", 0) == 0)
      user_agent = arg.substr(13);
    else if (arg.rfind("--user-agent-product=", 0) == 0)
      product = arg.substr(21);  // CEF's, not Chromium's.
    else
      args.push_back(arg);
  }
  // As CEF's Chrome: the whole user agent when given, else Chrome's own
  // around the product given or Chrome's (chrome_main_delegate_cef.cc;
  // cef_types.h, user_agent_product). Never headless Chromium's, which
  // says "HeadlessChrome".
  if (user_agent.empty()) {
    if (product.empty())
      product = standin::ChromeProductOf(standin::ChromiumVersionOf(chromium));
    if (!product.empty())
      user_agent = standin::UserAgentOfProduct(product);
  }
  if (!user_agent.empty())
    args.push_back("--user-agent=" + user_agent);
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  // A library preloaded into this process (a sanitizer's runtime under test)
  // is no business of Chromium's.
  ::unsetenv("LD_PRELOAD");
  // The language the browser decided on: Chromium on Linux reads it from the
  // environment only. This process runs one thread.
  if (command_line.Has("lang"))
    ::setenv("LANGUAGE", command_line.Value("lang").c_str(), 1);
  ::execv(chromium.c_str(), argv.data());
  std::fprintf(stderr, "cannot run %s: %s\n", chromium.c_str(), std::strerror(errno));
  return 1;
}

// The stand-in's one child role: a helper that starts and ends cleanly, so
// an embedder's helper launch path is exercised end to end.
int RunUtilityProcess() {
  return 0;
}

}  // namespace

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  CefRefPtr<standin::CommandLine> command_line = new standin::CommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  if (!command_line->Has("type"))
    return -1;

  const std::string type = command_line->Value("type");
  if (application)
    application->OnBeforeCommandLineProcessing(type, command_line.get());
  if (type == "utility")
    return RunUtilityProcess();
  if (type == "renderer")
    return RunChromium(*command_line);

  std::fprintf(stderr, "CefExecuteProcess: unsupported process type '%s'\n", type.c_str());
  return 1;
}

// CefExecuteProcess: which role this process plays.
#include <cstdio>
#include <string>

#include "command_line.h"
#include "include/cef_app.h"

namespace {

// The stand-in's one child role: a helper that starts and ends cleanly, so
// an embedder's helper launch path is exercised end to end.
int RunUtilityProcess() {
  return 0;
}

}  // namespace

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application,
                      void*) {
  CefRefPtr<standin::CommandLine> command_line = new standin::CommandLine();
  command_line->InitFromArgv(args.argc, args.argv);
  if (!command_line->Has("type"))
    return -1;

  const std::string type = command_line->Value("type");
  if (application)
    application->OnBeforeCommandLineProcessing(type, command_line.get());
  if (type == "utility")
    return RunUtilityProcess();

  std::fprintf(stderr, "CefExecuteProcess: unsupported process type '%s'\n",
               type.c_str());
  return 1;
}

// ondrel-subprocess: the program CEF runs, through helper.sh, for Chromium's
// child processes. It hands the whole process to CEF.
#include "include/cef_app.h"

int main(int argc, char* argv[]) {
  CefMainArgs mainArgs(argc, argv);
  return CefExecuteProcess(mainArgs, nullptr, nullptr);
}

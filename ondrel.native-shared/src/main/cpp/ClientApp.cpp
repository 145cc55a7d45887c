#include "ClientApp.h"

namespace ondrel {

void ClientApp::OnBeforeCommandLineProcessing(const CefString& process_type,
                                              CefRefPtr<CefCommandLine> command_line) {
  // Child processes keep the command line the browser process gave them.
  if (!process_type.empty())
    return;
  if (!command_line->HasSwitch("disable-seccomp-filter-sandbox"))
    command_line->AppendSwitch("disable-seccomp-filter-sandbox");
  for (const auto& [name, value] : switches_) {
    if (command_line->HasSwitch(name))
      continue;
    if (value.empty())
      command_line->AppendSwitch(name);
    else
      command_line->AppendSwitchWithValue(name, value);
  }
}

}  // namespace ondrel

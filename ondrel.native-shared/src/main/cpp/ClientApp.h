// The application object handed to CEF when it starts.
#ifndef ONDREL_NATIVE_SHARED_CLIENTAPP_H_
#define ONDREL_NATIVE_SHARED_CLIENTAPP_H_

#include <string>
#include <utility>
#include <vector>

#include "include/cef_app.h"

namespace ondrel {

class ClientApp : public CefApp {
 public:
  // Name and value (empty for none) of a switch for the browser process.
  using Switches = std::vector<std::pair<std::string, std::string>>;

  ClientApp() = default;
  // Also gives the browser process |switches| that its command line lacks.
  explicit ClientApp(Switches switches) : switches_(std::move(switches)) {}
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // CefApp methods:
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override;

 private:
  const Switches switches_;

  IMPLEMENT_REFCOUNTING(ClientApp);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_CLIENTAPP_H_

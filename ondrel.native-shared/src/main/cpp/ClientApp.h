// The application object handed to CEF when it starts.
#ifndef ONDREL_NATIVE_SHARED_CLIENTAPP_H_
#define ONDREL_NATIVE_SHARED_CLIENTAPP_H_

#include "include/cef_app.h"

namespace ondrel {

class ClientApp : public CefApp {
 public:
  ClientApp() = default;
  ClientApp(const ClientApp&) = delete;
  ClientApp& operator=(const ClientApp&) = delete;

  // CefApp methods:
  void OnBeforeCommandLineProcessing(const CefString& process_type,
                                     CefRefPtr<CefCommandLine> command_line) override;

 private:
  IMPLEMENT_REFCOUNTING(ClientApp);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_CLIENTAPP_H_

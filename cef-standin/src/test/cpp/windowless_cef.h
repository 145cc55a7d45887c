// CEF as the tests of Chromium pages start it: windowless, logging into a
// folder of the test's, Chromium's processes running the project's own
// subprocess.
#ifndef CEF_STANDIN_TEST_WINDOWLESS_CEF_H_
#define CEF_STANDIN_TEST_WINDOWLESS_CEF_H_

#include <string>

#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_client.h"

namespace standin_test {

inline bool StartWindowlessCef(const ondrel::testing::TempDir& dir) {
  CefSettings settings;
  settings.windowless_rendering_enabled = true;
  CefString(&settings.log_file) = dir.file("debug.log");
  // A folder of its own: tests run side by side.
  CefString(&settings.root_cache_path) = dir.path().string();
  CefString(&settings.browser_subprocess_path) = ONDREL_OUTPUT_DIR "/ondrel-subprocess";
  return CefInitialize(CefMainArgs(), settings, nullptr, nullptr);
}

inline bool OpenWindowless(CefRefPtr<CefClient> client, const std::string& url) {
  CefWindowInfo info;
  info.SetAsWindowless(0);
  return CefBrowserHost::CreateBrowser(info, client, url, CefBrowserSettings(), nullptr, nullptr);
}

}  // namespace standin_test

#endif  // CEF_STANDIN_TEST_WINDOWLESS_CEF_H_

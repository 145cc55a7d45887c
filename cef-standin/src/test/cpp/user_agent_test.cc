// The user agent Chromium's pages see: CEF's Chrome's, from the settings as
// CEF documents them (cef_types.h, user_agent and user_agent_product).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "RecordingRenderHandler.h"
#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_client.h"

namespace {

using ondrel::testing::pumpUntil;
using ondrel::testing::RecordingRenderHandler;
using ondrel::testing::TempDir;

// Client and both handlers in one refcounted object, so the test can poll what the callbacks leave
// in its fields: `browser` is set between creation and close, `title` holds the latest title
// reported.
class Client : public CefClient, public CefLifeSpanHandler, public CefDisplayHandler {
 public:
  CefRefPtr<RecordingRenderHandler> render = new RecordingRenderHandler();
  CefRefPtr<CefBrowser> browser;
  std::string title;

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return render; }
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& changed) override {
    title = changed.ToString();
  }

 private:
  IMPLEMENT_REFCOUNTING(Client);
};

// One run: the two settings given to CEF and, in `seen`, the exact navigator.userAgent a page must
// then report.
struct Case {
  const char* name;
  const char* user_agent;
  const char* product;
  const char* seen;
};

// Found by gtest through argument-dependent lookup, so it has to stay in Case's namespace; without
// it a failure would print the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class UserAgentTest : public ::testing::TestWithParam<Case> {};

TEST_P(UserAgentTest, PagesSeeTheUserAgentOfTheSettings) {
  TempDir dir;
  CefSettings settings;
  settings.windowless_rendering_enabled = true;
  CefString(&settings.log_file) = dir.file("debug.log");
  // A folder of its own: CEF's default one is a single process's.
  CefString(&settings.root_cache_path) = dir.path().string();
  CefString(&settings.browser_subprocess_path) = ONDREL_OUTPUT_DIR "/ondrel-subprocess";
  CefString(&settings.user_agent) = GetParam().user_agent;
  CefString(&settings.user_agent_product) = GetParam().product;
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  CefRefPtr<Client> client = new Client();
  CefWindowInfo info;
  info.SetAsWindowless(0);
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(
      info, client,
      "data:text/html,<script>document.title = 'seen ' + navigator.userAgent</script>",
      CefBrowserSettings(), nullptr, nullptr));
  // rfind from position 0 matches only at the start, so a title made of the data: URL, which has
  // 'seen ' further in, doesn't end the wait early.
  EXPECT_TRUE(pumpUntil([&] { return client->title.rfind("seen ", 0) == 0; }));
  EXPECT_EQ(client->title, std::string("seen ") + GetParam().seen);
  if (client->browser)
    client->browser->GetHost()->CloseBrowser(true);
  // CloseBrowser only asks for the close; OnBeforeClose clears `browser` once it happens. CEF
  // wants browsers closed and references to them released before CefShutdown.
  pumpUntil([&] { return !client->browser; });
  client = nullptr;
  CefShutdown();
}

// The last argument names each run after its Case, as in
// Settings/UserAgentTest.PagesSeeTheUserAgentOfTheSettings/Product, so names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings,
    UserAgentTest,
    ::testing::Values(
        Case{"Product", "", "Ondrel/1.0",
             "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Ondrel/1.0 "
             "Safari/537.36"},
        Case{"WholeUserAgentOverProduct", "Whole/2.0", "Ignored/1.0", "Whole/2.0"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

// The embedder's DevTools client on a Chromium page: its own session, whose
// events reach the message observers as CEF hands them on.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RecordingRenderHandler.h"
#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"
#include "windowless_cef.h"

namespace {

using ondrel::testing::pumpUntil;
using ondrel::testing::RecordingRenderHandler;
using ondrel::testing::TempDir;

class Client : public CefClient, public CefLifeSpanHandler {
 public:
  explicit Client(CefRefPtr<RecordingRenderHandler> render) : render(render) {}
  CefRefPtr<RecordingRenderHandler> render;
  CefRefPtr<CefBrowser> browser;

  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return render; }
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }

 private:
  IMPLEMENT_REFCOUNTING(Client);
};

// Keeps what it hears: whole messages, and the events CEF parsed from them.
class Observer : public CefDevToolsMessageObserver {
 public:
  std::vector<std::string> messages;
  std::vector<std::pair<std::string, std::string>> events;  // method, params
  std::vector<int> results;
  std::vector<std::string> resultTexts;
  bool takeMessages = false;

  bool OnDevToolsMessage(CefRefPtr<CefBrowser>, const void* message, size_t size) override {
    messages.emplace_back(static_cast<const char*>(message), size);
    return takeMessages;
  }
  void OnDevToolsMethodResult(CefRefPtr<CefBrowser>,
                              int id,
                              bool,
                              const void* result,
                              size_t size) override {
    results.push_back(id);
    resultTexts.emplace_back(static_cast<const char*>(result), size);
  }
  void OnDevToolsEvent(CefRefPtr<CefBrowser>,
                       const CefString& method,
                       const void* params,
                       size_t size) override {
    events.emplace_back(method.ToString(), std::string(static_cast<const char*>(params), size));
  }

  // The payloads of |name|'s calls so far.
  std::vector<std::string> calls(const std::string& name) const {
    std::vector<std::string> payloads;
    for (const auto& [method, params] : events) {
      if (method == "Runtime.bindingCalled" &&
          params.find("\"name\":\"" + name + "\"") != std::string::npos) {
        const size_t at = params.find("\"payload\":\"") + 11;
        payloads.push_back(params.substr(at, params.find('"', at) - at));
      }
    }
    return payloads;
  }
  bool heardMethod(const std::string& wanted) const {
    for (const auto& [method, params] : events) {
      if (method == wanted)
        return true;
    }
    return false;
  }

 private:
  IMPLEMENT_REFCOUNTING(Observer);
};

class DevToolsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_test::StartWindowlessCef(dir));
    client = new Client(new RecordingRenderHandler());
    ASSERT_TRUE(standin_test::OpenWindowless(client, kPage));
    ASSERT_TRUE(pumpUntil([&] { return !client->render->paints.empty(); }));
    registration = client->browser->GetHost()->AddDevToolsMessageObserver(observer);
  }
  void TearDown() override {
    registration = nullptr;
    if (client->browser)
      client->browser->GetHost()->CloseBrowser(true);
    pumpUntil([&] { return !client->browser; });
    client = nullptr;
    CefShutdown();
  }
  void send(int id, const std::string& method, const std::string& params) {
    const std::string message = "{\"id\":" + std::to_string(id) + ",\"method\":\"" + method +
                                "\",\"params\":" + params + "}";
    client->browser->GetHost()->SendDevToolsMessage(message.data(), message.size());
  }

  // Sets its title as it loads: the stand-in's own binding hears that.
  static constexpr char kPage[] = "data:text/html,<title>one</title><body>page</body>";
  TempDir dir;
  CefRefPtr<Client> client;
  CefRefPtr<Observer> observer = new Observer();
  CefRefPtr<CefRegistration> registration;
};

TEST_F(DevToolsTest, TheEmbeddersBindingsAndScriptsAreItsOwnAndTheirEventsReachIt) {
  // As in Chromium, a binding reaches new documents only with its domain on.
  send(1, "Runtime.enable", "{}");
  send(2, "Runtime.addBinding", R"({"name":"report"})");
  send(3, "Page.enable", "{}");
  send(4, "Page.addScriptToEvaluateOnNewDocument",
       R"j({"source":"report('new document ' + document.readyState)"})j");
  send(5, "Runtime.evaluate", R"({"expression":"report('now'); document.title = 'two'"})");
  ASSERT_TRUE(pumpUntil([&] { return observer->results.size() == 5; }));
  EXPECT_EQ(observer->calls("report"), std::vector<std::string>{"now"});
  EXPECT_EQ(observer->results, (std::vector<int>{1, 2, 3, 4, 5}));

  // A new document runs the added script before its own, and the binding is there.
  client->browser->GetMainFrame()->LoadURL("data:text/html,<title>three</title>");
  ASSERT_TRUE(pumpUntil([&] { return observer->calls("report").size() == 2; }));
  EXPECT_EQ(observer->calls("report")[1], "new document loading");

  // Only what this client asked for: none of the stand-in's own bindings
  // (the titles), and no domain it did not enable.
  EXPECT_TRUE(observer->heardMethod("Page.frameNavigated"));
  EXPECT_TRUE(observer->heardMethod("Runtime.executionContextCreated"));
  for (const auto& [method, params] : observer->events) {
    EXPECT_NE(method.rfind("Network.", 0), 0u) << method;
    if (method == "Runtime.bindingCalled") {
      EXPECT_NE(params.find("\"name\":\"report\""), std::string::npos) << params;
    }
  }

  // Each event came as a whole message first, as CEF's client shows it.
  EXPECT_TRUE(std::any_of(
      observer->messages.begin(), observer->messages.end(), [](const std::string& message) {
        return message.rfind("{\"method\":\"Runtime.bindingCalled\",\"params\":{", 0) == 0;
      }));
}

TEST_F(DevToolsTest, AnObserverThatTakesTheMessageGetsNoParsedEvent) {
  observer->takeMessages = true;
  send(1, "Runtime.enable", "{}");
  ASSERT_TRUE(pumpUntil([&] {
    for (const std::string& message : observer->messages) {
      if (message.find("Runtime.executionContextCreated") != std::string::npos)
        return true;
    }
    return false;
  }));
  EXPECT_TRUE(observer->events.empty());
  EXPECT_TRUE(observer->results.empty());
}

// Chromium on Linux takes the browser's language from the environment, in
// glib's order, and never from CefSettings.locale, which CEF only puts on the
// command line as --lang (libcef/common/chrome/chrome_main_delegate_cef.cc).
TEST(ApplicationLocale, IsTheEnvironmentsWhateverTheLocaleSettingSays) {
  ::setenv("LANGUAGE", "xx:fr_FR", 1);  // No "xx" pack: the next one.
  ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
  TempDir dir;
  CefSettings settings;
  settings.windowless_rendering_enabled = true;
  CefString(&settings.log_file) = dir.file("debug.log");
  CefString(&settings.root_cache_path) = dir.path().string();
  CefString(&settings.browser_subprocess_path) = ONDREL_OUTPUT_DIR "/ondrel-subprocess";
  CefString(&settings.locale) = "de-DE";
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  EXPECT_EQ(CefCommandLine::GetGlobalCommandLine()->GetSwitchValue("lang").ToString(), "de-DE");

  CefRefPtr<Client> client = new Client(new RecordingRenderHandler());
  ASSERT_TRUE(standin_test::OpenWindowless(client, "data:text/html,<body>page</body>"));
  ASSERT_TRUE(pumpUntil([&] { return !client->render->paints.empty(); }));
  CefRefPtr<Observer> observer = new Observer();
  CefRefPtr<CefRegistration> registration =
      client->browser->GetHost()->AddDevToolsMessageObserver(observer);
  const std::string message =
      R"js({"id":1,"method":"Runtime.evaluate","params":{"returnByValue":true,)js"
      R"js("expression":"Intl.DateTimeFormat().resolvedOptions().locale + '|' + )js"
      R"js(navigator.languages.join(',')"}})js";
  client->browser->GetHost()->SendDevToolsMessage(message.data(), message.size());
  ASSERT_TRUE(pumpUntil([&] { return !observer->resultTexts.empty(); }));
  // Pages are offered the pack's own languages for it.
  EXPECT_NE(observer->resultTexts[0].find(R"("value":"fr|fr-FR,fr,en-US,en")"), std::string::npos)
      << observer->resultTexts[0];

  registration = nullptr;
  client->browser->GetHost()->CloseBrowser(true);
  pumpUntil([&] { return !client->browser; });
  client = nullptr;
  CefShutdown();
}

}  // namespace

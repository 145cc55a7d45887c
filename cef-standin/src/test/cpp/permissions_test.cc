// What a Chromium page asks permission for, as CEF 134 hands it to the
// permission handler and answers the page: prompts one at a time, decisions
// that stay with their origin, and prompts a navigation takes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "RecordingRenderHandler.h"
#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "windowless_cef.h"

namespace {

using ondrel::testing::HttpTestServer;
using ondrel::testing::pumpUntil;
using ondrel::testing::RecordingRenderHandler;
using ondrel::testing::TempDir;

class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefLoadHandler,
               public CefDisplayHandler,
               public CefPermissionHandler {
 public:
  explicit Client(CefRefPtr<RecordingRenderHandler> render) : render(render) {}
  CefRefPtr<RecordingRenderHandler> render;
  CefRefPtr<CefBrowser> browser;
  int loads = 0;
  std::string title;
  bool permissions = true;  // Whether CEF gets this permission handler.

  struct Prompt {
    uint64_t id;
    std::string origin;
    uint32_t types;
    CefRefPtr<CefPermissionPromptCallback> callback;
  };
  std::vector<Prompt> prompts;  // Shown, in order.
  std::vector<std::pair<uint64_t, cef_permission_request_result_t>> dismissed;
  // Answers each prompt as it is shown, unless unset: then it waits.
  std::function<void(const Prompt&)> answer;
  // Camera and microphone requests, kept unanswered.
  std::vector<CefRefPtr<CefMediaAccessCallback>> media;

  // CefClient methods:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return render; }
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override {
    return permissions ? this : nullptr;
  }

  // CefLifeSpanHandler methods:
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }

  // CefLoadHandler methods:
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) override {
    if (frame->IsMain())
      ++loads;
  }

  // CefDisplayHandler methods:
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& changed) override {
    title = changed.ToString();
  }

  // CefPermissionHandler methods:
  bool OnShowPermissionPrompt(CefRefPtr<CefBrowser>,
                              uint64_t prompt_id,
                              const CefString& requesting_origin,
                              uint32_t requested_permissions,
                              CefRefPtr<CefPermissionPromptCallback> callback) override {
    prompts.push_back({prompt_id, requesting_origin.ToString(), requested_permissions, callback});
    if (answer)
      answer(prompts.back());
    return true;
  }
  bool OnRequestMediaAccessPermission(CefRefPtr<CefBrowser>,
                                      CefRefPtr<CefFrame>,
                                      const CefString&,
                                      uint32_t,
                                      CefRefPtr<CefMediaAccessCallback> callback) override {
    media.push_back(callback);
    return true;
  }
  void OnDismissPermissionPrompt(CefRefPtr<CefBrowser>,
                                 uint64_t prompt_id,
                                 cef_permission_request_result_t result) override {
    dismissed.emplace_back(prompt_id, result);
  }

 private:
  IMPLEMENT_REFCOUNTING(Client);
};

// A page's asks, each setting the title to what the page saw.
constexpr char kGeolocation[] =
    "navigator.geolocation.getCurrentPosition(() => document.title = 'located',"
    " e => document.title = 'error ' + e.code + ' ' + (e instanceof GeolocationPositionError))";
constexpr char kNotifications[] =
    "Notification.requestPermission().then(r => document.title = r + ' ' +"
    " Notification.permission)";
constexpr char kClipboard[] =
    "navigator.clipboard.readText().then(() => document.title = 'read',"
    " e => document.title = e.name)";
// Chromium's own geolocation, which a page reaches whatever the stand-in
// puts in its place.
constexpr char kChromiumsGeolocation[] =
    "Geolocation.prototype.getCurrentPosition.call(navigator.geolocation,"
    " () => document.title = 'located',"
    " e => document.title = 'its own error ' + e.code)";
constexpr char kCamera[] =
    "navigator.mediaDevices.getUserMedia({video: true}).then(() => document.title = 'camera',"
    " e => document.title = e.name)";
constexpr char kQuery[] =
    "navigator.permissions.query({name: '%s'}).then(s => document.title = 'state ' + s.state)";

class PermissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standin_test::StartWindowlessCef(dir));
    client = new Client(new RecordingRenderHandler());
    ASSERT_TRUE(standin_test::OpenWindowless(client, "about:blank"));
    ASSERT_TRUE(pumpUntil([&] { return client->browser && client->loads > 0; }));
  }
  void TearDown() override {
    if (client->browser)
      client->browser->GetHost()->CloseBrowser(true);
    pumpUntil([&] { return !client->browser; });
    client = nullptr;
    CefShutdown();
  }

  // A server of plain pages: each one an origin of its own.
  static HttpTestServer::Response page(const std::string&) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<title>page</title>";
    return response;
  }
  void load(const std::string& url) {
    const int before = client->loads;
    client->browser->GetMainFrame()->LoadURL(url);
    ASSERT_TRUE(pumpUntil([&] { return client->loads > before; }));
  }
  // Runs |script| and waits for the title it sets.
  std::string run(const std::string& script) {
    client->title.clear();
    client->browser->GetMainFrame()->ExecuteJavaScript(script, "", 0);
    if (!pumpUntil([&] { return !client->title.empty() && client->title != "page"; }))
      return "(no title)";
    return client->title;
  }
  static std::string query(const char* name) {
    char script[256];
    std::snprintf(script, sizeof script, kQuery, name);
    return script;
  }

  TempDir dir;
  CefRefPtr<Client> client;
};

TEST_F(PermissionsTest, WhatIsDecidedReachesThePageAndStaysWithTheOrigin) {
  struct Case {
    const char* ask;
    cef_permission_request_result_t result;
    uint32_t type;
    const char* seen;   // The page's answer.
    const char* state;  // navigator.permissions.query's after it, or none.
  };
  const Case cases[] = {
      // Granted, a location still fails: CEF on Linux has none to give.
      {kGeolocation, CEF_PERMISSION_RESULT_ACCEPT, CEF_PERMISSION_TYPE_GEOLOCATION, "error 2 true",
       "geolocation"},
      {kGeolocation, CEF_PERMISSION_RESULT_DENY, CEF_PERMISSION_TYPE_GEOLOCATION, "error 1 true",
       "geolocation"},
      {kNotifications, CEF_PERMISSION_RESULT_ACCEPT, CEF_PERMISSION_TYPE_NOTIFICATIONS,
       "granted granted", "notifications"},
      {kNotifications, CEF_PERMISSION_RESULT_DENY, CEF_PERMISSION_TYPE_NOTIFICATIONS,
       "denied denied", "notifications"},
      {kNotifications, CEF_PERMISSION_RESULT_DISMISS, CEF_PERMISSION_TYPE_NOTIFICATIONS,
       "default default", nullptr},
      {kClipboard, CEF_PERMISSION_RESULT_DENY, CEF_PERMISSION_TYPE_CLIPBOARD, "NotAllowedError",
       "clipboard-read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ask) + " answered " + std::to_string(c.result));
    HttpTestServer server(page);  // An origin of its own.
    load(server.url("/"));
    client->prompts.clear();
    client->dismissed.clear();
    client->answer = [&](const Client::Prompt& prompt) { prompt.callback->Continue(c.result); };
    EXPECT_EQ(run(c.ask), c.seen);
    ASSERT_EQ(client->prompts.size(), 1u);
    EXPECT_EQ(client->prompts[0].origin, server.url("/"));
    EXPECT_EQ(client->prompts[0].types, c.type);
    // The handler hears each prompt's end, its own answer too.
    ASSERT_EQ(client->dismissed.size(), 1u);
    EXPECT_EQ(client->dismissed[0].first, client->prompts[0].id);
    EXPECT_EQ(client->dismissed[0].second, c.result);

    // Accepted or denied, the origin keeps it, in a new document too, and
    // nobody is asked again; dismissed, it asks again.
    load(server.url("/again"));
    EXPECT_EQ(run(c.ask), c.seen);
    EXPECT_EQ(client->prompts.size(), c.state ? 1u : 2u);
    if (c.state) {
      EXPECT_EQ(run(query(c.state)),
                std::string("state ") +
                    (c.result == CEF_PERMISSION_RESULT_ACCEPT ? "granted" : "denied"));
    }
  }
  // Prompt ids count on across the browser's prompts.
  EXPECT_GT(client->prompts.back().id, 1u);
}

TEST_F(PermissionsTest, WithoutAHandlerThePromptIsIgnored) {
  client->permissions = false;
  HttpTestServer server(page);
  load(server.url("/"));
  EXPECT_EQ(run(kGeolocation), "error 1 true");
  EXPECT_EQ(run(kNotifications), "default default");
  EXPECT_EQ(run(kClipboard), "NotAllowedError");
  // Ignored leaves nothing behind: a handler is asked the next time.
  client->permissions = true;
  client->answer = [](const Client::Prompt& prompt) {
    prompt.callback->Continue(CEF_PERMISSION_RESULT_ACCEPT);
  };
  EXPECT_EQ(run(kNotifications), "granted granted");
  EXPECT_EQ(client->prompts.size(), 1u);
}

TEST_F(PermissionsTest, OnePromptIsShownAtATimeAndANavigationTakesItAway) {
  HttpTestServer server(page);
  load(server.url("/"));
  // Asked at once, the second waits for the first to be decided; the
  // same question again waits for the same answer.
  client->browser->GetMainFrame()->ExecuteJavaScript(
      std::string(kGeolocation) + "; " + kNotifications + "; " +
          "Notification.requestPermission().then(r => window.again = r)",
      "", 0);
  ASSERT_TRUE(pumpUntil([&] { return client->prompts.size() == 1; }));
  EXPECT_EQ(client->prompts[0].types, static_cast<uint32_t>(CEF_PERMISSION_TYPE_GEOLOCATION));
  client->prompts[0].callback->Continue(CEF_PERMISSION_RESULT_DISMISS);
  ASSERT_TRUE(pumpUntil([&] { return client->prompts.size() == 2; }));
  EXPECT_EQ(client->prompts[1].types, static_cast<uint32_t>(CEF_PERMISSION_TYPE_NOTIFICATIONS));
  // The geolocation's, dismissed.
  EXPECT_TRUE(pumpUntil([&] { return client->title == "error 1 true"; })) << client->title;

  // The page goes before the prompt is decided: the handler hears it was
  // ignored, and its callback does nothing any more.
  load(server.url("/next"));
  ASSERT_EQ(client->dismissed.size(), 2u);
  EXPECT_EQ(client->dismissed[1].first, client->prompts[1].id);
  EXPECT_EQ(client->dismissed[1].second, CEF_PERMISSION_RESULT_IGNORE);
  client->prompts[1].callback->Continue(CEF_PERMISSION_RESULT_ACCEPT);
  // Nothing was kept of it: the next request is a prompt of its own.
  client->answer = [](const Client::Prompt& prompt) {
    prompt.callback->Continue(CEF_PERMISSION_RESULT_DENY);
  };
  EXPECT_EQ(run(kNotifications), "denied denied");
  EXPECT_EQ(client->prompts.size(), 3u);
  EXPECT_EQ(client->dismissed.size(), 3u);

  // A callback let go unanswered leaves its prompt shown until the page goes.
  client->answer = nullptr;
  client->browser->GetMainFrame()->ExecuteJavaScript(kGeolocation, "", 0);
  ASSERT_TRUE(pumpUntil([&] { return client->prompts.size() == 4; }));
  client->prompts[3].callback = nullptr;
  load(server.url("/last"));
  ASSERT_EQ(client->dismissed.size(), 4u);
  EXPECT_EQ(client->dismissed[3].second, CEF_PERMISSION_RESULT_IGNORE);
}

// Granted, a location fails at once as unavailable, as CEF on Linux has no
// source of one, however the page asks: Chromium never starts its network
// location provider, which would ask Google's service.
TEST_F(PermissionsTest, AGrantedLocationIsUnavailableAtOnceWithoutTheNetwork) {
  HttpTestServer server(page);
  load(server.url("/"));
  client->answer = [](const Client::Prompt& prompt) {
    prompt.callback->Continue(CEF_PERMISSION_RESULT_ACCEPT);
  };
  EXPECT_EQ(run(kGeolocation), "error 2 true");
  EXPECT_EQ(run(kChromiumsGeolocation), "its own error 2");
  EXPECT_EQ(run("navigator.geolocation.watchPosition(() => document.title = 'located',"
                " e => document.title = 'watched ' + e.code)"),
            "watched 2");
  EXPECT_EQ(client->prompts.size(), 1u);
  EXPECT_EQ(ondrel::testing::linesWith(ondrel::testing::readFile(dir.file("debug.log")),
                                       "services/device/geolocation"),
            std::vector<std::string>{});
}

// A camera's request whose document went is CEF's no more: answered late,
// it grants nothing, to that origin's later documents neither.
TEST_F(PermissionsTest, ACameraRequestWhoseDocumentWentGrantsNothing) {
  HttpTestServer server(page);
  load(server.url("/"));
  client->browser->GetMainFrame()->ExecuteJavaScript(kCamera, "", 0);
  ASSERT_TRUE(pumpUntil([&] { return client->media.size() == 1; }));
  load(server.url("/next"));
  client->media[0]->Continue(CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE);
  load(server.url("/later"));  // Whatever the answer did is done by now.
  EXPECT_EQ(run(query("camera")), "state prompt");
  // Asked again in the new document, as CEF asks every time.
  client->title.clear();
  client->browser->GetMainFrame()->ExecuteJavaScript(kCamera, "", 0);
  ASSERT_TRUE(pumpUntil([&] { return client->media.size() == 2; }));
  client->media[1]->Cancel();
  EXPECT_TRUE(pumpUntil([&] { return client->title == "NotAllowedError"; })) << client->title;
}

}  // namespace

// The stand-in's machinery is none of the page's: it sees no name of it,
// on the window or in any of its frames, and whatever it calls answers none
// of its own prompts.
TEST_F(PermissionsTest, APageSeesNoneOfTheStandInsMachineryAndCannotAnswerItsOwnPrompt) {
  HttpTestServer server([](const std::string&) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<title>page</title><iframe src=\"about:blank\"></iframe>";
    return response;
  });
  load(server.url("/"));
  EXPECT_EQ(run("const names = w => Object.getOwnPropertyNames(w).concat("
                "Object.getOwnPropertyNames(Object.getPrototypeOf(w)));"
                "const seen = names(window).concat(names(frames[0]))"
                "  .filter(n => /standin/i.test(n));"
                "document.title = 'seen [' + seen.join(',') + '] ' + typeof __standinPermission"
                "  + ' ' + typeof __standinPermissionAnswer"),
            "seen [] undefined undefined");
  // The prompt waits for the client, whatever the page tries meanwhile.
  client->browser->GetMainFrame()->ExecuteJavaScript(kNotifications, "", 0);
  ASSERT_TRUE(pumpUntil([&] { return client->prompts.size() == 1; }));
  EXPECT_EQ(run("for (const n of Object.getOwnPropertyNames(window))"
                "  if (/standin/i.test(n)) try { window[n](1, 'granted'); } catch (e) {}"
                "document.title = 'tried'"),
            "tried");
  client->title.clear();
  client->prompts[0].callback->Continue(CEF_PERMISSION_RESULT_DENY);
  EXPECT_TRUE(pumpUntil([&] { return client->title == "denied denied"; })) << client->title;
}

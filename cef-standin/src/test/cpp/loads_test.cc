// A Chromium page's loads as CEF 134 tells them, whether or not the client
// has a request handler: the browser's first address is one load, as any
// later one is (libcef/browser/browser_contents_delegate.cc).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "RecordingRenderHandler.h"
#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "include/cef_request_handler.h"
#include "windowless_cef.h"

namespace {

using ondrel::testing::HttpTestServer;
using ondrel::testing::pumpUntil;
using ondrel::testing::RecordingRenderHandler;
using ondrel::testing::TempDir;

class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefLoadHandler,
               public CefRequestHandler {
 public:
  explicit Client(CefRefPtr<RecordingRenderHandler> render) : render(render) {}
  CefRefPtr<RecordingRenderHandler> render;
  CefRefPtr<CefBrowser> browser;
  bool requests = false;      // Whether CEF gets this request handler.
  std::atomic<int> asked{0};  // Requests it was asked about (IO thread).
  // Bad certificates it was asked about, each callback kept unanswered.
  std::vector<CefRefPtr<CefCallback>> certificates;
  // The main frame's loads, as "start URL", "end URL STATUS", "error URL CODE".
  std::vector<std::string> loads;

  // CefClient methods:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return render; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return requests ? this : nullptr; }

  // CefRequestHandler methods:
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>,
                                                                 CefRefPtr<CefFrame>,
                                                                 CefRefPtr<CefRequest>,
                                                                 bool,
                                                                 bool,
                                                                 const CefString&,
                                                                 bool&) override {
    ++asked;
    return nullptr;
  }

  bool OnCertificateError(CefRefPtr<CefBrowser>,
                          cef_errorcode_t,
                          const CefString&,
                          CefRefPtr<CefSSLInfo>,
                          CefRefPtr<CefCallback> callback) override {
    certificates.push_back(callback);
    return true;
  }

  // CefLifeSpanHandler methods:
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override { browser = created; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }

  // CefLoadHandler methods:
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType) override {
    if (frame->IsMain())
      loads.push_back("start " + frame->GetURL().ToString());
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int status) override {
    if (frame->IsMain())
      loads.push_back("end " + frame->GetURL().ToString() + " " + std::to_string(status));
  }
  void OnLoadError(CefRefPtr<CefBrowser>,
                   CefRefPtr<CefFrame> frame,
                   ErrorCode code,
                   const CefString&,
                   const CefString& url) override {
    if (frame->IsMain())
      loads.push_back("error " + url.ToString() + " " + std::to_string(code));
  }

 private:
  IMPLEMENT_REFCOUNTING(Client);
};

class LoadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(standin_test::StartWindowlessCef(dir)); }
  void TearDown() override {
    if (client && client->browser)
      client->browser->GetHost()->CloseBrowser(true);
    if (client)
      pumpUntil([&] { return !client->browser; });
    client = nullptr;
    CefShutdown();
  }
  // The loads told until |count| of them are.
  bool waitForLoads(size_t count) {
    return pumpUntil([&] { return client->loads.size() >= count; });
  }

  TempDir dir;
  CefRefPtr<Client> client = new Client(new RecordingRenderHandler());
};

// A request handler from the creation on has every request asked about
// before it goes, the first address's too; one that comes later, from the
// next load on. Neither adds a load.
TEST_F(LoadsTest, TheFirstAddressIsOneLoadWhenEverARequestHandlerComes) {
  HttpTestServer server([](const std::string& path) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<title>" + path + "</title>";
    return response;
  });
  const std::string next = server.url("/next");
  enum class Handler { kNone, kFromCreation, kAfterFirstLoad };
  struct Case {
    const char* name;
    std::string first;
    Handler handler;
  };
  const std::string page = server.url("/first");
  const std::string data = "data:text/html,%3Cp%3Eone%3C/p%3E";
  for (const Case& c : {Case{"about:blank", "about:blank", Handler::kNone},
                        Case{"about:blank, handler", "about:blank", Handler::kFromCreation},
                        Case{"about:blank, handler later", "about:blank", Handler::kAfterFirstLoad},
                        Case{"a server's page", page, Handler::kNone},
                        Case{"a server's page, handler", page, Handler::kFromCreation},
                        Case{"a server's page, handler later", page, Handler::kAfterFirstLoad},
                        Case{"a data: URL, handler", data, Handler::kFromCreation}}) {
    SCOPED_TRACE(c.name);
    client = new Client(new RecordingRenderHandler());
    client->requests = c.handler == Handler::kFromCreation;
    ASSERT_TRUE(standin_test::OpenWindowless(client, c.first));
    ASSERT_TRUE(waitForLoads(2));
    if (c.handler == Handler::kAfterFirstLoad)
      client->requests = true;
    // A load asked for once the first ended comes next, nothing between.
    client->browser->GetMainFrame()->LoadURL(next);
    ASSERT_TRUE(waitForLoads(4));
    EXPECT_EQ(client->loads,
              (std::vector<std::string>{"start " + c.first, "end " + c.first + " 200",
                                        "start " + next, "end " + next + " 200"}));
    // The server's pages were asked about once there was a handler.
    EXPECT_EQ(client->asked > 0, c.handler != Handler::kNone);
    client->browser->GetHost()->CloseBrowser(true);
    ASSERT_TRUE(pumpUntil([&] { return !client->browser; }));
  }
}

// A certificate's callback belongs to the navigation that asked: once
// another page took its place, letting it through trusts nothing, and the
// certificate is asked about again (Chrome's SSLErrorHandler goes with the
// navigation).
TEST_F(LoadsTest, ACertificateLetThroughAfterItsNavigationWentTrustsNothing) {
  auto pages = [](const HttpTestServer::Request& request) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<title>" + request.path + "</title>";
    return response;
  };
  HttpTestServer untrusted(pages, HttpTestServer::Certificate{});
  HttpTestServer plain([](const std::string& path) {
    HttpTestServer::Response response;
    response.headers = {{"Content-Type", "text/html"}};
    response.body = "<title>" + path + "</title>";
    return response;
  });
  client->requests = true;
  ASSERT_TRUE(standin_test::OpenWindowless(client, "about:blank"));
  ASSERT_TRUE(waitForLoads(2));
  const std::string secure = untrusted.url("/");
  client->browser->GetMainFrame()->LoadURL(secure);
  ASSERT_TRUE(pumpUntil([&] { return client->certificates.size() == 1; }));
  const std::string elsewhere = plain.url("/elsewhere");
  client->browser->GetMainFrame()->LoadURL(elsewhere);
  ASSERT_TRUE(pumpUntil([&] {
    return !client->loads.empty() && client->loads.back() == "end " + elsewhere + " 200";
  }));
  client->certificates[0]->Continue();
  client->loads.clear();
  client->browser->GetMainFrame()->LoadURL(secure);
  ASSERT_TRUE(pumpUntil([&] { return client->certificates.size() == 2; }))
      << "let through untold: " << ::testing::PrintToString(client->loads);
  client->certificates[1]->Cancel();
}

}  // namespace

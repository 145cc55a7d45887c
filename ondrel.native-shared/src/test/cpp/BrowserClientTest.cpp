// The browser client against the stand-in CEF.
#include <gtest/gtest.h>

#include <algorithm>

#include "BrowserClient.h"
#include "CefUtil.h"
#include "ExtendedBrowserClient.h"
#include "RecordingRenderHandler.h"
#include "TestSupport.h"
#include "standin_probe.h"

namespace {

using namespace ondrel::testing;
using ondrel::BrowserClient;
using ondrel::ExtendedBrowserClient;

// Runs a BrowserClient inside a started runtime and checks both its ends: the calls a browser
// received, read from the probe by browser id, and the lines in the debug log. create() asks CEF
// for a browser with whatever |client| then holds, so a test with its own client puts it there
// first. The browser comes to exist later, as the message loop turns, hence the pumpUntil waits
// before a test looks. Paints arrive in the shared |render|. The runtime starts before the test
// body and stops after it, once the fixture has dropped its client.
class BrowserClientTest : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, though TearDown still runs.
  void SetUp() override { ASSERT_TRUE(ondrel::CefUtil::initialize(dir.path().string())); }
  void TearDown() override {
    // The reference goes before CEF stops, as CEF wants its objects released by then. A test's
    // second name for the client, such as |permissive|, is a local of the body and has gone
    // already.
    client = nullptr;
    ondrel::CefUtil::shutdown();
  }

  // A failed assertion in here leaves create() alone: the test that called it goes on to its next
  // wait.
  void create(const std::string& url = "about:blank") {
    CefWindowInfo info;
    info.SetAsWindowless(0);
    ASSERT_TRUE(
        CefBrowserHost::CreateBrowser(info, client, url, CefBrowserSettings(), nullptr, nullptr));
  }

  // The calls browser |id| received after |skip| of them.
  std::vector<std::string> callsAfter(int id, size_t skip) {
    auto calls = standin::probe::Calls(id);
    // Erasing past the end would be undefined, so |skip| is capped: with 3 calls and a |skip| of 5
    // the result is empty.
    calls.erase(calls.begin(), calls.begin() + std::min(skip, calls.size()));
    return calls;
  }

  // The log is asked for at each call, so a pumpUntil condition can wait for a line to appear. A
  // leading "] " in |text| ties the match to the start of the message, right after the line's
  // prefix.
  std::vector<std::string> logged(const std::string& text) {
    return linesWith(dir.debugLog(), text);
  }

  // The order matters: |client| is built from |render|, which must therefore be declared before
  // it. The directory is destroyed last, so the log can be read as long as the test runs.
  ExtractionDir dir;
  CefRefPtr<RecordingRenderHandler> render = new RecordingRenderHandler();
  CefRefPtr<BrowserClient> client = new BrowserClient(render);
};

// Nothing calls create() here: each request has to stop in the client, yet the input and
// navigation calls still leave their line.
TEST_F(BrowserClientTest, WithoutABrowserNothingReachesCefButTheVerboseLines) {
  EXPECT_FALSE(client->isBrowserAvailable());
  client->wasResized();
  client->sendMouseMoveEvent(1, 2, false);
  client->sendMouseWheelEvent(1, 2, 3, 4);
  client->sendMouseClickEvent(1, 2, false, 1);
  client->reload(true);
  client->loadURL("standin:color/123456");
  client->closeBrowser();
  // There is no event to wait for when nothing should happen, so a few turns of the loop give
  // posted work its chance to run.
  for (int i = 0; i < 5; ++i)
    ondrel::CefUtil::doMessageLoopWork();

  EXPECT_TRUE(standin::probe::Calls(1).empty());
  EXPECT_TRUE(render->events.empty());
  for (const char* text :
       {"sendMouseMoveEvent", "sendMouseWheelEvent", "sendMouseClickEvent",
        "reloading current browser page", "navigating to new page: standin:color/123456"}) {
    const auto lines = logged(std::string("] ") + text);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_NE(lines[0].find(":VERBOSE1:BrowserClient.cpp("), std::string::npos);
  }
  // reload(true) logged the general reload line above; the one about the cache comes when a
  // browser is there to reload, as the next test shows.
  EXPECT_TRUE(logged("reload ignores cache").empty());
}

TEST_F(BrowserClientTest, InputReloadAndNavigationReachCefAsMapped) {
  create();
  // Waiting for the first paint as well lets the calls of the start-up go by, so that |before|
  // counts them out.
  ASSERT_TRUE(pumpUntil([&] { return client->isBrowserAvailable() && !render->paints.empty(); }));
  const size_t before = standin::probe::Calls(1).size();

  // The caller names no button and no modifiers; the client fills them in, as button=0 and
  // modifiers=16 below. The third argument becomes |up|, the fourth the click count.
  client->sendMouseClickEvent(10, 20, false, 1);
  client->sendMouseClickEvent(10, 20, true, 2);
  client->sendMouseMoveEvent(-5, 6, true);
  client->sendMouseMoveEvent(7, 8, false);
  client->sendMouseWheelEvent(1, 2, 0, -120);
  client->reload(false);
  client->reload(true);
  // An empty address is passed on as it is, and gives the bare "LoadURL url=" below.
  client->loadURL("");
  client->loadURL("standin:color/0000ff");

  // The list is compared whole and in order, so an extra call fails the test as surely as a
  // missing one.
  EXPECT_EQ(callsAfter(1, before),
            (std::vector<std::string>{
                "SendMouseClickEvent x=10 y=20 modifiers=16 button=0 up=0 count=1",
                "SendMouseClickEvent x=10 y=20 modifiers=16 button=0 up=1 count=2",
                "SendMouseMoveEvent x=-5 y=6 modifiers=0 leave=1",
                "SendMouseMoveEvent x=7 y=8 modifiers=0 leave=0",
                "SendMouseWheelEvent x=1 y=2 modifiers=0 dx=0 dy=-120",
                "Reload",
                "ReloadIgnoreCache",
                "LoadURL url=",
                "LoadURL url=standin:color/0000ff",
            }));
  EXPECT_EQ(logged("] reload ignores cache").size(), 1u);
  EXPECT_EQ(logged("] navigating to new page: standin:color/0000ff").size(), 1u);
}

TEST_F(BrowserClientTest, LoadEventsAreLoggedAtInfo) {
  create("standin:color/00ff00");
  // The first load must have ended before the next begins, or the lines of the two could mix and
  // the fixed order below would not hold.
  ASSERT_TRUE(pumpUntil([&] { return !logged("isLoading = 0").empty(); }));
  client->loadURL("http://nowhere.invalid/");
  ASSERT_TRUE(pumpUntil([&] { return logged("isLoading = 0").size() == 2; }));
  // Another browser's error (a popup CEF opened with this client) is not told.
  client->OnLoadError(nullptr, nullptr, ERR_FAILED, "", "x");

  std::vector<std::string> ours;
  // What stands before "] " varies from run to run; the 2 skips the bracket and the space, leaving
  // the bare message.
  for (const auto& line : logged(":INFO:BrowserClient.cpp("))
    ours.push_back(line.substr(line.find("] ") + 2));
  EXPECT_EQ(ours, (std::vector<std::string>{
                      "browser created: 1",
                      "OnLoadingStateChange, isLoading = 1",
                      "OnLoadStart",
                      "OnLoadEnd, httpStatusCode = 200",
                      "OnLoadingStateChange, isLoading = 0",
                      "OnLoadingStateChange, isLoading = 1",
                      "OnLoadError: ERR_NAME_NOT_RESOLVED",
                      // Chrome's error page, shown in its place, loads.
                      "OnLoadEnd, httpStatusCode = 0",
                      "OnLoadingStateChange, isLoading = 0",
                  }));
}

// A client without the guard against popups: CEF then opens them with the
// same client, and only the client's other checks keep them out. With the
// extensions: they send every mouse button.
class PermissiveClient : public ExtendedBrowserClient {
 public:
  using ExtendedBrowserClient::ExtendedBrowserClient;

  // False lets CEF go on and open the popup. The client argument is left untouched, so the popup
  // gets this same client.
  bool OnBeforePopup(CefRefPtr<CefBrowser>,
                     CefRefPtr<CefFrame>,
                     int,
                     const CefString& url,
                     const CefString&,
                     WindowOpenDisposition,
                     bool,
                     const CefPopupFeatures&,
                     CefWindowInfo&,
                     CefRefPtr<CefClient>&,
                     CefBrowserSettings&,
                     CefRefPtr<CefDictionaryValue>&,
                     bool*) override {
    asked.push_back(url.ToString());
    return false;
  }
  // The id is noted before the base class decides whether the browser is its own, so |ids| also
  // holds browsers that the client does not take.
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override {
    ids.push_back(created->GetIdentifier());
    ExtendedBrowserClient::OnAfterCreated(created);
  }

  std::vector<std::string> asked;
  std::vector<int> ids;
};

// Records the links the page opens in another tab or window.
class TabRequests : public CefRequestHandler {
 public:
  // False lets the navigation go on; the request is noted as the address, a space and the
  // disposition's number.
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser>,
                        CefRefPtr<CefFrame>,
                        const CefString& url,
                        WindowOpenDisposition disposition,
                        bool) override {
    opened.push_back(url.ToString() + " " + std::to_string(disposition));
    return false;
  }
  std::vector<std::string> opened;
  IMPLEMENT_REFCOUNTING(TabRequests);
};

class ClientWithTabRequests : public PermissiveClient {
 public:
  using PermissiveClient::PermissiveClient;
  // The same handler is given out at every call, so all requests end up in one list.
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return requests; }
  CefRefPtr<TabRequests> requests = new TabRequests();
};

TEST_F(BrowserClientTest, APopupIsLoadedInTheBrowserItselfAndNoneOpens) {
  create(
      "data:text/html,<title>opener</title><script>window.open('standin:color/00ff00')"
      "</script>");
  // The last paint is the one that counts: the opener's own page may have painted before. Green
  // from 00ff00 reads as blue 0, green 0xFF, red 0, alpha 0xFF.
  ASSERT_TRUE(pumpUntil([&] {
    return !render->paints.empty() && render->paints.back().pixel(0, 0) == bgra(0, 0xFF, 0, 0xFF);
  }));
  EXPECT_EQ(logged("browser created: ").size(), 1u);
  EXPECT_TRUE(logged("opens a popup").empty());
}

// As in a windowless CEF, a link opened with the middle button or a
// modifier asks no popup: the browser loads it itself.
TEST_F(BrowserClientTest, ALinkOpenedInAnotherTabLoadsInTheBrowserAndAsksNoPopup) {
  // Two names for one object: |client| is what create() and the fixture use, |tabs| reaches the
  // recorded lists and the click that takes a button.
  CefRefPtr<ClientWithTabRequests> tabs = new ClientWithTabRequests(render);
  client = tabs;
  // Without a margin and with a link 40 pixels high, the click at 20, 20 is sure to land on the
  // link.
  create(
      "data:text/html,<body style=\"margin:0\"><a href=\"standin:color/00ff00\" "
      "style=\"display:block;height:40px\">link</a>");
  ASSERT_TRUE(pumpUntil([&] { return !logged("OnLoadEnd").empty(); }));
  // A click is a press and a release at the same place; the fourth argument tells them apart.
  tabs->sendMouseClickEvent(20, 20, MBT_MIDDLE, false, 1, EVENTFLAG_MIDDLE_MOUSE_BUTTON);
  tabs->sendMouseClickEvent(20, 20, MBT_MIDDLE, true, 1, EVENTFLAG_MIDDLE_MOUSE_BUTTON);
  ASSERT_TRUE(pumpUntil([&] {
    return !render->paints.empty() && render->paints.back().pixel(0, 0) == bgra(0, 0xFF, 0, 0xFF);
  }));
  EXPECT_EQ(tabs->requests->opened,
            std::vector<std::string>{"standin:color/00ff00 " +
                                     std::to_string(CEF_WOD_NEW_BACKGROUND_TAB)});
  EXPECT_TRUE(tabs->asked.empty());
  EXPECT_EQ(tabs->ids.size(), 1u);
}

TEST_F(BrowserClientTest, APopupOpenedAnywayReachesNoHandlerOfTheClient) {
  CefRefPtr<PermissiveClient> permissive = new PermissiveClient(render);
  client = permissive;
  create("data:text/html,<script>window.open('standin:color/00ff00')</script>");
  // Two ids mean that the opener and the popup both exist.
  ASSERT_TRUE(pumpUntil([&] { return permissive->ids.size() == 2; }));
  EXPECT_EQ(permissive->asked, std::vector<std::string>{"standin:color/00ff00"});
  // The first browser stays the client's: the second's creation names it.
  EXPECT_EQ(logged("] browser created: 1").size(), 2u);
  // Its loads are not this client's either: the popup has loaded once it
  // painted, and only the opener's load is told.
  const auto green = [&] {
    // Both browsers paint into |render| and either may paint last, so one green paint anywhere in
    // the list is enough.
    return std::any_of(render->paints.begin(), render->paints.end(), [](const auto& paint) {
      return paint.pixel(0, 0) == bgra(0, 0xFF, 0, 0xFF);
    });
  };
  ASSERT_TRUE(pumpUntil([&] { return green() && !logged("OnLoadEnd").empty(); }));
  EXPECT_EQ(logged("OnLoadEnd").size(), 1u);
}

TEST_F(BrowserClientTest, SecondBrowserForTheSameClientIsNotTaken) {
  create("standin:color/000001");
  create("standin:color/000002");
  // Both lines name browser 1: the second creation is logged too, but with the browser the client
  // already had.
  ASSERT_TRUE(pumpUntil([&] { return logged("browser created: ").size() == 2; }));
  EXPECT_EQ(logged("] browser created: 1").size(), 2u);
  const auto resizes = [](int id) {
    const auto calls = standin::probe::Calls(id);
    return std::count(calls.begin(), calls.end(), "WasResized");
  };
  // Browser 1 was told of its size twice while the two were made, browser 2 not at all. The
  // wasResized() below then takes browser 1 from 2 to 3.
  EXPECT_EQ(resizes(1), 2);
  EXPECT_EQ(resizes(2), 0);
  client->wasResized();
  EXPECT_EQ(resizes(1), 3);
}

// Closed before CEF has made it, a browser is closed once it exists: it
// never lives on, painting, with nobody to close it.
TEST_F(BrowserClientTest, ABrowserClosedBeforeItExistsIsClosedWhenItDoes) {
  create("standin:color/123456");
  // The loop has not turned since create(), so there is no browser yet and the request to close
  // has to be remembered.
  client->closeBrowser();
  ASSERT_TRUE(pumpUntil([&] {
    const auto calls = standin::probe::Calls(1);
    return std::count(calls.begin(), calls.end(), "CloseBrowser force=1") == 1;
  }));
  EXPECT_FALSE(client->isBrowserAvailable());
  // The late browser is closed without being taken as the client's, so no creation is logged.
  EXPECT_TRUE(logged("browser created: ").empty());
  ASSERT_TRUE(pumpUntil([&] { return client->HasOneRef(); }));  // CEF let go.
}

TEST_F(BrowserClientTest, CloseTwiceClosesOnceAndTheClientGoesWhenAllLetGo) {
  create();
  ASSERT_TRUE(pumpUntil([&] { return client->isBrowserAvailable(); }));
  client->closeBrowser();
  EXPECT_FALSE(client->isBrowserAvailable());
  client->closeBrowser();
  client->reload(false);
  // Read without turning the loop: the close has reached CEF by the time closeBrowser() returns.
  // As it is also the last call, the second close and the reload went nowhere.
  const auto calls = standin::probe::Calls(1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CloseBrowser force=1"), 1);
  EXPECT_EQ(calls.back(), "CloseBrowser force=1");

  ASSERT_TRUE(pumpUntil([&] { return client->HasOneRef(); }));  // CEF let go.
  EXPECT_TRUE(logged("destroying BrowserClient").empty());
  // The last reference goes here and the destructor runs at once, so its line can be looked for
  // without waiting.
  client = nullptr;
  const auto destroyed = logged("] destroying BrowserClient");
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_NE(destroyed[0].find(":VERBOSE1:BrowserClient.cpp("), std::string::npos);
}

// A browser CEF closed itself, not through the client: after OnBeforeClose
// nothing more reaches it, whoever else still holds it.
TEST_F(BrowserClientTest, ABrowserClosedByCefIsLetGoAndNothingReachesItAfter) {
  class KeepingClient : public BrowserClient {
   public:
    using BrowserClient::BrowserClient;
    // The base class takes the browser first; |kept| is a further reference that outlives the
    // client's own.
    void OnAfterCreated(CefRefPtr<CefBrowser> created) override {
      BrowserClient::OnAfterCreated(created);
      kept = created;
    }
    CefRefPtr<CefBrowser> kept;
  };
  CefRefPtr<KeepingClient> keeping = new KeepingClient(render);
  client = keeping;
  create();
  ASSERT_TRUE(pumpUntil([&] { return client->isBrowserAvailable() && keeping->kept; }));
  // Closing through the host goes round the client, which learns of it from CEF.
  keeping->kept->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] {
    const auto calls = standin::probe::Calls(1);
    return std::count(calls.begin(), calls.end(), "OnBeforeClose") == 1;
  }));
  EXPECT_FALSE(client->isBrowserAvailable());
  const size_t closed = standin::probe::Calls(1).size();
  client->wasResized();
  client->sendMouseClickEvent(10, 20, false, 1);
  client->reload(false);
  client->loadURL("standin:color/123456");
  client->closeBrowser();
  for (int i = 0; i < 5; ++i)
    ondrel::CefUtil::doMessageLoopWork();
  EXPECT_EQ(callsAfter(1, closed), std::vector<std::string>{});
  // Both references must go before the wait: a browser holds its client, so |kept| would keep the
  // two alive in a circle, and |keeping| counts as a second reference to the client.
  keeping->kept = nullptr;
  keeping = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return client->HasOneRef(); }));  // CEF let go.
}

}  // namespace

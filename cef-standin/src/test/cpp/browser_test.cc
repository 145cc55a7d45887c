// The simulated browsers: creation, loads, geometry, paint, input, closing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "RecordingRenderHandler.h"
#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_client.h"
#include "standin_probe.h"

namespace {

using ondrel::testing::bgra;
using ondrel::testing::pumpUntil;
using ondrel::testing::RecordingRenderHandler;
using ondrel::testing::TempDir;

// Records life-span and load events into the render handler's event list,
// so one list shows the order of everything CEF called.
class RecordingClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler {
 public:
  // The client shares the fixture's render handler, so its events and the paint and geometry calls
  // land in one list in the order they happened.
  explicit RecordingClient(CefRefPtr<RecordingRenderHandler> render) : render(render) {}

  CefRefPtr<RecordingRenderHandler> render;
  CefRefPtr<CefBrowser> browser;
  bool closed = false;
  // True makes DoClose call the close off: the browser stays valid and OnBeforeClose does not
  // come. It may be changed between closes, as it is read afresh at each one.
  bool keepOpen = false;  // DoClose's answer.

  // CefClient methods:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return render; }

  // CefLifeSpanHandler methods:
  void OnAfterCreated(CefRefPtr<CefBrowser> created) override {
    browser = created;
    add("OnAfterCreated " + std::to_string(created->GetIdentifier()));
  }
  bool DoClose(CefRefPtr<CefBrowser>) override {
    add("DoClose");
    return keepOpen;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    add("OnBeforeClose");
    closed = true;
    // The browser holds this client and the client holds the browser; letting go here breaks that
    // circle. A test that needs the browser or its host after closing must copy the reference
    // beforehand.
    browser = nullptr;
  }

  // CefLoadHandler methods:
  void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool loading, bool, bool) override {
    add("OnLoadingStateChange " + std::to_string(loading));
  }
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType type) override {
    add("OnLoadStart main=" + std::to_string(frame->IsMain()) + " type=" + std::to_string(type));
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int status) override {
    add("OnLoadEnd " + std::to_string(status));
  }
  void OnLoadError(CefRefPtr<CefBrowser>,
                   CefRefPtr<CefFrame>,
                   ErrorCode code,
                   const CefString& text,
                   const CefString& url) override {
    add("OnLoadError " + std::to_string(code) + " " + text.ToString() + " " + url.ToString());
  }

 private:
  void add(const std::string& event) { render->events.push_back(event); }

  IMPLEMENT_REFCOUNTING(RecordingClient);
};

// Starts and ends CEF around every test. CefInitialize succeeds once per process, so each test
// needs a process to itself.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CefSettings settings;
    settings.windowless_rendering_enabled = true;
    // Kept in the test's own folder so that a test can read the log back and count the lines CEF
    // wrote for refused calls.
    CefString(&settings.log_file) = dir.file("debug.log");
    // A folder of its own: tests run side by side.
    CefString(&settings.root_cache_path) = dir.path().string();
    ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  }
  void TearDown() override {
    // The test's reference goes before CefShutdown, which closes a browser still open and drops
    // the references CEF itself holds.
    client = nullptr;
    // A second CefShutdown would be CEF's fault, "context not valid".
    if (!shutDown)
      CefShutdown();
  }

  // Creates a browser on |url| and pumps until its first paint.
  void open(const std::string& url, int frameRate = 0) {
    // Replaces the client but keeps the render handler, whose settings (view, scale) must
    // therefore be made before this call to shape the first paint.
    client = new RecordingClient(render);
    CefWindowInfo info;
    info.SetAsWindowless(0);
    CefBrowserSettings settings;
    // Zero, the default here, leaves the choice to CEF, which then runs the browser at 30 frames a
    // second.
    settings.windowless_frame_rate = frameRate;
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client, url, settings, nullptr, nullptr));
    // Returns at the first paint, which comes before OnLoadEnd, so a test that needs the finished
    // load must wait for it. Paints are never cleared, so a second call in one test would not
    // wait. A failed ASSERT leaves only this helper, and the test body goes on.
    ASSERT_TRUE(pumpUntil([&] { return !render->paints.empty(); }));
  }

  // Runs |action| and pumps until |count| more paints have arrived.
  void expectPaints(size_t count, const std::function<void()>& action) {
    // Counted before the action, so that paints already recorded do not satisfy the wait. More
    // than the asked number may have come by the end, as one round of pumping can bring several.
    const size_t before = render->paints.size();
    action();
    ASSERT_TRUE(pumpUntil([&] { return render->paints.size() >= before + count; }));
  }

  // Declared first and so destroyed last, after the client and the render handler.
  TempDir dir;
  CefRefPtr<RecordingRenderHandler> render = new RecordingRenderHandler();
  CefRefPtr<RecordingClient> client;
  bool shutDown = false;  // By the test itself.
};

TEST_F(BrowserTest, CreateLoadAndCloseHappenInCefsOrder) {
  open("standin:color/ff0000");
  // The first paint precedes the end of the load. Closing before the load has ended would change
  // the list compared below.
  ASSERT_TRUE(pumpUntil([&] {
    return !client->browser->IsLoading() && render->events.back() == "OnLoadingStateChange 0";
  }));
  client->browser->GetHost()->CloseBrowser(false);
  ASSERT_TRUE(pumpUntil([&] { return client->closed; }));

  EXPECT_EQ(render->events, (std::vector<std::string>{
                                "OnAfterCreated 1",
                                "OnLoadingStateChange 1",
                                "OnLoadStart main=1 type=1",
                                "GetViewRect",
                                "GetScreenInfo",
                                "GetRootScreenRect",
                                "OnPaint view 800x600",
                                "OnLoadEnd 200",
                                "OnLoadingStateChange 0",
                                "DoClose",
                                "OnBeforeClose",
                            }));
  // The arguments run blue, green, red, alpha, so the page's ff0000 is red in the third. The two
  // pixels are opposite corners of the 800x600 frame.
  EXPECT_EQ(render->paints[0].pixel(0, 0), bgra(0x00, 0x00, 0xFF, 0xFF));
  EXPECT_EQ(render->paints[0].pixel(799, 599), bgra(0x00, 0x00, 0xFF, 0xFF));
}

TEST_F(BrowserTest, ClosedBrowserCallsNoHandlerAndDropsTheClient) {
  open("standin:color/ffffff");
  // The client's own reference is null after OnBeforeClose, so this copy is what the calls on the
  // closed browser go through.
  CefRefPtr<CefBrowser> browser = client->browser;
  browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return client->closed; }));
  EXPECT_FALSE(browser->IsValid());
  EXPECT_EQ(browser->GetHost()->GetClient(), nullptr);
  EXPECT_TRUE(client->HasOneRef());  // Only the test's reference is left.

  // Calls on a closed browser must be harmless and silent. With no event to wait for, twenty
  // rounds of the message loop give a late one time to show itself.
  const size_t events = render->events.size();
  browser->GetHost()->WasResized();
  browser->GetMainFrame()->LoadURL("standin:color/00ff00");
  browser->Reload();
  for (int i = 0; i < 20; ++i)
    CefDoMessageLoopWork();
  EXPECT_EQ(render->events.size(), events);
  // Asked even when forced, as CEF asks for a windowless browser.
  EXPECT_EQ(std::vector<std::string>(render->events.end() - 2, render->events.end()),
            (std::vector<std::string>{"DoClose", "OnBeforeClose"}));
}

TEST_F(BrowserTest, DoCloseAnsweringTrueKeepsAWindowlessBrowserOpenForcedOrNot) {
  open("standin:color/ffffff");
  client->keepOpen = true;
  // Force makes no difference for a windowless browser: DoClose is asked both times, and its
  // answer holds both times.
  for (const bool force : {false, true}) {
    SCOPED_TRACE(force);
    // Cleared in each round, so that the wait ends on this close's DoClose and not on an older
    // event.
    render->events.clear();
    client->browser->GetHost()->CloseBrowser(force);
    ASSERT_TRUE(pumpUntil([&] { return !render->events.empty(); }));
    EXPECT_EQ(render->events, (std::vector<std::string>{"DoClose"}));
    EXPECT_TRUE(client->browser->IsValid());
  }
  // Still working: it paints, and closes once DoClose lets it.
  expectPaints(1, [&] { client->browser->GetHost()->Invalidate(PET_VIEW); });
  client->keepOpen = false;
  client->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(pumpUntil([&] { return client->closed; }));
}

TEST_F(BrowserTest, TryCloseBrowserClosesOnceOnTheUiThreadAndThenSaysSo) {
  open("standin:color/ffffff");
  // Held here because client->browser is null once the close goes through, while the host is still
  // asked afterwards.
  CefRefPtr<CefBrowserHost> host = client->browser->GetHost();
  render->events.clear();
  // Elsewhere it is refused (CEF's DCHECK) and closes nothing.
  bool elsewhere = true;
  // Joined at once, so the answer is written before it is read. It starts as true, so false can
  // only be the call's own answer.
  std::thread([&] { elsewhere = host->TryCloseBrowser(); }).join();
  EXPECT_FALSE(elsewhere);
  for (int i = 0; i < 20; ++i)
    CefDoMessageLoopWork();
  EXPECT_EQ(render->events, std::vector<std::string>{});
  EXPECT_EQ(ondrel::testing::linesWith(ondrel::testing::readFile(dir.file("debug.log")),
                                       "TryCloseBrowser called on invalid thread")
                .size(),
            1u);

  // On the UI thread the close is asked at once; a close DoClose called off
  // is asked again by the next try.
  client->keepOpen = true;
  // No pumping happens between the call and the checks, which shows that DoClose runs inside
  // TryCloseBrowser. Round 0 leaves one event in the list and round 1 leaves two.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(host->TryCloseBrowser());
    EXPECT_EQ(render->events.size(), static_cast<size_t>(round + 1));
    EXPECT_EQ(render->events.back(), "DoClose");
  }
  // Accepted, it closes once and says so from then on.
  client->keepOpen = false;
  // Still false although this very call closes the browser: the answer tells whether it was closed
  // already, so true comes from the next call on.
  EXPECT_FALSE(host->TryCloseBrowser());
  EXPECT_TRUE(client->closed);
  EXPECT_TRUE(host->TryCloseBrowser());
  for (int i = 0; i < 20; ++i)
    CefDoMessageLoopWork();
  // Two refused tries and the accepted one make three DoClose events. The last try, on the closed
  // browser, adds none.
  EXPECT_EQ(render->events,
            (std::vector<std::string>{"DoClose", "DoClose", "DoClose", "OnBeforeClose"}));
}

// One address with the code and text that OnLoadError must report for it. An error name that is
// not known falls back to -2, ERR_FAILED.
struct FailedLoad {
  const char* url;
  int code;
  const char* text;
  bool errorPage;  // Chromium shows one for every error but an abort.
};

TEST_F(BrowserTest, FailedLoadsReportTheNetErrorAndPaintTheErrorPage) {
  open("standin:color/ffffff");
  // The first page's own load ends before the cases' events are counted.
  ASSERT_TRUE(pumpUntil([&] { return !client->browser->IsLoading(); }));
  const FailedLoad cases[] = {
      {"standin:error/ERR_CONNECTION_REFUSED", -102, "ERR_CONNECTION_REFUSED", true},
      {"standin:error/ERR_INTERNET_DISCONNECTED", -106, "ERR_INTERNET_DISCONNECTED", true},
      {"standin:error/NO_SUCH_ERROR", -2, "ERR_FAILED", true},
      {"https://example.invalid:8080/page", -105, "ERR_NAME_NOT_RESOLVED", true},
      {"standin:error/ERR_ABORTED", -3, "ERR_ABORTED", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    render->events.clear();
    const size_t paints = render->paints.size();
    const std::string before = client->browser->GetMainFrame()->GetURL().ToString();
    client->browser->GetMainFrame()->LoadURL(c.url);
    // This event ends both kinds of failed load, with or without an error page, so one wait serves
    // all the cases.
    ASSERT_TRUE(pumpUntil([&] {
      return !render->events.empty() && render->events.back() == "OnLoadingStateChange 0";
    }));
    // As CEF (browser_contents_delegate.cc): a load that fails before its
    // document commits has no start or address change; the error page that
    // commits in its place ends its load with no HTTP status, as
    // certificate_error_unittest.cc shows for Chrome's warning page.
    const std::string error = "OnLoadError " + std::to_string(c.code) + " " + c.text + " " + c.url;
    if (c.errorPage) {
      EXPECT_EQ(render->events,
                (std::vector<std::string>{"OnLoadingStateChange 1", error, "OnPaint view 800x600",
                                          "OnLoadEnd 0", "OnLoadingStateChange 0"}));
      ASSERT_EQ(render->paints.size(), paints + 1);
      // The middle of the 800x600 view has the error page's grey, which tells it from the white
      // page that was open first.
      EXPECT_EQ(render->paints.back().pixel(400, 300), bgra(0xE0, 0xE0, 0xE0, 0xFF));
      EXPECT_EQ(client->browser->GetMainFrame()->GetURL().ToString(), c.url);
    } else {
      // Nothing commits: the page shown stays, unpainted.
      EXPECT_EQ(render->events, (std::vector<std::string>{"OnLoadingStateChange 1", error,
                                                          "OnLoadingStateChange 0"}));
      EXPECT_EQ(render->paints.size(), paints);
      EXPECT_EQ(client->browser->GetMainFrame()->GetURL().ToString(), before);
    }
  }
}

TEST_F(BrowserTest, FrameIsTheViewTimesTheScaleFactor) {
  // Set before the browser opens, as the first paint already uses them: 100x50 at scale 2 gives a
  // frame of 200x100.
  render->viewRect = CefRect(0, 0, 100, 50);
  render->scale = 2;
  open("standin:color/ffffff");
  EXPECT_EQ(render->paints.back().width, 200);
  EXPECT_EQ(render->paints.back().height, 100);

  render->viewRect = CefRect(0, 0, 101, 51);
  render->scale = 1.5f;
  expectPaints(1, [&] { client->browser->GetHost()->WasResized(); });
  EXPECT_EQ(render->paints.back().width, 152);  // 151.5 rounded
  EXPECT_EQ(render->paints.back().height, 77);  // 76.5 rounded
  // The last column and row are there only because the size was rounded up; they must be painted
  // like the rest, not left blank.
  EXPECT_EQ(render->paints.back().pixel(151, 76), bgra(0xFF, 0xFF, 0xFF, 0xFF));
}

TEST_F(BrowserTest, ResizeToTheSameSizeDoesNotRepaint) {
  open("standin:color/ffffff");
  const size_t paints = render->paints.size();
  client->browser->GetHost()->WasResized();
  // The last of the three geometry questions a resize asks, so by now the browser knows the size
  // is unchanged. The rounds that follow give an unwanted paint time to arrive.
  ASSERT_TRUE(pumpUntil([&] { return render->events.back() == "GetRootScreenRect"; }));
  for (int i = 0; i < 5; ++i)
    CefDoMessageLoopWork();
  EXPECT_EQ(render->paints.size(), paints);
}

TEST_F(BrowserTest, PressesMarkThePressedPointInTheButtonsColour) {
  render->viewRect = CefRect(0, 0, 100, 100);
  render->scale = 2;
  open("standin:color/00ff00");
  CefMouseEvent event;
  event.x = 10;
  event.y = 20;
  // A release draws nothing.
  client->browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, true, 1);
  const std::pair<cef_mouse_button_type_t, uint32_t> marks[] = {
      {MBT_LEFT, bgra(0, 0, 0, 0xFF)},
      {MBT_MIDDLE, bgra(0, 0xFF, 0, 0xFF)},
      {MBT_RIGHT, bgra(0, 0, 0xFF, 0xFF)},
  };
  const uint32_t green = bgra(0, 0xFF, 0, 0xFF);
  // The paint open() waited for. Each press must add exactly one, so the counts after the three
  // presses are 2, 3 and 4.
  size_t paints = 1;
  for (const auto& [button, mark] : marks) {
    SCOPED_TRACE(button);
    event.x += 10;
    expectPaints(1,
                 [&] { client->browser->GetHost()->SendMouseClickEvent(event, button, false, 1); });
    ASSERT_EQ(render->paints.size(), ++paints);
    const auto& frame = render->paints.back();
    // Events are in view coordinates and pixels in the scaled frame: x of 20, 30 and 40 gives
    // centres 40, 60 and 80, and y of 20 gives row 40. The mark is five pixels square, so rows 38
    // to 42 have its colour and 37 and 43 do not.
    const int cx = event.x * 2;
    for (int y = 38; y <= 42; ++y) {
      for (int x = cx - 2; x <= cx + 2; ++x)
        EXPECT_EQ(frame.pixel(x, y), mark) << x << "," << y;
    }
    if (button != MBT_MIDDLE) {  // Green on green shows no edge.
      EXPECT_EQ(frame.pixel(cx - 3, 40), green);
      EXPECT_EQ(frame.pixel(cx + 3, 40), green);
      EXPECT_EQ(frame.pixel(cx, 37), green);
      EXPECT_EQ(frame.pixel(cx, 43), green);
    }
  }
}

// A view CEF refuses, with the message it dies with. The message is a regular expression, hence
// the escaped brackets.
struct EmptyView {
  CefRect rect;
  const char* check;
};

TEST_F(BrowserTest, AViewOfNoWidthOrHeightEndsTheProcessAsCefsCheckDoes) {
  const EmptyView cases[] = {
      {CefRect(0, 0, 0, 600), "Check failed: rc.width > 0 \\(0 vs. 0\\)"},
      {CefRect(0, 0, -5, 600), "Check failed: rc.width > 0 \\(-5 vs. 0\\)"},
      {CefRect(0, 0, 800, -1), "Check failed: rc.height > 0 \\(-1 vs. 0\\)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.check);
    // The statement runs in a child process, so the changed view rectangle and the browser opened
    // there do not reach this process or the next case.
    EXPECT_DEATH(
        {
          render->viewRect = c.rect;
          open("standin:color/ffffff");
        },
        c.check);
  }
}

TEST_F(BrowserTest, PopupPageShowsAndHidesAPopupWidget) {
  render->scale = 2;
  open("standin:popup");
  CefMouseEvent event;
  event.x = 50;
  event.y = 50;
  render->events.clear();
  // The first press shows the popup and the next one hides it. Its size is told in view
  // coordinates, 100x60, and painted at scale 2 as 200x120; the view itself is not painted again.
  expectPaints(1,
               [&] { client->browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, false, 1); });
  EXPECT_EQ(render->events,
            (std::vector<std::string>{"OnPopupShow 1", "OnPopupSize 10,10,100,60",
                                      "GetScreenPoint 10,10", "OnPaint popup 200x120"}));
  expectPaints(1, [&] { client->browser->GetHost()->Invalidate(PET_POPUP); });
  EXPECT_EQ(render->events.back(), "OnPaint popup 200x120");

  // Hidden, the popup leaves the view as it is until the embedder asks for
  // a paint, as CEF does.
  render->events.clear();
  // Not through expectPaints, since hiding brings no paint and the wait would fail. It waits for
  // the event instead, then pumps on to show that nothing follows.
  client->browser->GetHost()->SendMouseClickEvent(event, MBT_LEFT, false, 1);
  ASSERT_TRUE(pumpUntil([&] { return !render->events.empty(); }));
  for (int i = 0; i < 10; ++i)
    CefDoMessageLoopWork();
  EXPECT_EQ(render->events, (std::vector<std::string>{"OnPopupShow 0"}));
  expectPaints(1, [&] { client->browser->GetHost()->Invalidate(PET_VIEW); });
  EXPECT_EQ(render->events.back(), "OnPaint view 1600x1200");
}

TEST_F(BrowserTest, AnimatedPageChangesEveryFrameAtFullHdFast) {
  render->viewRect = CefRect(0, 0, 1920, 1080);
  // Off while the rate is measured, and on again below before pixels are compared.
  render->keepPixels = false;
  open("standin:animate?fps=1000");
  const auto start = std::chrono::steady_clock::now();
  const size_t first = render->paints.size();
  // The condition is never met, so this pumps for the whole second. The rate is worked out from
  // the time that really passed: 600 paints in 1.2 seconds would be 500.
  pumpUntil([] { return false; }, std::chrono::milliseconds(1000));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double fps = (render->paints.size() - first) / seconds;
  EXPECT_GE(fps, 500) << fps;

  render->keepPixels = true;
  // Two fresh paints, because those recorded during the measurement were taken with keepPixels
  // off.
  expectPaints(2, [] {});
  const auto& paints = render->paints;
  EXPECT_NE(paints[paints.size() - 1].pixel(0, 0), paints[paints.size() - 2].pixel(0, 0));
}

TEST_F(BrowserTest, TheFrameRateIsCefsThirtyBelowOneAndAsSetAboveIt) {
  // As libcef/browser/osr/osr_util.cc and alloy_browser_host_impl.cc.
  open("standin:color/ffffff");
  CefRefPtr<CefBrowserHost> host = client->browser->GetHost();
  // open() passed a rate of 0, so this is the default and not a value the test set.
  EXPECT_EQ(host->GetWindowlessFrameRate(), 30);
  // Pairs of the rate set and the rate read back. Zero and below become 30, 1 is the lowest that
  // stays as it is, and 500 is not capped.
  for (const auto& [set, got] :
       std::vector<std::pair<int, int>>{{45, 45}, {0, 30}, {-5, 30}, {500, 500}, {1, 1}}) {
    host->SetWindowlessFrameRate(set);
    EXPECT_EQ(host->GetWindowlessFrameRate(), got) << set;
  }
  // Off the UI thread CEF answers 0.
  int elsewhere = -1;
  std::thread([&] { elsewhere = host->GetWindowlessFrameRate(); }).join();
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(BrowserTest, AnimationStopsWhenTheBrowserNavigatesAway) {
  open("standin:animate?fps=200");
  expectPaints(3, [] {});
  // This one paint may still be a frame of the animation, so the wait for the end of the load
  // below is what settles that the new page is in place.
  expectPaints(1, [&] { client->browser->GetMainFrame()->LoadURL("standin:color/ffffff"); });
  ASSERT_TRUE(pumpUntil([&] { return render->events.back() == "OnLoadingStateChange 0"; }));
  const size_t paints = render->paints.size();
  // At 200 frames a second, an animation still running would add about twenty paints in this time.
  pumpUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(render->paints.size(), paints);
}

TEST_F(BrowserTest, CreateBrowserRefusesWhatItCannotServe) {
  CefWindowInfo windowless;
  windowless.SetAsWindowless(0);
  CefWindowInfo windowed;
  // A valid client, so that the second call can only be refused for its window, as the first is
  // for its missing client.
  CefRefPtr<RecordingClient> recording = new RecordingClient(render);
  EXPECT_FALSE(CefBrowserHost::CreateBrowser(windowless, nullptr, "standin:color/ffffff",
                                             CefBrowserSettings(), nullptr, nullptr));
  EXPECT_FALSE(CefBrowserHost::CreateBrowser(windowed, recording, "standin:color/ffffff",
                                             CefBrowserSettings(), nullptr, nullptr));
  // One error line for each refused call, and no creation recorded for either.
  EXPECT_EQ(ondrel::testing::linesWith(ondrel::testing::readFile(dir.file("debug.log")), ":ERROR:")
                .size(),
            2u);
  EXPECT_TRUE(standin::probe::Creates().empty());
}

TEST_F(BrowserTest, ShutdownClosesOpenBrowsers) {
  open("standin:color/ffffff");
  CefRefPtr<CefBrowser> browser = client->browser;
  // Closes the browser without CloseBrowser having been called: OnBeforeClose has run by the time
  // this returns.
  CefShutdown();
  // Must be set before the test ends, or TearDown would shut CEF down a second time.
  shutDown = true;
  EXPECT_TRUE(client->closed);
  EXPECT_FALSE(browser->IsValid());
  CefSettings settings;  // Once per process, as CEF is.
  EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
}

}  // namespace

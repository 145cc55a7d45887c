// Real pages beyond the view's own pixels: a <select>'s list, device pixels
// at a scale factor, about:blank as a page like any other.
#include <gtest/gtest.h>

#include "HostChromiumFixture.h"

namespace {

using namespace ondrel::testing;

const uint32_t kWhite = bgra(0xFF, 0xFF, 0xFF, 0xFF);
const uint32_t kBlack = bgra(0, 0, 0, 0xFF);

// A red page with a select of four options at (10, 10), 120 x 24; the
// list's rows are 23 high from y 35. Choosing titles the page with the
// option and turns it blue.
const char kSelectPage[] =
    "data:text/html,<body style=\"margin:0;background:#ff0000\">"
    "<select id=s style=\"position:absolute;left:10px;top:10px;width:120px;height:24px;"
    "font:16px sans-serif\"><option>One</option><option>Two</option><option>Three</option>"
    "<option>Four</option></select><script>s.onchange = () => {"
    "document.title = s.value; document.body.style.background = '#0000ff'; };</script></body>";

bool isTitle(const Request& r, const std::string& title) {
  return r.name == "browser_onTitle_s" && r.payload == title;
}

TEST_F(HostChromiumTest, SelectListIsAPopupThatTakesTheMouseAndTheKeys) {
  create("s", kSelectPage);
  peer.command("browser_subscribe_s", "popup,nav");
  frameWith("s", 120, 70, kRed);
  const auto open = [&] {
    peer.command("browser_evt-mouseclick_s", "40,22,f,1");
    peer.command("browser_evt-mouseclick_s", "40,22,t,1");
    frameWith("s", 120, 70, kWhite);  // The second row of the list.
  };
  // Escape closes the list and the view is painted again without it.
  open();
  press(peer, "s", 0x1B);
  frameWith("s", 120, 70, kRed);
  // The arrow keys move the highlight; a click on a row chooses it.
  open();
  press(peer, "s", 0x28);
  frameWith("s", 120, 70, bgra(0xD2, 0x67, 0x19, 0xFF));
  peer.command("browser_evt-mousemove_s", "60,92,f");
  peer.command("browser_evt-mouseclick_s", "60,92,f,1");
  peer.command("browser_evt-mouseclick_s", "60,92,t,1");
  ASSERT_TRUE(peer.waitFor([](const Request& r) { return isTitle(r, "Three"); }, 30s));
  frameWith("s", 120, 70, kBlue);
  // Enter chooses the highlighted row.
  open();
  press(peer, "s", 0x28);
  press(peer, "s", 0x0D, 0x0D);
  ASSERT_TRUE(peer.waitFor([](const Request& r) { return isTitle(r, "Four"); }, 30s));
}

TEST_F(HostChromiumTest, ScaleFactorTwoPaintsEveryDevicePixel) {
  peer.answer = [this](const Request& r) -> std::string {
    if (r.name.rfind("browser_getScreenInfo_", 0) == 0)
      return "2,24,8,f,0,0,320,200,0,0,320,200";
    return r.name.rfind("browser_getViewRect_", 0) == 0 ? peer.viewRect
           : r.name.rfind("browser_get", 0) == 0        ? "null"
                                                        : "";
  };
  // A line half a CSS pixel high is one device pixel high at scale 2: an
  // enlarged render would show it two pixels high, or grey.
  create("h",
         "data:text/html,<body style=\"margin:0;background:#fff\"><div style=\"position:absolute;"
         "left:0;top:10px;width:100px;height:1px;background:#000;transform:scaleY(0.5);"
         "transform-origin:0 0\"></div><div style=\"position:absolute;left:0;top:50px;"
         "width:40px;height:40px;background:#ff0000\"></div></body>");
  const Request frame = frameWith("h", 40, 100, kRed);
  EXPECT_EQ(frame.payload, "640,400");
  EXPECT_EQ(pixelAt(frame.frame, 640, 50, 19), kWhite);
  EXPECT_EQ(pixelAt(frame.frame, 640, 50, 20), kBlack);
  EXPECT_EQ(pixelAt(frame.frame, 640, 50, 21), kWhite);
}

// Links to new windows at the top left: target=_blank, a plain one for the
// middle button, and one that calls window.open.
std::string opener(const std::string& title, const std::string& target) {
  return "data:text/html,<title>" + title + "</title><body style=\"margin:0\"><a href=\"" + target +
         "\" target=_blank style=\"display:block;height:40px\">blank</a><a href=\"" + target +
         "\" style=\"display:block;height:40px\">plain</a><button style=\"height:40px\" "
         "onclick=\"window.open('" +
         target + "')\">open</button></body>";
}

TEST_F(HostChromiumTest, NewWindowsOpenNoneAndTheirPageLoadsInTheBrowser) {
  struct Case {
    const char* name;
    const char* press;
    const char* release;
  };
  const Case cases[] = {
      {"target=_blank", "20,20,f,1", "20,20,t,1"},
      {"middle click", "20,60,f,1,m", "20,60,t,1,m"},
      {"window.open", "20,100,f,1", "20,100,t,1"},
  };
  create("w", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("w"));  // Commands before the browser exists are dropped.
  peer.command("browser_subscribe_w", "nav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = "data:text/html,<title>" + std::string(c.name) + "</title>";
    const std::string title = std::string("opener of ") + c.name;
    peer.command("browser_load-url_w", opener(title, target));
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onTitle_w" && r.payload == title; },
        30s));
    peer.command("browser_evt-mouseclick_w", c.press);
    peer.command("browser_evt-mouseclick_w", c.release);
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onTitle_w" && r.payload == c.name; },
        30s));
  }
  EXPECT_EQ(linesWith(dir.debugLog(), "opens a popup").size(), 0u);
  EXPECT_EQ(linesWith(dir.debugLog(), "browser created: ").size(), 1u);
}

TEST_F(HostChromiumTest, AboutBlankIsAPageScriptCanFill) {
  create("a", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("a"));
  peer.command("browser_exec-js_a", "document.body.style.background = '#ff0000'");
  frameWith("a", 100, 100, kRed);
  peer.command("browser_eval-js_a", "v1|document.URL");
  const auto result =
      peer.waitFor([](const Request& r) { return r.name == "browser_onEvalResult_a"; }, 30s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->payload, "v1|t|\"about:blank\"");
}

}  // namespace

// Real pages: Chromium behind the stand-in, through the host over pipes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "HostChromiumFixture.h"
#include "HttpTestServer.h"

namespace {

using namespace ondrel::testing;

TEST_F(HostChromiumTest, DialogsAreDismissedAndThePageGoesOn) {
  // The page paints green only when alert returned, confirm gave false and
  // prompt gave null; leaving it would ask first.
  create("d",
         "data:text/html,<body style=\"margin:0\"><script>alert('a');"
         "var dismissed = confirm('c') === false && prompt('p', 'x') === null;"
         "document.body.style.background = dismissed ? '#008000' : '#ff0000';"
         "onbeforeunload = e => { e.preventDefault(); e.returnValue = 'stay'; };"
         "</script></body>");
  frameWith("d", 200, 150, kGreen);
  // A click gives the page the user activation a leave prompt needs.
  peer.command("browser_evt-mouseclick_d", "20,20,f,1");
  peer.command("browser_evt-mouseclick_d", "20,20,t,1");
  peer.command("browser_load-url_d", pageUrl("#0000ff"));
  frameWith("d", 200, 150, kBlue);
  // CEF's own line for each of alert, confirm, prompt and beforeunload.
  EXPECT_EQ(linesWith(dir.debugLog(),
                      "Default dialog implementation requires a parent window "
                      "handle; canceling the JS dialog")
                .size(),
            4u);
}

TEST_F(HostChromiumTest, APageAskingBeforeItUnloadsGoesWhenThePeerClosesIt) {
  // Leaving asks ("unsaved changes") once the page's user has done something.
  const std::string page =
      "data:text/html,<body style=\"margin:0;background:#ff0000\"><script>"
      "onbeforeunload = e => { e.preventDefault(); e.returnValue = 'unsaved'; };"
      "onclick = () => document.body.style.background = '#008000';</script></body>";
  const std::string cefDefault =
      "Default dialog implementation requires a parent window handle; canceling the JS dialog";
  for (const std::string subscription : {"", "dialog"}) {
    SCOPED_TRACE(subscription);
    const std::string id = subscription.empty() ? "core" : "told";
    create(id, page);
    frameWith(id, 200, 150, kRed);
    if (!subscription.empty())
      peer.command("browser_subscribe_" + id, subscription);
    peer.command("browser_evt-mouseclick_" + id, "20,20,f,1");
    peer.command("browser_evt-mouseclick_" + id, "20,20,t,1");
    frameWith(id, 200, 150, kGreen);
    const size_t destroyed = linesWith(dir.debugLog(), "destroying BrowserClient").size();
    const size_t leftByCef = linesWith(dir.debugLog(), cefDefault).size();
    ASSERT_FALSE(peer.command("browserclose", id).error);
    ASSERT_TRUE(peer.answerUntil(
        [&] { return linesWith(dir.debugLog(), "destroying BrowserClient").size() > destroyed; },
        30s));
    // The close ran the page's handler, and nobody was asked: without the
    // group CEF left the page, with it the host did.
    EXPECT_EQ(std::count_if(peer.requests.begin(), peer.requests.end(),
                            [&](const Request& r) { return r.name == "browser_onJsDialog_" + id; }),
              0);
    EXPECT_EQ(linesWith(dir.debugLog(), cefDefault).size(), leftByCef + subscription.empty());
  }
}

TEST_F(HostChromiumTest, ADialogWaitingWhenItsGroupGoesIsDismissed) {
  create("d", pageUrl("#ff0000"));
  frameWith("d", 200, 150, kRed);
  peer.command("browser_subscribe_d", "dialog");
  peer.command("browser_exec-js_d",
               "document.body.style.background = confirm('sure?') ? '#00ff00' : '#0000ff'");
  const auto dialog =
      peer.waitFor([](const Request& r) { return r.name == "browser_onJsDialog_d"; }, 30s);
  ASSERT_TRUE(dialog);
  // Nobody hears of dialogs any more: the page gets its "no" at once.
  peer.command("browser_subscribe_d", "load");
  frameWith("d", 200, 150, kBlue);
  const std::string id = dialog->payload.substr(0, dialog->payload.find('|'));
  const Response late = peer.command("browser_js-dialog-reply_d", id + ",t");
  EXPECT_TRUE(late.error);
  EXPECT_EQ(late.payload, "no dialog " + id + " waiting");
}

TEST_F(HostChromiumTest, ADialogThePageClosesIsToldAndTakesNoReply) {
  create("d", pageUrl("#ff0000"));
  frameWith("d", 200, 150, kRed);
  peer.command("browser_subscribe_d", "dialog");
  peer.command("browser_exec-js_d", "confirm('sure?')");
  const auto dialog =
      peer.waitFor([](const Request& r) { return r.name == "browser_onJsDialog_d"; }, 30s);
  ASSERT_TRUE(dialog);
  const std::string id = dialog->payload.substr(0, dialog->payload.find('|'));
  // A navigation takes the page, and its dialog, away.
  peer.command("browser_load-url_d", pageUrl("#0000ff"));
  ASSERT_TRUE(peer.waitFor(
      [&](const Request& r) { return r.name == "browser_onJsDialogClosed_d" && r.payload == id; },
      30s));
  frameWith("d", 200, 150, kBlue);
  const Response late = peer.command("browser_js-dialog-reply_d", id + ",t");
  EXPECT_TRUE(late.error);
  EXPECT_EQ(late.payload, "no dialog " + id + " waiting");
}

TEST_F(HostChromiumTest, PageShowsItsColourAndAClickRunsItsScript) {
  create("b", pageUrl("#ff0000"));
  const Request red = frameWith("b", 200, 150, kRed);
  EXPECT_EQ(red.payload, "320,200");
  peer.command("browser_evt-mouseclick_b", "20,20,f,1");
  peer.command("browser_evt-mouseclick_b", "20,20,t,1");
  frameWith("b", 200, 150, kBlue);

  const auto lines = loadLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "OnLoadEnd, httpStatusCode = 200"), lines.end());
}

TEST_F(HostChromiumTest, ResizeRepaintsAtTheNewSize) {
  create("b", pageUrl("#ff0000"));
  frameWith("b", 10, 150, kRed);
  peer.viewRect = "0,0,400,240";
  peer.command("browser_evt-resized_b", "");
  const Request frame = frameWith("b", 390, 230, kRed);
  EXPECT_EQ(frame.payload, "400,240");
}

TEST_F(HostChromiumTest, UnreachablePageFailsWithChromiumsErrorAndReloadWorks) {
  create("b", "http://localhost:1/");
  ASSERT_TRUE(peer.answerUntil(
      [&] { return !linesWith(dir.debugLog(), "OnLoadError: ERR_").empty(); }, 30s));
  EXPECT_EQ(linesWith(dir.debugLog(), "OnLoadError: ERR_UNSAFE_PORT").size(), 1u);

  peer.command("browser_load-url_b", pageUrl("#ff0000"));
  frameWith("b", 200, 150, kRed);
  peer.command("browser_evt-mouseclick_b", "20,20,f,1");
  peer.command("browser_evt-mouseclick_b", "20,20,t,1");
  frameWith("b", 200, 150, kBlue);
  peer.command("browser_reload_b", "t");  // The script's change is undone.
  frameWith("b", 200, 150, kRed);
}

TEST_F(HostChromiumTest, TwoBrowsersPaintTheirOwnPages) {
  create("r", pageUrl("#ff0000"));
  create("g", pageUrl("#008000"));
  frameWith("r", 200, 150, kRed);
  frameWith("g", 200, 150, kGreen);
  // The simulated engine still serves standin: pages in the same browser.
  peer.command("browser_load-url_g", "standin:color/0000ff");
  frameWith("g", 200, 150, kBlue);
}

// Chromium's renderer processes below |root|.
std::vector<pid_t> renderersBelow(pid_t root) {
  std::map<pid_t, pid_t> parents;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const std::string stat = readFile(entry.path().string() + "/stat");
    const size_t end = stat.rfind(") ");
    if (end == std::string::npos || end + 4 >= stat.size())
      continue;  // Gone meanwhile.
    parents[std::stoi(name)] = std::stoi(stat.substr(end + 4));
  }
  std::vector<pid_t> found;
  for (const auto& [pid, parent] : parents) {
    bool below = false;
    for (pid_t up = parent; up > 1 && !below; up = parents.count(up) ? parents[up] : 0)
      below = up == root;
    if (below &&
        readFile("/proc/" + std::to_string(pid) + "/cmdline").find("--renderer-client-id") !=
            std::string::npos)
      found.push_back(pid);
  }
  return found;
}

TEST_F(HostChromiumTest, AnEndedRendererFailsEvaluationsAtOnceUntilALoadBringsOneBack) {
  create("e", pageUrl("#ff0000"));
  frameWith("e", 200, 150, kRed);
  // The renderer's end is heard without the "process" group.
  peer.command("browser_subscribe_e", "load");
  peer.command("browser_eval-js_e", "waiting|new Promise(() => {})");
  const auto renderers = renderersBelow(host.pid());
  ASSERT_FALSE(renderers.empty());
  for (pid_t renderer : renderers)
    ::kill(renderer, SIGKILL);
  const auto resultOf = [&](const std::string& evalId) {
    const auto result = peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onEvalResult_e" && r.payload.rfind(evalId + "|", 0) == 0;
        },
        20s);
    return result ? result->payload.substr(evalId.size() + 1) : "none";
  };
  // CEF's text for the end is "9", what Chrome's "Aw, Snap!" page shows.
  const std::string ended = "f|the page's renderer process ended: killed, error code 9";
  EXPECT_EQ(resultOf("waiting"), ended);
  peer.command("browser_eval-js_e", "before|1 + 1");
  EXPECT_EQ(resultOf("before"), ended);

  peer.command("browser_reload_e", "f");
  ASSERT_TRUE(
      peer.waitFor([](const Request& r) { return r.name == "browser_onLoadStart_e"; }, 20s));
  peer.command("browser_eval-js_e", "after|1 + 1");
  EXPECT_EQ(resultOf("after"), "t|2");
}

TEST_F(HostChromiumTest, ChromiumDyingEndsTheHostAsAFatalErrorOfCefDoes) {
  create("b", pageUrl("#ff0000"));
  frameWith("b", 200, 150, kRed);
  const auto started = linesWith(dir.debugLog(), "Chromium started through");
  ASSERT_EQ(started.size(), 1u);
  const pid_t chromium = std::stoi(started[0].substr(started[0].find("(pid ") + 5));
  ::kill(chromium, SIGKILL);
  // Chromium is CEF's browser process here: its end is the end of CEF, and of
  // the host, as a crash. A paint may be waiting for its answer meanwhile.
  ASSERT_TRUE(peer.answerUntil([&] { return host.wait(0s).has_value(); }, 20s));
  expectedExit = 128 + SIGABRT;
  EXPECT_EQ(host.wait(0s), expectedExit);
  const auto fatal = linesWith(dir.debugLog(), ":FATAL:runtime.cc(");
  ASSERT_EQ(fatal.size(), 1u) << dir.debugLog();
  EXPECT_NE(fatal[0].find("] Chromium, CEF's browser process here, has gone (killed by signal 9)"),
            std::string::npos)
      << fatal[0];
}

// A form whose script paints the page in a colour for each thing it sees.
const char kInputPage[] =
    "data:text/html,<body style=\"margin:0;background:#808080\">"
    "<input id=t style=\"position:absolute;left:10px;top:10px;width:200px;height:30px\">"
    "<input id=u style=\"position:absolute;left:10px;top:60px;width:200px;height:30px\">"
    "<input id=r type=range min=0 max=100 value=0 "
    "style=\"position:absolute;left:10px;top:110px;width:200px;height:20px;margin:0\">"
    "<div id=m style=\"position:absolute;left:10px;top:150px;width:100px;height:40px\"></div>"
    "<script>"
    "const show = c => document.body.style.background = c;"
    "t.onkeydown = e => { if (e.key === 'Enter' && t.value === 'helloworld') show('#00ff00'); };"
    "u.onfocus = () => show('#0000ff');"
    "m.oncontextmenu = e => { e.preventDefault(); show('#ff00ff'); };"
    "r.oninput = () => { if (r.value > 50) show('#ffff00'); };"
    "</script></body>";

TEST_F(HostChromiumTest, KeysReachThePageWithTheirKeyCodeAndLocation) {
  create("k",
         "data:text/html,<input id=t autofocus><script>t.onkeydown = e => "
         "document.title = e.key + ' ' + e.code + ' ' + e.location;</script>");
  peer.command("browser_subscribe_k", "nav");
  ASSERT_TRUE(peer.waitFor([](const Request& r) { return r.name == "browser_onTitle_k"; }, 30s));
  struct Case {
    const char* payload;  // type,modifiers,windowsKeyCode,character
    const char* seen;     // key code location
  };
  const Case cases[] = {
      {"down,0,65,0", "a KeyA 0"},
      {"down,2,49,0", "! Digit1 0"},
      {"down,0,13,0", "Enter Enter 0"},
      {"down,0,9,0", "Tab Tab 0"},
      {"down,0,101,0", "5 Numpad5 3"},
      {"down,2,16,0", "Shift ShiftLeft 1"},
      {"down,0,37,0", "ArrowLeft ArrowLeft 0"},
  };
  for (const Case& c : cases) {
    peer.command("browser_exec-js_k", "document.title = ''; t.focus()");
    peer.command("browser_evt-key_k", c.payload);
    EXPECT_TRUE(peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onTitle_k" && r.payload == c.seen; },
        30s))
        << c.payload;
  }
}

TEST_F(HostChromiumTest, KeysTextButtonsDragsHistoryAndScriptReachThePage) {
  const uint32_t grey = bgra(0x80, 0x80, 0x80, 0xFF);
  create("k", kInputPage);
  frameWith("k", 300, 190, grey);
  // Click into the field, type a word, insert another, press Enter.
  peer.command("browser_evt-mouseclick_k", "20,25,f,1");
  peer.command("browser_evt-mouseclick_k", "20,25,t,1");
  typeKeys(peer, "k", "hello");
  peer.command("browser_evt-text_k", "world");
  press(peer, "k", 13, 13);
  frameWith("k", 300, 190, bgra(0, 0xFF, 0, 0xFF));
  // Tab moves the focus to the next field.
  press(peer, "k", 9);
  frameWith("k", 300, 190, bgra(0xFF, 0, 0, 0xFF));
  // A right click reaches the page's contextmenu listener.
  peer.command("browser_evt-mouseclick_k", "50,170,f,1,r");
  peer.command("browser_evt-mouseclick_k", "50,170,t,1,r");
  frameWith("k", 300, 190, bgra(0xFF, 0, 0xFF, 0xFF));
  // A drag with the left button held moves the slider.
  peer.command("browser_evt-mousemove_k", "12,120,f");
  peer.command("browser_evt-mouseclick_k", "12,120,f,1");
  for (int x = 30; x <= 200; x += 30)
    peer.command("browser_evt-mousemove_k", std::to_string(x) + ",120,f,16");
  peer.command("browser_evt-mouseclick_k", "200,120,t,1");
  frameWith("k", 300, 190, bgra(0, 0xFF, 0xFF, 0xFF));
  // Script runs in the page.
  peer.command("browser_exec-js_k", "document.body.style.background = '#ff0000'");
  frameWith("k", 300, 190, kRed);
  // Back and forward.
  peer.command("browser_load-url_k", pageUrl("#0000ff"));
  frameWith("k", 200, 150, kBlue);
  peer.command("browser_go-back_k", "");
  frameWith("k", 300, 190, grey);
  peer.command("browser_go-forward_k", "");
  frameWith("k", 200, 150, kBlue);
}

TEST_F(HostChromiumTest, LoadsAddressesTitlesAndErrorsAreTold) {
  create("n", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("n"));  // Commands before the browser exists are dropped.
  peer.command("browser_subscribe_n", "load,nav");
  const std::string page = dir.file("page.html");
  writeFile(page, "<title>Hello</title><body style=\"background:#ff0000\">");
  const std::string url = "file://" + page;
  peer.command("browser_load-url_n", url);
  frameWith("n", 200, 150, kRed);
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onTitle_n" && r.payload == "Hello"; }, 30s));
  // The title may come before the load has ended.
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onLoadingState_n" && r.payload == "f,t,f"; },
      30s));
  const auto events = eventsOf(peer, "browser_on");
  auto has = [&events](const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
  };
  // The load starts from the history before it; it ends with its entry. A
  // first page still loading when the events were subscribed to told its
  // start before that: the load asked for then only goes on loading.
  const bool firstStillLoading = has("browser_onAddress_n about:blank");
  EXPECT_TRUE(has("browser_onLoadingState_n t,f,f") || firstStillLoading)
      << ::testing::PrintToString(events);
  EXPECT_TRUE(has("browser_onLoadStart_n 1"));
  EXPECT_TRUE(has("browser_onLoadEnd_n 200"));
  EXPECT_TRUE(has("browser_onLoadingState_n f,t,f"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "browser_onAddress_n " + url), 1);

  // A fragment is an address, not a load; the page can go back to before it.
  const size_t before = peer.requests.size();
  peer.command("browser_exec-js_n", "location.hash = 'part'");
  ASSERT_TRUE(peer.waitFor(
      [&url](const Request& r) {
        return r.name == "browser_onAddress_n" && r.payload == url + "#part";
      },
      30s));
  // Whatever the fragment caused is told before what the page does next.
  peer.command("browser_exec-js_n", "document.title = 'after'");
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onTitle_n" && r.payload == "after"; }, 30s));
  for (size_t i = before; i < peer.requests.size(); ++i)
    EXPECT_NE(peer.requests[i].name, "browser_onLoadStart_n");

  // A port nothing may use fails once, with Chromium's own error.
  peer.command("browser_load-url_n", "http://localhost:1/");
  ASSERT_TRUE(
      peer.waitFor([](const Request& r) { return r.name == "browser_onLoadError_n"; }, 30s));
  peer.command("browser_load-url_n", pageUrl("#ff0000"));
  frameWith("n", 200, 150, kRed);
  EXPECT_EQ(
      eventsOf(peer, "browser_onLoadError_n"),
      std::vector<std::string>{"browser_onLoadError_n -312|ERR_UNSAFE_PORT|http://localhost:1/"});
}

TEST_F(HostChromiumTest, AFailedLoadTellsItsErrorThenItsErrorPagesEndThenTheNextLoadItsOwn) {
  std::string closed;
  {
    HttpTestServer gone([](const std::string&) { return HttpTestServer::Response{}; });
    closed = gone.url("/");
  }
  create("n", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("n"));  // Commands before the browser exists are dropped.
  peer.command("browser_subscribe_n", "load");
  peer.command("browser_load-url_n", closed);
  // The failed load's own end: the first page may tell its end after the
  // subscription, and a load asked for before the failure would abort it.
  ASSERT_TRUE(peer.answerUntil(
      [&] {
        const std::vector<std::string> told = eventsOf(peer, "browser_on");
        const auto error = std::find_if(told.begin(), told.end(), [](const std::string& e) {
          return e.rfind("browser_onLoadError_n", 0) == 0;
        });
        return std::find_if(error, told.end(), [](const std::string& e) {
                 return e.rfind("browser_onLoadingState_n f", 0) == 0;
               }) != told.end();
      },
      30s));
  peer.command("browser_load-url_n", pageUrl("#ff0000"));
  frameWith("n", 200, 150, kRed);
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onLoadingState_n" && r.payload[0] == 'f'; },
      30s));
  std::vector<std::string> told = eventsOf(peer, "browser_on");
  // From the failing load on: the first page may have told its end after
  // the subscription.
  const auto failed = std::find(told.begin(), told.end(), "browser_onLoadingState_n t,f,f");
  ASSERT_NE(failed, told.end()) << ::testing::PrintToString(told);
  told.erase(told.begin(), failed);
  // Chrome's error page commits in the failed document's place and loads:
  // its end, without an HTTP status, follows the error (CEF's
  // DidFinishNavigation, then DidFinishLoad), before the next load begins.
  EXPECT_EQ(told, (std::vector<std::string>{
                      "browser_onLoadingState_n t,f,f",
                      "browser_onLoadError_n -102|ERR_CONNECTION_REFUSED|" + closed,
                      "browser_onLoadEnd_n 0",
                      "browser_onLoadingState_n f,t,f",
                      "browser_onLoadingState_n t,t,f",
                      "browser_onLoadStart_n 1",
                      "browser_onLoadEnd_n 200",
                      "browser_onLoadingState_n f,t,f",
                  }));
}

TEST_F(HostChromiumTest, DialogsReachThePeerAndItsAnswersReachThePage) {
  create("d", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("d"));  // Commands before the browser exists are dropped.
  peer.command("browser_subscribe_d", "dialog");
  peer.command("browser_load-url_d",
               "data:text/html,<script>alert('first');"
               "const ok = confirm('sure?'); const name = prompt('name?', 'anon');"
               "document.write('<body style=\"margin:0;background:' + "
               "(ok && name === 'zed' ? '#00ff00' : '#ff0000') + '\">');</script>");
  struct Answer {
    const char* dialog;  // What the peer is told.
    const char* reply;
  };
  for (const Answer& answer : {Answer{"|alert||first", "t"}, Answer{"|confirm||sure?", "t"},
                               Answer{"|prompt|anon|name?", "t,zed"}}) {
    const auto dialog =
        peer.waitFor([](const Request& r) { return r.name == "browser_onJsDialog_d"; }, 30s);
    ASSERT_TRUE(dialog) << answer.dialog;
    const std::string id = dialog->payload.substr(0, dialog->payload.find('|'));
    EXPECT_EQ(dialog->payload.substr(id.size()), answer.dialog);
    EXPECT_FALSE(peer.command("browser_js-dialog-reply_d", id + "," + answer.reply).error);
  }
  frameWith("d", 200, 150, bgra(0, 0xFF, 0, 0xFF));
  EXPECT_TRUE(linesWith(dir.debugLog(), "requires a parent window handle").empty());
}

TEST_F(HostChromiumTest, EvaluationsAnswerWithTheirJsonOrTheirError) {
  create("e", pageUrl("#ff0000"));
  frameWith("e", 200, 150, kRed);
  struct Case {
    const char* expression;
    const char* answer;  // The start of what comes back after the eval id.
  };
  const Case cases[] = {
      {"1+2", "t|3"},
      {"({a: [1, 'x']})", "t|{\"a\":[1,\"x\"]}"},
      {"undefined", "t|null"},
      {"new Promise(r => setTimeout(() => r('done'), 50))", "t|\"done\""},
      {"throw new Error('boom')", "f|Error: boom"},
      // The expression's \n is a free text's line feed.
      {"`a\\nb`", "t|\"a\\\\nb\""},
      // Bytes that are not UTF-8 read as U+FFFD, never a lost evaluation.
      {"'\xff'", "t|\"\xEF\xBF\xBD\""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string id = "v" + std::to_string(++n);
    peer.command("browser_eval-js_e", id + "|" + c.expression);
    const auto result = peer.waitFor(
        [&id](const Request& r) {
          return r.name == "browser_onEvalResult_e" && r.payload.rfind(id + "|", 0) == 0;
        },
        30s);
    ASSERT_TRUE(result) << c.expression;
    EXPECT_EQ(result->payload.substr(id.size() + 1, std::strlen(c.answer)), c.answer)
        << c.expression << " -> " << result->payload;
  }
}

TEST_F(HostChromiumTest, CursorAndConsoleAreTold) {
  create("c", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("c"));  // Commands before the browser exists are dropped.
  peer.command("browser_subscribe_c", "cursor,console");
  peer.command("browser_load-url_c",
               "data:text/html,<body style=\"margin:0;background:#ff0000\">"
               "<a href=\"x\" style=\"display:block;width:100px;height:100px\">link</a>");
  frameWith("c", 200, 150, kRed);
  peer.command("browser_evt-mousemove_c", "50,50,f");
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onCursor_c" && r.payload == "2"; }, 30s));
  peer.command("browser_evt-mousemove_c", "250,150,f");
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onCursor_c" && r.payload == "0"; }, 30s));

  peer.command("browser_exec-js_c", "console.warn('careful', 7)");
  const auto warning =
      peer.waitFor([](const Request& r) { return r.name == "browser_onConsole_c"; }, 30s);
  ASSERT_TRUE(warning);
  EXPECT_EQ(warning->payload.substr(0, 2), "3|");
  EXPECT_EQ(warning->payload.substr(warning->payload.rfind('|')), "|careful 7");
}

TEST(HostWithoutChromium, PagesFailWithWhatToInstall) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()}, {"PATH=" + dir.path().string()});
  Peer peer(host);
  createFrameFile(dir.file("f"), uint64_t{kWidth} * kHeight * 4);
  peer.mapFrames("b", dir.file("f"));
  peer.viewRect = "0,0,320,200";
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate", "b|" + dir.file("f") + "|256000|" + pageUrl("#ff0000"));
  const auto frame = peer.waitForPaint("b");
  ASSERT_TRUE(frame);
  EXPECT_EQ(pixelAt(frame->frame, kWidth, 10, 10), bgra(0xE0, 0xE0, 0xE0, 0xFF));
  peer.command("browser_load-url_b", "https://example.org/");  // fails the same way
  ASSERT_TRUE(peer.waitForPaint("b"));
  host.closeInput();
  EXPECT_EQ(host.wait(), 0);

  const std::string log = dir.debugLog();
  EXPECT_EQ(linesWith(log, "OnLoadError: ERR_FAILED").size(), 2u);
  const auto errors = linesWith(log, ":ERROR:");
  ASSERT_EQ(errors.size(), 1u) << log;
  EXPECT_NE(errors[0].find("install the Debian package chromium-headless-shell"),
            std::string::npos);
}

}  // namespace

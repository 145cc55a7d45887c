// Browsers in the host, driven end to end by a test peer over real pipes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "HostBrowserFixture.h"

namespace {

using namespace ondrel::testing;

// The geometry order checked here matters to the peer: view rect, screen info and root screen rect
// are asked, in that order, before the first paint is announced.
TEST_F(HostBrowserTest, FirstFrameArrivesInTheFileWithItsGeometryRequests) {
  create("b1", "standin:color/ff0000");
  const Request frame = paint("b1");
  EXPECT_EQ(frame.payload, "800,600");
  ASSERT_EQ(frame.frame.size(), kViewBytes);
  // Pixels lie in the file as blue, green, red, alpha, so the page's ff0000 reads 00 00 FF FF. The
  // second check takes the last pixel: (599 * 800 + 799) * 4 = 1919996, the final four of the
  // 1920000 bytes, so a frame cut short would show.
  EXPECT_EQ(pixelAt(frame.frame, 800, 0, 0), bgra(0x00, 0x00, 0xFF, 0xFF));
  EXPECT_EQ(pixelAt(frame.frame, 800, 799, 599), bgra(0x00, 0x00, 0xFF, 0xFF));

  std::vector<std::string> names;
  for (const auto& request : peer.requests)
    names.push_back(request.name);
  // Just the first three are compared; the paint and whatever geometry is asked again later may
  // follow in any number.
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
            (std::vector<std::string>{"browser_getViewRect_b1", "browser_getScreenInfo_b1",
                                      "browser_getRootScreenRect_b1"}));
  EXPECT_EQ(peer.command("browser_ready_b1", "").payload, "true");
}

// Set up by hand and without "cefstartmsgloop", so the peer itself has to drive CEF through
// "cefdomsgloopwork".
TEST(HostBrowserPumped, ReadyTurnsTrueOnceCefHasCreatedTheBrowser) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  createFrameFile(dir.file("f"), kViewBytes);
  // Without message-loop work CEF creates nothing.
  ASSERT_FALSE(
      peer.command("browsercreate", "b|" + dir.file("f") + "|1920000|standin:color/ffffff").error);
  // The command already exists once "browsercreate" is answered: it says "false" rather than
  // failing, as it does for an id that is closed.
  EXPECT_EQ(peer.command("browser_ready_b", "").payload, "false");
  // A pass runs after its command was answered: pump until the browser is up.
  bool ready = false;
  // The bound of 500 passes turns a browser that never comes up into a failed check instead of an
  // endless loop.
  for (int pass = 0; pass < 500 && !ready; ++pass) {
    peer.command("cefdomsgloopwork", "");
    ready = peer.command("browser_ready_b", "").payload == "true";
  }
  EXPECT_TRUE(ready);
  host.closeInput();
  EXPECT_EQ(host.wait(), 0);
}

// The third field of the click is "f" for a press; "t" would be the release. The marker is black
// at the pressed point and ends before 3 pixels to its right, where the white page shows again.
TEST_F(HostBrowserTest, PressShowsTheMarkerInTheNextFrame) {
  create("b1", "standin:color/ffffff");
  paint("b1");
  ASSERT_FALSE(peer.command("browser_evt-mouseclick_b1", "120,45,f,1").error);
  const Request frame = paint("b1");
  EXPECT_EQ(pixelAt(frame.frame, 800, 120, 45), bgra(0, 0, 0, 0xFF));
  EXPECT_EQ(pixelAt(frame.frame, 800, 123, 45), bgra(0xFF, 0xFF, 0xFF, 0xFF));
}

TEST_F(HostBrowserTest, BrowserCommandsReachCefAsTheyAreWritten) {
  create("b1", "standin:color/ffffff");
  paint("b1");
  // Commands and expected calls pair up by position. Flags are true for the exact text "t": "true"
  // counts as false, so it gives up=0, leave=0 and a plain Reload. Numbers are read as far as
  // their digits go, after leading blanks: " -3" is -3 and "45px" is 45. A click without button
  // and modifiers gets button 0 and modifiers 16, the same as "l,16". A URL is taken whole, with
  // its bars and commas, and may be empty.
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"browser_evt-mouseclick_b1", "120,45,t,2"},
      // The extension's button and modifiers; what follows them is ignored.
      {"browser_evt-mouseclick_b1", " -3,45px,true,1,l,16,extra"},
      {"browser_evt-mousemove_b1", "5,6,t"},
      {"browser_evt-mousemove_b1", "5,6,true"},
      {"browser_evt-mousewheel_b1", "120,45,0,-120"},
      {"browser_reload_b1", "t"},
      {"browser_reload_b1", "true"},
      {"browser_load-url_b1", "standin:color/00ff00?a=1|b,c"},
      {"browser_load-url_b1", ""},
      {"browser_evt-resized_b1", ""},
  };
  for (const auto& [name, payload] : commands)
    EXPECT_EQ(peer.command(name, payload).payload, "") << name;
  sync();
  const auto seen = calls(1);
  const std::vector<std::string> expected = {
      "SendMouseClickEvent x=120 y=45 modifiers=16 button=0 up=1 count=2",
      "SendMouseClickEvent x=-3 y=45 modifiers=16 button=0 up=0 count=1",
      "SendMouseMoveEvent x=5 y=6 modifiers=0 leave=1",
      "SendMouseMoveEvent x=5 y=6 modifiers=0 leave=0",
      "SendMouseWheelEvent x=120 y=45 modifiers=0 dx=0 dy=-120",
      "ReloadIgnoreCache",
      "Reload",
      "LoadURL url=standin:color/00ff00?a=1|b,c",
      "LoadURL url=",
      "WasResized",
  };
  // Calls from creating the browser and painting its first frame come earlier in the log; the
  // comparison starts at the first click.
  auto first = std::find(seen.begin(), seen.end(), expected[0]);
  ASSERT_NE(first, seen.end());
  std::vector<std::string> actions;
  // Lines with " -> " record CEF asking the host for geometry, such as "GetViewRect ->
  // 0,0,800,600". They can fall between the commands whenever a frame is made, so they are left
  // out and the order of the actions alone counts.
  for (auto it = first; it != seen.end(); ++it)
    if (it->find(" -> ") == std::string::npos)
      actions.push_back(*it);
  EXPECT_EQ(actions, expected);
}

TEST_F(HostBrowserTest, BadNumbersFailTheCommandAndReachNothing) {
  create("b1", "standin:color/ffffff");
  paint("b1");
  struct Bad {
    const char* name;
    const char* payload;
    const char* error;
  };
  // 99999999999 is a well-formed number but does not fit an int, so it fails like "x" does. Too
  // few fields are told with the count and the names of those expected.
  const Bad cases[] = {
      {"browser_evt-mouseclick_b1", "x,45,f,1", "stoi"},
      {"browser_evt-mouseclick_b1", "1,2,f,99999999999", "stoi"},
      {"browser_evt-mousewheel_b1", "1,2,3", "expected 4 fields (x,y,deltaX,deltaY) but got 3"},
      {"browser_evt-mousemove_b1", "1,2", "expected 3 fields (x,y,leave) but got 2"},
  };
  for (const auto& c : cases) {
    const Response response = peer.command(c.name, c.payload);
    EXPECT_TRUE(response.error) << c.payload;
    EXPECT_TRUE(startsWith(response.payload, c.error)) << response.payload;
  }
  sync();
  // A command is refused as a whole: in "1,2,f,99999999999" the first three fields are good, yet
  // no click is sent.
  EXPECT_TRUE(callsLike(1, "SendMouse").empty());
}

TEST_F(HostBrowserTest, ResizeScaleAndFileSizeShapeTheFrames) {
  // 2800000 bytes: more than the first frame's 800 * 600 * 4 = 1920000, less than the 3840000 of
  // the scaled frame below. One file thus covers both a frame with room to spare and one that does
  // not fit.
  const uint64_t fileSize = 1000 * 700 * 4;
  create("b1", "standin:color/0000ff", fileSize);
  paint("b1");

  // The new rect must be in place before the resize command, which makes CEF ask for it again.
  peer.viewRect = "0,0,400,300";
  peer.command("browser_evt-resized_b1", "");
  Request frame = paint("b1");
  EXPECT_EQ(frame.payload, "400,300");
  // A smaller frame leaves the rest of the file as the last one left it.
  const std::string bytes = readFile(frameFile["b1"]);
  const std::vector<uint8_t> file(bytes.begin(), bytes.end());
  ASSERT_EQ(file.size(), fileSize);
  // The 400 by 300 frame is packed at its own width and fills the first 480000 bytes. The next
  // check reads at byte 1919996, far behind it, where the first frame's last pixel still stands.
  EXPECT_EQ(pixelAt(file, 400, 399, 299), bgra(0xFF, 0, 0, 0xFF));
  EXPECT_EQ(pixelAt(file, 800, 799, 599), bgra(0xFF, 0, 0, 0xFF));  // old frame
  EXPECT_EQ(file[fileSize - 1], 0);                                 // never written

  // Scale 2 doubles the frame; it no longer fits the file, which gets
  // exactly its size while the notification names the full frame.
  peer.answer = [this](const Request& r) {
    if (startsWith(r.name, "browser_getScreenInfo_"))
      return std::string("2,24,8,f,0,0,1920,1080,0,0,1920,1040");
    if (startsWith(r.name, "browser_getViewRect_"))
      return peer.viewRect;
    return std::string(startsWith(r.name, "browser_onPaint_") ? "" : "null");
  };
  peer.viewRect = "0,0,600,400";
  peer.command("browser_evt-resized_b1", "");
  frame = paint("b1");
  // 600 by 400 at scale 2 gives 1200 by 800. A peer must compare this size with its file's, since
  // the payload does not say that the frame was cut.
  EXPECT_EQ(frame.payload, "1200,800");
  EXPECT_EQ(frame.frame.size(), fileSize);
  const std::string written = readFile(frameFile["b1"]);
  EXPECT_EQ(written.size(), fileSize);
  // Byte 2799996 starts a pixel, so it is a blue value. The earlier frames ended at 1920000, so
  // 0xFF here can only come from this frame, written right up to the end of the file.
  EXPECT_EQ(static_cast<uint8_t>(written[fileSize - 4]), 0xFF);  // blue, written
  // The "null" answered above for the root screen rect reaches CEF as false, meaning that none is
  // given.
  EXPECT_EQ(waitForCalls(1, "GetRootScreenRect", 3).back(), "GetRootScreenRect -> false");
}

// The press at 50,50 opens the popup. Its frame is announced with the popup's own 100 by 60, not
// the 800 by 600 of the view, so the reader must take the size from each notification.
TEST_F(HostBrowserTest, PopupPaintsWithItsOwnSizeAndAsksForTheScreenPoint) {
  peer.answer = [](const Request& r) {
    // Fractions are cut towards zero, not rounded: 5.9 becomes 5 and -0.7 becomes 0, as the last
    // check of this test expects.
    if (startsWith(r.name, "browser_getScreenPoint_"))
      return std::string("5.9,-0.7");
    if (startsWith(r.name, "browser_getViewRect_"))
      return std::string("0,0,800,600");
    return std::string(startsWith(r.name, "browser_onPaint_") ? "" : "null");
  };
  create("p", "standin:popup");
  paint("p");
  peer.command("browser_evt-mouseclick_p", "50,50,f,1");
  const Request popup = paint("p");
  EXPECT_EQ(popup.payload, "100,60");
  const auto point = std::find_if(peer.requests.begin(), peer.requests.end(), [](const Request& r) {
    return r.name == "browser_getScreenPoint_p";
  });
  ASSERT_NE(point, peer.requests.end());
  EXPECT_EQ(point->payload, "10,10");
  EXPECT_EQ(waitForCalls(1, "GetScreenPoint", 1).back(), "GetScreenPoint 10,10 -> 5,0");
}

// One row of the table: the peer's three answers, then what CEF must be told for each. An answer
// starting with "!" is sent as an error, and an expected "false" means the host gave CEF nothing.
struct AnswerCase {
  const char* viewRect;
  const char* screenInfo;
  const char* rootRect;
  const char* expectedView;
  const char* expectedInfo;
  const char* expectedRoot;
  const char* logLine;  // A host log line that must be there, or "".
};

TEST_F(HostBrowserTest, GeometryAnswersAreReadAsTheProtocolSays) {
  // A view rect must always reach CEF with a positive size. If a side is zero or less, negatives
  // count as 0 and both sides grow by one: 0,600 becomes 1,601 and -5,600 does too. A side already
  // at 2147483647 stays there rather than overflow. An answer that cannot be read counts as
  // 0,0,0,0 and so becomes 0,0,1,1. Screen info and root rect have no such fallback and are
  // reported as false.
  const AnswerCase cases[] = {
      {"0,0,800,600px,9", "null", "null", "0,0,800,600", "false", "false", ""},
      {"10,20,0,600", "1.5,24,8,true,0,0,1920,1080,0,0,1920,1040", "1,2,3,4", "10,20,1,601",
       "scale=1.500000 depth=24 depth_per_component=8 monochrome=0 rect=0,0,1920,1080 "
       "available=0,0,1920,1040",
       "1,2,3,4", "zero-sized view rect, enlarging to avoid crash of renderer"},
      {"0,0,abc,600", "1,24,8,t,0,0,10,10,0,0,10,10", "!no root", "0,0,1,1",
       "scale=1.000000 depth=24 depth_per_component=8 monochrome=1 rect=0,0,10,10 "
       "available=0,0,10,10",
       "false", "failed to retrieve view rect: stoi"},
      {"null", "x,24,8,f,0,0,1,1,0,0,1,1", "1,2,3", "0,0,1,1", "false", "false",
       "failed to retrieve screen info: stof"},
      {"!no view", "1,2,3", "0,0,1,1", "0,0,1,1", "false", "0,0,1,1",
       "failed to retrieve view rect: no view"},
      // A negative size is no size: CEF would end the host on it.
      {"0,0,-5,600", "null", "null", "0,0,1,601", "false", "false",
       "negative-sized view rect, taken as zero-sized and enlarged to avoid crash of CEF"},
      {"3,4,800,-2147483648", "null", "null", "3,4,801,1", "false", "false", ""},
      // Enlarging stops where an int ends.
      {"0,0,0,2147483647", "null", "null", "0,0,1,2147483647", "false", "false", ""},
      {"0,0,2147483647,0", "null", "null", "0,0,2147483647,1", "false", "false", ""},
  };
  // The peer's id "g" is used again in each round, but CEF numbers its browsers onwards, so the
  // calls of a round are found under this count.
  int cefId = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.viewRect);
    peer.answer = [&c](const Request& r) -> std::string {
      std::string answer = startsWith(r.name, "browser_getViewRect_")         ? c.viewRect
                           : startsWith(r.name, "browser_getScreenInfo_")     ? c.screenInfo
                           : startsWith(r.name, "browser_getRootScreenRect_") ? c.rootRect
                                                                              : "";
      // "!no root" fails the request with the message "no root".
      if (startsWith(answer, "!"))
        throw ErrorAnswer{answer.substr(1)};
      return answer;
    };
    create("g", "standin:color/ffffff");
    ++cefId;
    // The root screen rect is the last of the three asked, so the view rect and screen info have
    // been answered by then.
    ASSERT_TRUE(
        peer.waitFor([](const Request& r) { return r.name == "browser_getRootScreenRect_g"; }));
    const auto geometry = waitForCalls(cefId, "Get", 3);
    // Stops before the indexing below if fewer calls were logged.
    ASSERT_GE(geometry.size(), 3u);
    EXPECT_EQ(geometry[0], std::string("GetViewRect -> ") + c.expectedView);
    EXPECT_EQ(geometry[1], std::string("GetScreenInfo -> ") + c.expectedInfo);
    EXPECT_EQ(geometry[2], std::string("GetRootScreenRect -> ") + c.expectedRoot);
    if (*c.logLine) {
      EXPECT_FALSE(linesWith(dir.debugLog(), c.logLine).empty()) << c.logLine;
    }
    peer.command("browserclose", "g");
  }
  // Asked on every frame: none of it fills the log at CEF's default severity.
  EXPECT_EQ(linesWith(dir.debugLog(), ":INFO:RenderHandler.cpp("), std::vector<std::string>{});
  const std::string log = dir.debugLog();
  // These counts run over the whole table, so a failure logged repeatedly, or at another severity,
  // would show here. The two root rect messages belong to the rows with "!no root" and with
  // "1,2,3", a field short.
  EXPECT_EQ(linesWith(log, ":ERROR:RenderHandler.cpp(").size(), 3u);
  EXPECT_EQ(linesWith(log, "failed to retrieve root screen rect: no root").size(), 1u);
  EXPECT_EQ(linesWith(log, "failed to retrieve root screen rect: expected 4 fields").size(), 1u);
}

TEST_F(HostBrowserTest, FailedPaintNotificationIsLoggedAndTheNextFrameComes) {
  // Fails the first paint that carries a frame and accepts those after it. The size is tested
  // before the counter moves, so a paint without a frame does not use up the failure.
  peer.answer = [this](const Request& r) {
    if (startsWith(r.name, "browser_onPaint_") && r.frame.size() && paintsFailed++ == 0)
      throw ErrorAnswer{"busy"};
    return std::string(startsWith(r.name, "browser_getViewRect_") ? "0,0,800,600"
                       : startsWith(r.name, "browser_onPaint_")   ? ""
                                                                  : "null");
  };
  create("b1", "standin:color/ff0000");
  paint("b1");
  // The click makes the page change, and with it a second frame: the refused notification must not
  // have stopped the painting.
  peer.command("browser_evt-mouseclick_b1", "1,1,f,1");
  paint("b1");
  EXPECT_EQ(linesWith(dir.debugLog(), ":WARNING:RenderHandler.cpp(").size(), 1u);
  EXPECT_EQ(linesWith(dir.debugLog(),
                      "invocation of onPaint handler failed, event/frame "
                      "likely ignored: busy")
                .size(),
            1u);
}

TEST_F(HostBrowserTest, ClosedBrowserLosesItsCommandsAndItsIdCanComeBack) {
  create("b1", "standin:color/ff0000");
  paint("b1");
  EXPECT_EQ(peer.command("browserclose", "b1").payload, "");
  // The handlers go with the browser, so the payload is never looked at, and "1,2,3,4" can serve
  // for all of these commands.
  for (const char* name : {"browser_ready_b1", "browser_evt-resized_b1", "browser_evt-mousemove_b1",
                           "browser_evt-mousewheel_b1", "browser_evt-mouseclick_b1",
                           "browser_reload_b1", "browser_load-url_b1"}) {
    const Response response = peer.command(name, "1,2,3,4");
    EXPECT_TRUE(response.error);
    EXPECT_EQ(response.payload, "no handler registered for command");
  }
  // "browserclose" itself stays registered, so its error names the id instead of a missing
  // handler.
  const Response again = peer.command("browserclose", "b1");
  EXPECT_TRUE(again.error);
  EXPECT_EQ(again.payload, "no browser open with id \"b1\"");

  sync();
  ASSERT_FALSE(calls(1).empty());
  // One forced close: the second "browserclose" failed before it reached CEF.
  EXPECT_EQ(callsLike(1, "CloseBrowser"), (std::vector<std::string>{"CloseBrowser force=1"}));
  // The file stays, holding the last frame.
  const std::string file = readFile(frameFile["b1"]);
  ASSERT_EQ(file.size(), kViewBytes);
  // Byte 2 is the red value of the first pixel, still set from the red page.
  EXPECT_EQ(static_cast<uint8_t>(file[2]), 0xFF);

  create("b1", "standin:color/00ff00");
  EXPECT_EQ(pixelAt(paint("b1").frame, 800, 0, 0), bgra(0, 0xFF, 0, 0xFF));
  EXPECT_EQ(peer.command("browser_ready_b1", "").payload, "true");
}

TEST_F(HostBrowserTest, CreatingAnOpenIdClosesTheOldBrowserFirst) {
  create("b1", "standin:color/ff0000");
  paint("b1");
  create("b1", "standin:color/0000ff");
  EXPECT_EQ(pixelAt(paint("b1").frame, 800, 0, 0), bgra(0xFF, 0, 0, 0xFF));
  sync();
  // Both browsers carry the peer's id "b1"; 1 and 2 are CEF's numbers for the old and the new one.
  // The old one is closed and the new one is left open.
  EXPECT_EQ(callsLike(1, "CloseBrowser"), (std::vector<std::string>{"CloseBrowser force=1"}));
  EXPECT_TRUE(callsLike(2, "CloseBrowser").empty());
}

TEST_F(HostBrowserTest, UnusableFramesFilesFailTheCommandAndCreateNothing) {
  mkdir(dir.file("folder").c_str(), 0755);
  createFrameFile(dir.file("short"), 100);
  createFrameFile(dir.file("empty"), 0);
  createFrameFile(dir.file("fine"), 100);
  struct BadFile {
    std::string path;
    std::string size;
    std::string error;
  };
  // The order of the checks shows in the errors: a missing file with size 0 fails at opening, not
  // at mapping. Zero in any spelling, "-0", "+0" or "00", gets as far as the mapping, while "-1"
  // is refused as a number. The path with a NUL is built with an explicit length of 7, since a
  // plain C string would end at that byte.
  const BadFile cases[] = {
      {dir.file("missing"), "100", "failed to open buffer file: No such file or directory"},
      {dir.file("folder"), "100", "failed to open buffer file: Is a directory"},
      // No mapping has 0 bytes, whatever the file holds.
      {dir.file("empty"), "0", "failed to map file into memory: Invalid argument"},
      {dir.file("fine"), "0", "failed to map file into memory: Invalid argument"},
      {dir.file("missing"), "0", "failed to open buffer file: No such file or directory"},
      {dir.file("fine"), "-0", "failed to map file into memory: Invalid argument"},
      {dir.file("fine"), "+0", "failed to map file into memory: Invalid argument"},
      {dir.file("fine"), "00", "failed to map file into memory: Invalid argument"},
      {dir.file("fine"), "many", "stoul"},
      // stoul would read it as 2^64 - 1.
      {dir.file("fine"), "-1", "size must be a positive number of bytes: \"-1\""},
      {dir.file("fine"), "-5", "size must be a positive number of bytes: \"-5\""},
      {dir.file("short"), "1920000",
       "failed to map file into memory: the file holds 100 bytes, less than the 1920000 "
       "bytes to map: Invalid argument"},
      // The system would take the path only up to the NUL: another file.
      {dir.file("fine") + std::string("\0.frame", 7), "100",
       "failed to open buffer file: the path holds a NUL byte: Invalid argument"},
  };
  for (const auto& c : cases) {
    const Response response =
        peer.command("browsercreate", "x|" + c.path + "|" + c.size + "|standin:color/ffffff");
    EXPECT_TRUE(response.error);
    EXPECT_EQ(response.payload, c.error);
    // A failed create leaves no commands behind: this is an error, not the "false" of a browser
    // still coming up.
    EXPECT_TRUE(peer.command("browser_ready_x", "").error);
  }
  sync();
  EXPECT_TRUE(linesWith(dir.debugLog(), "probe: CreateBrowser").empty());
}

TEST(HostBrowserPeerGone, PeerVanishingDuringAPaintEndsTheHost) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  createFrameFile(dir.file("f"), kViewBytes);
  peer.command("cefstartmsgloop", "");
  // Sent as a raw line, because the test has to choose which of the host's requests it answers,
  // and must leave the paint unanswered.
  host.send(":c|browsercreate|b|" + dir.file("f") + "|1920000|standin:animate?fps=100");
  // Answer geometry, leave the paint notification waiting, then go.
  for (;;) {
    const auto line = host.readLine();
    ASSERT_TRUE(line);
    // Leaves before the answer below is sent, so the host is still waiting on this paint when the
    // pipes close.
    if (line->find("browser_onPaint_b") != std::string::npos)
      break;
    // A request starts with ":" and its id, an answer with ">" and the same id: ":7|name|..." is
    // answered by ">7|0,0,800,600". Other lines, such as the answer to the create, are passed
    // over.
    if (line->front() == ':')
      host.send(">" + line->substr(1, line->find('|') - 1) + "|0,0,800,600");
  }
  host.closeInput();
  host.closeOutput();
  // A host stuck on the unanswered paint would still be running after 5 s, and the wait would then
  // give no exit code to equal 0.
  EXPECT_EQ(host.wait(5s), 0);
}

}  // namespace

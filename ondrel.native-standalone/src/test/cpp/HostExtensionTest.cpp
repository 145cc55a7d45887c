// The commands and events beyond the core, through the real host with the
// stand-in's simulated pages; Chromium's side is in HostChromiumTest.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostBrowserFixture.h"

namespace {

using namespace ondrel::testing;

// Sends commands to the host through the peer and judges them in three ways: by the answer each
// command gets, by the calls recorded for CEF browser 1, and by the event lines the peer received.
// The two helpers turn calls and events into plain strings, so a test can compare a whole list at
// once and notice a missing, extra or misplaced entry. Most tests create a browser and wait for
// its first frame before sending what they test, since a browser's commands are refused until it
// exists. Popup tests read pixels of the delivered frames instead.
class HostExtensionTest : public HostBrowserTest {
 protected:
  // The calls of CEF browser 1 that are not geometry answers, after the first
  // that starts with |from|.
  std::vector<std::string> actionsFrom(const std::string& from) {
    // The recorded calls are read after sync(), because a command's answer alone is not taken here
    // as proof that its call is already in the list.
    sync();
    std::vector<std::string> actions;
    bool started = false;
    for (const auto& call : calls(1)) {
      // Once the first match is found the flag stays true, whatever later calls start with. The
      // matching call itself is kept: with "SendKeyEvent" the first entry returned is that key
      // event, and whatever creation and the first paint recorded before it is dropped. If nothing
      // matches, the list is empty.
      started = started || startsWith(call, from);
      // A call that records an answer has " -> " in its text, and that is how the geometry
      // questions are recognised. The filter looks at the whole text, so a command whose own text
      // or script held " -> " would vanish from the list as well. "WasResized" is compared in full
      // and dropped wherever it occurs.
      if (started && call.find(" -> ") == std::string::npos && call != "WasResized")
        actions.push_back(call);
    }
    return actions;
  }

  // The event lines the host wrote so far, as "name payload".
  std::vector<std::string> events() {
    // The list is built anew from all requests the peer has kept, and nothing is removed from
    // them. A second call therefore returns the earlier events again, which is why tests that care
    // about one load cut off the front of the list or look at its last entry.
    std::vector<std::string> seen;
    for (const auto& request : peer.requests) {
      if (request.isEvent())
        seen.push_back(request.name + " " + request.payload);
    }
    return seen;
  }
};

// The table is sent in order to a single browser and the calls are compared as one list. This
// checks more than each call by itself: a command that reached CEF twice, not at all or out of
// turn shifts the list and fails the test.
TEST_F(HostExtensionTest, CommandsReachCefAsTheyAreWritten) {
  create("b", "standin:color/ffffff");
  paint("b");
  struct Case {
    const char* command;
    const char* payload;
    const char* call;
  };
  // Where a click names no modifiers they follow from its button: a left press gives 16, a right
  // one 64. A sixth field that parses replaces them, so "1,2,t,2,m,6" gives 6. A negative value
  // does not parse as modifiers, so the move with -16 gets 0. Zoom levels are powers of 1.2: 1.2
  // to the 8.827469 is 5, or 500 %, and 1.2 to the -7.603568 is 0.25, or 25 %. In the text case
  // the payload's doubled backslash arrives as one, while "|" and "," pass unchanged.
  const Case cases[] = {
      {"browser_evt-key_b", "down,2,65,0",
       "SendKeyEvent type=0 modifiers=2 code=65 native=38 char=0"},
      {"browser_evt-key_b", "char,2,65,65",
       "SendKeyEvent type=3 modifiers=2 code=65 native=38 char=65"},
      {"browser_evt-key_b", "up,0,13,0",
       "SendKeyEvent type=2 modifiers=0 code=13 native=36 char=0"},
      {"browser_evt-text_b", "a\\\\b|c,d \xC3\xA9", "ImeCommitText text=a\\b|c,d \xC3\xA9"},
      {"browser_focus_b", "t", "SetFocus focus=1"},
      {"browser_focus_b", "f", "SetFocus focus=0"},
      {"browser_go-back_b", "", "GoBack"},
      {"browser_go-forward_b", "ignored", "GoForward"},
      {"browser_stop-load_b", "", "StopLoad"},
      {"browser_exec-js_b", "document.title = 'a|b'",
       "ExecuteJavaScript code=document.title = 'a|b'"},
      {"browser_set-frame-rate_b", "60", "SetWindowlessFrameRate fps=60"},
      {"browser_set-zoom_b", "-1.5", "SetZoomLevel level=-1.500000"},
      {"browser_evt-mouseclick_b", "1,2,f,1,r",
       "SendMouseClickEvent x=1 y=2 modifiers=64 button=2 up=0 count=1"},
      {"browser_evt-mouseclick_b", "1,2,t,2,m,6",
       "SendMouseClickEvent x=1 y=2 modifiers=6 button=1 up=1 count=2"},
      // Optional fields that do not parse are ignored, as the core ignores
      // fields beyond its own.
      {"browser_evt-mouseclick_b", "1,2,f,1,junk",
       "SendMouseClickEvent x=1 y=2 modifiers=16 button=0 up=0 count=1"},
      {"browser_evt-mouseclick_b", "1,2,f,1,r,x",
       "SendMouseClickEvent x=1 y=2 modifiers=64 button=2 up=0 count=1"},
      {"browser_evt-mousemove_b", "3,4,f,-16", "SendMouseMoveEvent x=3 y=4 modifiers=0 leave=0"},
      {"browser_evt-mousewheel_b", "5,6,0,120,x",
       "SendMouseWheelEvent x=5 y=6 modifiers=0 dx=0 dy=120"},
      // A trailing carriage return (a peer ending its lines with CRLF) is
      // dropped from every field alike.
      {"browser_focus_b", "t\r", "SetFocus focus=1"},
      {"browser_set-frame-rate_b", "30\r", "SetWindowlessFrameRate fps=30"},
      {"browser_evt-key_b", "up,0,13,0\r",
       "SendKeyEvent type=2 modifiers=0 code=13 native=36 char=0"},
      // Zoom stays in Chromium's range, 25 % to 500 %.
      {"browser_set-zoom_b", "100", "SetZoomLevel level=8.827469"},
      {"browser_set-zoom_b", "-100", "SetZoomLevel level=-7.603568"},
      {"browser_evt-mousemove_b", "3,4,f,16", "SendMouseMoveEvent x=3 y=4 modifiers=16 leave=0"},
      {"browser_evt-mousewheel_b", "5,6,0,120,4",
       "SendMouseWheelEvent x=5 y=6 modifiers=4 dx=0 dy=120"},
  };
  // Filled in table order while the commands are sent. An entry is added even if its command was
  // refused, so the comparison below then also shows which call is missing.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    const Response response = peer.command(c.command, c.payload);
    EXPECT_FALSE(response.error) << c.command << " " << c.payload << ": " << response.payload;
    expected.push_back(c.call);
  }
  // "SendKeyEvent" is the right place to start because the table's first case makes that call. A
  // case with another call put ahead of it would be in the expected list but cut from the recorded
  // one.
  EXPECT_EQ(actionsFrom("SendKeyEvent"), expected);
  // Every mouse event logs the core's line, whichever fields it came with.
  for (const std::string operation : {"MouseClickEvent", "MouseMoveEvent", "MouseWheelEvent"}) {
    // The expected number is counted from the table, so a new mouse case needs no change here. As
    // it stands there are four clicks, two moves and two wheel turns. The recorded calls begin
    // with "Send" and the log lines with a lower case "send", hence the two spellings.
    const auto sent = std::count_if(std::begin(cases), std::end(cases), [&](const Case& c) {
      return startsWith(c.call, "Send" + operation);
    });
    EXPECT_EQ(linesWith(dir.debugLog(), "] send" + operation).size(), size_t(sent)) << operation;
  }
}

// Each payload must be answered with an error whose text matches exactly. After the table, the
// test checks that none of it had an effect: no input call at CEF, no password or failure line on
// the host's standard error, and no event. Nothing in this browser waits for a reply, so
// well-formed replies end in their "waiting" or "in progress" errors.
TEST_F(HostExtensionTest, BadPayloadsAreRefusedWithTheirReasonAndReachNothing) {
  create("b", "standin:color/ffffff");
  paint("b");
  // The fields are std::string, unlike those of the table above, because some payloads and errors
  // are put together from the long strings below and must be owned by the case.
  struct Case {
    std::string command;
    // Written as a C++ literal, so "\\n" here is the protocol's two-character escape and "\r" a
    // real carriage return. The host decodes the first before judging the value and escapes it
    // again when quoting: "/no\\nsuch" comes back as it was sent.
    std::string payload;
    std::string error;
  };
  // 1 << 20 is 1048576, the byte count its error must report. The value is far longer than what is
  // quoted, so the case shows that the length of an answer does not grow with the payload.
  const std::string megabyte(1 << 20, 'a');
  const std::string kilobytes(5000, 'k');
  const std::string cut = "\"" + kilobytes.substr(0, 64) + "\"... (5000 bytes)";
  // The form of a reply is checked before its id is looked up: "4,block|x" is told its format is
  // wrong, though no request 4 waits either. Positions of a bad escape count from 0 within the
  // decoded field, not the payload: in "l1|standin:a\\qb" the backslash is at 9 of the URL. PDF
  // margins are checked against the page as it is turned: landscape makes the default page 8.5
  // inches high, and 4 plus 4.5 uses all of it. Authentication errors name what is wrong without
  // quoting the username or password.
  const Case cases[] = {
      {"browser_evt-key_b", "down,0,65",
       "expected 4 fields (type,modifiers,windowsKeyCode,character) but got 3: \"down,0,65\""},
      {"browser_evt-key_b", "press,0,65,0", "type must be down, up or char: \"press\""},
      {"browser_evt-key_b", "down,-1,65,0",
       "modifiers must be a number from 0 to 2147483647: \"-1\""},
      {"browser_evt-key_b", "down,x,65,0",
       "modifiers must be a number from 0 to 2147483647: \"x\""},
      {"browser_evt-key_b", "down,0,300,0",
       "windowsKeyCode must be a number from 0 to 255: \"300\""},
      {"browser_evt-key_b", "char,0,65,70000",
       "character must be a number from 0 to 65535: \"70000\""},
      {"browser_evt-key_b", "char,0,0,x", "character must be a number from 0 to 65535: \"x\""},
      {"browser_evt-text_b", "a\\qb", "bad escape at 1 (\\\\, \\n, \\r or \\p) in \"a\\\\qb\""},
      {"browser_focus_b", "true", "focus must be t or f: \"true\""},
      // What is echoed stays on its line, short, and UTF-8.
      {"browser_focus_b", "t\ry", "focus must be t or f: \"t\\ry\""},
      {"browser_focus_b", "\xFF\xC3", "focus must be t or f: \"\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"browser_focus_b", megabyte,
       "focus must be t or f: \"" + std::string(64, 'a') + "\"... (1048576 bytes)"},
      {"browser_set-frame-rate_b", "0", "frames per second must be a number from 1 to 240: \"0\""},
      {"browser_set-frame-rate_b", "abc",
       "frames per second must be a number from 1 to 240: \"abc\""},
      {"browser_set-zoom_b", "big", "zoom level must be a decimal number: \"big\""},
      {"browser_set-zoom_b", "inf", "zoom level must be a decimal number: \"inf\""},
      {"browser_eval-js_b", "|1+2", "expected evalId|expression, with an evalId: \"|1+2\""},
      {"browser_eval-js_b", "noexpression",
       "expected evalId|expression, with an evalId: \"noexpression\""},
      {"browser_eval-js_b", "a\rb|1+2", "evalId must hold no line break: \"a\\rb\""},
      {"browser_load-url-told_b", "|standin:color/00ff00",
       "expected loadId|url, with a loadId: \"|standin:color/00ff00\""},
      {"browser_load-url-told_b", "nourl", "expected loadId|url, with a loadId: \"nourl\""},
      {"browser_load-url-told_b", "a\rb|standin:color/00ff00",
       "loadId must hold no line break: \"a\\rb\""},
      {"browser_load-url-told_b", "l1|standin:a\\qb",
       "bad escape at 9 (\\\\, \\n, \\r or \\p) in \"standin:a\\\\qb\""},
      {"browser_js-dialog-reply_b", "1", "expected dialogId,accept[,userInput]: \"1\""},
      {"browser_js-dialog-reply_b", "0,t", "dialogId must be a number from 1 to 2147483647: \"0\""},
      {"browser_js-dialog-reply_b", "x,t", "dialogId must be a number from 1 to 2147483647: \"x\""},
      {"browser_js-dialog-reply_b", "1,yes", "accept must be t or f: \"yes\""},
      {"browser_js-dialog-reply_b", "7,t", "no dialog 7 waiting"},
      {"browser_subscribe_b", "load,sound",
       "unknown event group \"sound\" (load, nav, cursor, console, dialog, popup, window, "
       "request, process, auth, certificate, permission, download, file-dialog, context-menu)"},
      {"browser_expose_b", "noorigins", "expected name|origins, with a name: \"noorigins\""},
      {"browser_expose_b", "|*", "expected name|origins, with a name: \"|*\""},
      {"browser_expose_b", "a.b|*",
       "name must be a JavaScript identifier of at most 128 characters: \"a.b\""},
      {"browser_expose_b", "f|",
       "origins must be scheme://host[:port] in lower case, without a default port: \"\""},
      {"browser_expose_b", "f|*,https://a.b", "origins may hold \"*\" only alone"},
      {"browser_expose_b", "f|https://a.b/path",
       "origins must be scheme://host[:port] in lower case, without a default port: "
       "\"https://a.b/path\""},
      {"browser_expose_b", "f|javascript:alert(1)",
       "origins must be scheme://host[:port] in lower case, without a default port: "
       "\"javascript:alert(1)\""},
      // Chromium writes these "http://a", "https://a": the function would be
      // defined nowhere.
      {"browser_expose_b", "f|http://a:80",
       "origins must be scheme://host[:port] in lower case, without a default port: "
       "\"http://a:80\""},
      {"browser_expose_b", "f|https://a:443,https://b",
       "origins must be scheme://host[:port] in lower case, without a default port: "
       "\"https://a:443\""},
      {"browser_expose_b", "f|http://a:080",
       "origins must be scheme://host[:port] in lower case, without a default port: "
       "\"http://a:080\""},
      {"browser_expose_b", "f|http://a:65536",
       "origins must be scheme://host[:port] in lower case, without a default port: "
       "\"http://a:65536\""},
      {"browser_expose_b", "f|http://a:",
       "origins must be scheme://host[:port] in lower case, without a default port: \"http://a:\""},
      // No window takes a function by these names.
      {"browser_expose_b", "__proto__|*", "name is a property of every window: \"__proto__\""},
      {"browser_expose_b", "undefined|*", "name is a property of every window: \"undefined\""},
      {"browser_expose_b", "NaN|*", "name is a property of every window: \"NaN\""},
      {"browser_call-reply_b", "1,t", "expected callId,ok|value: \"1,t\""},
      {"browser_call-reply_b", "0,t|1", "callId must be a number from 1: \"0\""},
      {"browser_call-reply_b", "-3,t|1", "callId must be a number from 1: \"-3\""},
      {"browser_call-reply_b", "99999999999999999999,t|1",
       "callId must be a number from 1: \"99999999999999999999\""},
      {"browser_call-reply_b", "5,yes|1", "ok must be t or f: \"yes\""},
      {"browser_call-reply_b", "5,t|1", "no call 5 waiting"},
      {"browser_post-message_b", "x|{", "detail is not JSON of at most 256 levels"},
      {"browser_post-message_b", "|1", "expected type|detail, with a type: \"|1\""},
      {"browser_serve-folder_b", "https://app.local",
       "expected origin|folder: \"https://app.local\""},
      {"browser_serve-folder_b", "|/tmp", "expected origin|folder: \"|/tmp\""},
      {"browser_serve-folder_b", "https://App.local|/tmp",
       "origin must be http(s)://host[:port] in lower case, without a default port: "
       "\"https://App.local\""},
      {"browser_serve-folder_b", "file://x|/tmp",
       "origin must be http(s)://host[:port] in lower case, without a default port: \"file://x\""},
      {"browser_serve-folder_b", "https://a.b:99999|/tmp",
       "origin must be http(s)://host[:port] in lower case, without a default port: "
       "\"https://a.b:99999\""},
      {"browser_serve-folder_b", "https://a.b|relative",
       "folder must be the absolute path of a folder: \"relative\""},
      {"browser_serve-folder_b", "https://a.b|/no/such/folder",
       "folder must be the absolute path of a folder: \"/no/such/folder\""},
      {"browser_serve-folder_b", "https://a.b|/", "folder must not be the file system's root"},
      {"browser_serve-folder_b", "https://a.b|/tmp\\q",
       "bad escape at 4 (\\\\, \\n, \\r or \\p) in \"/tmp\\\\q\""},
      {"browser_request-reply_b", "1", "expected 2 fields (requestId,kind) but got 1: \"1\""},
      {"browser_request-reply_b", "0,network", "requestId must be a number from 1: \"0\""},
      {"browser_request-reply_b", "x,block", "requestId must be a number from 1: \"x\""},
      {"browser_request-reply_b", "4,network", "no request 4 waiting"},
      {"browser_request-reply_b", "4,block|x", "expected requestId,block: \"4,block|x\""},
      {"browser_request-reply_b", "4,maybe",
       "expected requestId,network or requestId,block or requestId,respond,status|headers: "
       "\"4,maybe\""},
      {"browser_request-reply_b", "4,respond,200",
       "expected requestId,network or requestId,block or requestId,respond,status|headers: "
       "\"4,respond,200\""},
      {"browser_request-reply_b", "4,respond,99|",
       "status must be a number from 200 to 599: \"99\""},
      {"browser_request-reply_b", "4,respond,200|no colon",
       "a header must be a line Name: value: \"no colon\""},
      {"browser_request-reply_b", "4,respond,200|Bad Name: x",
       "a header's name must be an HTTP token (letters, digits and !#$%&'*+-.^_`|~): "
       "\"Bad Name: x\""},
      {"browser_request-reply_b", "4,respond,200|Good: x\\nName : y",
       "a header's name must be an HTTP token (letters, digits and !#$%&'*+-.^_`|~): "
       "\"Name : y\""},
      {"browser_request-reply_b", "4,respond,200|A: x\\rB: y",
       "a header's value must hold no control character but tab: \"A: x\\rB: y\""},
      {"browser_request-reply_b", "4,respond,200|Content-Type: text/plain", "no request 4 waiting"},
      {"browser_request-body_b", "4", "expected requestId|base64: \"4\""},
      {"browser_request-body_b", "4|abc", "the body must be base64: \"abc\""},
      {"browser_request-body_b", "4|ab!=", "the body must be base64: \"ab!=\""},
      {"browser_request-body_b", "4|aGk=", "no body of request 4 waiting"},
      {"browser_request-end_b", "4", "expected 2 fields (requestId,ok) but got 1: \"4\""},
      {"browser_request-end_b", "4,maybe", "ok must be t or f: \"maybe\""},
      {"browser_request-end_b", "4,t", "no body of request 4 waiting"},
      {"browser_auth-reply_b", "x,t|u|s3cret", "authId must be a number from 1: \"x\""},
      {"browser_auth-reply_b", "1,t|u|s3cret\\q", "the username or password holds a bad escape"},
      {"browser_auth-reply_b", "1,f|u|s3cret", "a cancelled answer carries no credentials"},
      {"browser_auth-reply_b", "1,t",
       "expected authId,t|username|password: the credentials are missing"},
      {"browser_auth-reply_b", "5,t|u|s3cret", "no credentials 5 waiting"},
      {"browser_certificate-reply_b", "0,t", "certificateId must be a number from 1: \"0\""},
      {"browser_certificate-reply_b", "3,yes", "allow must be t or f: \"yes\""},
      {"browser_certificate-reply_b", "3,t", "no certificate 3 waiting"},
      {"browser_permission-reply_b", "2",
       "expected 2 fields (permissionId,allow) but got 1: \"2\""},
      {"browser_permission-reply_b", "2,t", "no permission request 2 waiting"},
      {"browser_edit_b", "copyall",
       "command must be undo, redo, cut, copy, paste, paste-and-match-style, delete or "
       "select-all: \"copyall\""},
      {"browser_find_b", "t,f|fox",
       "expected 3 fields (forward,matchCase,findNext) but got 2: "
       "\"t,f\""},
      {"browser_find_b", "t,f,f", "expected forward,matchCase,findNext|text: \"t,f,f\""},
      {"browser_find_b", "t,no,f|fox", "matchCase must be t or f: \"no\""},
      {"browser_find_b", "t,f,f|a\\q", "bad escape at 1 (\\\\, \\n, \\r or \\p) in \"a\\\\q\""},
      {"browser_stop-finding_b", "maybe", "clearSelection must be t or f: \"maybe\""},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf",
       "expected pdfId|path|settings, with a pdfId: "
       "\"p1|/tmp/a.pdf\""},
      {"browser_print-pdf_b", "|/tmp/a.pdf|{}",
       "expected pdfId|path|settings, with a pdfId: \"|/tmp/a.pdf|{}\""},
      {"browser_print-pdf_b", "p1|a.pdf|{}", "path must be an absolute path: \"a.pdf\""},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|[]", "the PDF settings must be a JSON object"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"scale\":1e400}",
       "the PDF settings are not JSON (a number out of range, say)"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"scale\":9}",
       "scale must be a number from 0.1 to 2"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"paperWidth\":8}",
       "paperWidth and paperHeight go together"},
      // Chromium ends at a paper of 1e-300 inches, and with it CEF.
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"paperWidth\":1e-300,\"paperHeight\":1}",
       "paperWidth must be 1/24 (3 points) or more and at most 200 inches"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"paperWidth\":8,\"paperHeight\":201}",
       "paperHeight must be 1/24 (3 points) or more and at most 200 inches"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"paperWidth\":0.5,\"paperHeight\":11}",
       "the left and right margins leave no room on a page 0.5 inches wide"},
      {"browser_print-pdf_b",
       "p1|/tmp/a.pdf|{\"landscape\":true,\"margins\":{\"top\":4,\"bottom\":4.5}}",
       "the top and bottom margins leave no room on a page 8.5 inches high"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"margins\":{\"top\":-1}}",
       "margin top must be 0 or more and at most 200 inches"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"margins\":{\"middle\":1}}",
       "unknown margin \"middle\" (top, right, bottom, left)"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"landscape\":\"yes\"}",
       "landscape must be true or false"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"colour\":true}", "unknown PDF setting \"colour\""},
      // JSON's readers differ on which of two equal names counts.
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"landscape\":true,\"landscape\":false}",
       "the PDF settings give \"landscape\" twice"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"margins\":{\"top\":1,\"left\":1,\"top\":2}}",
       "the PDF settings give \"top\" twice"},
      // Every value an error quotes is cut as the others are.
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"" + kilobytes + "\":1}",
       "unknown PDF setting " + cut},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"margins\":{\"" + kilobytes + "\":1}}",
       "unknown margin " + cut + " (top, right, bottom, left)"},
      {"browser_serve-folder_b", "https://a.b|/" + kilobytes,
       "folder must be the absolute path of a folder: \"/" + kilobytes.substr(0, 63) +
           "\"... (5001 bytes)"},
      {"browser_serve-folder_b", "https://" + kilobytes + "|/tmp",
       "origin must be http(s)://host[:port] in lower case, without a default port: \"https://" +
           kilobytes.substr(0, 56) + "\"... (5008 bytes)"},
      {"browser_expose_b", kilobytes + "|*",
       "name must be a JavaScript identifier of at most 128 characters: " + cut},
      {"browser_expose_b", "f|https://" + kilobytes,
       "origins must be scheme://host[:port] in lower case, without a default port: \"https://" +
           kilobytes.substr(0, 56) + "\"... (5008 bytes)"},
      {"browser_serve-folder_b", "https://a.b|/no\\nsuch",
       "folder must be the absolute path of a folder: \"/no\\nsuch\""},
      {"browsercreate", kilobytes + "|/tmp/f|16384|about:blank",
       "the browser id must be at most 4069 bytes: " + cut},
      // Page ranges Chromium would refuse, told with why before it prints.
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"pageRanges\":\"abc\"}",
       "pageRanges \"abc\": \"abc\" is not a page or a range of pages (pages from 1, such as "
       "\"1-3,5\" or \"4-\")"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"pageRanges\":\"1, 2-x\"}",
       "pageRanges \"1, 2-x\": \"2-x\" is not a page or a range of pages (pages from 1, such as "
       "\"1-3,5\" or \"4-\")"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"pageRanges\":\"1-2-3\"}",
       "pageRanges \"1-2-3\": \"1-2-3\" is not a page or a range of pages (pages from 1, such as "
       "\"1-3,5\" or \"4-\")"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"pageRanges\":\"0-2\"}",
       "pageRanges \"0-2\": pages count from 1"},
      {"browser_print-pdf_b", "p1|/tmp/a.pdf|{\"pageRanges\":\"9-5\"}",
       "pageRanges \"9-5\": \"9-5\" ends before it starts"},
      {"browser_print-pdf_b", "p1|/tmp/ondrel-no-such-folder/a.pdf|{}",
       "the folder \"/tmp/ondrel-no-such-folder\" for the PDF does not exist"},
      {"browser_print-pdf_b", "p1|/tmp|{}", "path \"/tmp\" is a folder, not a file"},
      {"browser_print-pdf_b", "p1|/dev/null/a.pdf|{}",
       "\"/dev/null\", where the PDF would go, is not a folder"},
      {"browser_download-reply_b", "3", "expected 2 fields (downloadId,answer) but got 1: \"3\""},
      {"browser_download-reply_b", "0,cancel",
       "downloadId must be a number from 1 to 2147483647: \"0\""},
      {"browser_download-reply_b", "3,keep",
       "expected downloadId,save|path or downloadId,ask|path or downloadId,cancel: \"3,keep\""},
      {"browser_download-reply_b", "3,save|relative/file",
       "path must be an absolute path: \"relative/file\""},
      {"browser_download-reply_b", "3,save|", "path must be an absolute path: \"\""},
      {"browser_download-reply_b", "3,cancel|/tmp/x",
       "expected downloadId,cancel: \"3,cancel|/tmp/x\""},
      {"browser_download-reply_b", "3,save|/tmp/x", "no download 3 waiting"},
      {"browser_download-reply_b", "3,ask|", "no download 3 waiting"},
      {"browser_download-control_b", "3,stop", "action must be cancel, pause or resume: \"stop\""},
      {"browser_download-control_b", "3,pause", "no download 3 in progress"},
      {"browser_file-dialog-reply_b", "2", "expected dialogId|paths: \"2\""},
      {"browser_file-dialog-reply_b", "0|/tmp/a", "dialogId must be a number from 1: \"0\""},
      {"browser_file-dialog-reply_b", "2|/tmp/a\\nrelative",
       "a file must be an absolute path: \"relative\""},
      {"browser_file-dialog-reply_b", "2|/tmp/a", "no file dialog 2 waiting"},
      {"browser_context-menu-reply_b", "4",
       "expected 2 fields (menuId,commandId) but got 1: \"4\""},
      {"browser_context-menu-reply_b", "4,copy",
       "commandId must be a number from 0 to 2147483647: \"copy\""},
      {"browser_context-menu-reply_b", "4,113,x",
       "modifiers must be a number from 0 to 2147483647: \"x\""},
      {"browser_context-menu-reply_b", "4,cancel,3", "expected menuId,cancel: \"4,cancel,3\""},
      {"browser_context-menu-reply_b", "4,113", "no context menu 4 waiting"},
      {"cookies-get", "", "expected opId|url, with an opId: \"\""},
      {"cookies-get", "|https://a.test/", "expected opId|url, with an opId: \"|https://a.test/\""},
      {"cookies-set", "1|https://a.test/",
       "expected opId|url|value, with an opId: \"1|https://a.test/\""},
      {"cookies-set", "1|https://a.test/|{\\x}",
       "bad escape at 1 (\\\\, \\n, \\r or \\p) in \"{\\\\x}\""},
      {"cookies-delete", "1\r|x|y", "opId must hold no line break and no \"|\": \"1\\r\""},
      {"cookies-flush", "a|b", "opId must hold no line break and no \"|\": \"a|b\""},
      {"cookies-flush", "", "expected opId, with an opId: \"\""},
  };
  for (const Case& c : cases) {
    // The error flag and the text are checked separately, so a command that succeeded with the
    // expected words as its result would still fail. Both checks let the loop go on, and one run
    // shows all the cases that differ.
    const Response response = peer.command(c.command, c.payload);
    EXPECT_TRUE(response.error) << c.command << " " << c.payload;
    EXPECT_EQ(response.payload, c.error) << c.command << " " << c.payload;
  }
  // Without this the search below could pass simply because a call that should not have been made
  // was not recorded yet.
  sync();
  for (const auto& call : calls(1)) {
    // These are prefixes: "SetWindowless" stands for the frame rate call and "SendMouse" for
    // clicks, moves and wheel turns. The loop notices just what is listed, so a refused command
    // that would lead to another CEF call needs its prefix added here.
    for (const char* refused : {"SendKeyEvent", "ImeCommitText", "SetFocus", "SetWindowless",
                                "SetZoomLevel", "SendMouse", "SendDevTools"})
      EXPECT_FALSE(startsWith(call, refused)) << call;
  }
  // A password is never written anywhere, not even in an error.
  EXPECT_EQ(host.errors().find("s3cret"), std::string::npos);
  // A refusal is the peer's fault, told in its answer: a warning in CEF's
  // log, no error of the host's on standard error.
  EXPECT_EQ(host.errors().find(" failed: "), std::string::npos) << host.errors();
  const auto told = linesWith(dir.debugLog(),
                              "command browser_serve-folder_b failed: folder must not be the file "
                              "system's root");
  // Stops the test if the count is wrong, because the next line reads the first element and an
  // empty list has none.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("WARNING"), std::string::npos) << told[0];
  // A refused subscription subscribed to nothing.
  peer.command("browser_load-url_b", "standin:color/ff0000");
  paint("b");
  // The refused "load,sound" begins with a group that exists. Had the host taken "load" before it
  // met "sound", the page loaded just above would have written load events. The empty list covers
  // the table too: a refused "browser_load-url-told_b" must not announce its load either.
  EXPECT_EQ(events(), std::vector<std::string>{});
}

TEST_F(HostExtensionTest, CommandsComeAndGoWithTheirBrowser) {
  // The same payload is sent again once the browser exists and is accepted then, so the browser is
  // the one thing that makes the difference.
  EXPECT_TRUE(peer.command("browser_evt-key_b", "down,0,65,0").error);
  create("b", "standin:color/ffffff");
  EXPECT_FALSE(peer.command("browser_evt-key_b", "down,0,65,0").error);
  peer.command("browserclose", "b");
  for (const char* command : {"browser_evt-key_b", "browser_subscribe_b", "browser_eval-js_b"}) {
    // "x|y" is a well-formed evaluation but a bad key event and a bad group list. All three
    // commands still get the same answer, which shows that a closed browser's commands are gone
    // before their payload is looked at.
    const Response response = peer.command(command, "x|y");
    EXPECT_TRUE(response.error);
    EXPECT_EQ(response.payload, "no handler registered for command");
  }
}

// Covers a load that succeeds and one that fails, since each tells different events once the
// groups are on. Waiting for a frame after each gives the pages time to get far enough for a stray
// event to be seen.
TEST_F(HostExtensionTest, WithoutASubscriptionNoEventIsWritten) {
  create("b", "standin:color/ff0000");
  paint("b");
  peer.command("browser_load-url_b", "standin:error/ERR_NAME_NOT_RESOLVED");
  paint("b");
  EXPECT_EQ(events(), std::vector<std::string>{});
}

TEST_F(HostExtensionTest, SubscribedGroupsTellLoadsAddressTitleAndHistory) {
  create("b", "standin:color/ff0000");
  paint("b");
  // Subscribing after the first frame keeps the start of the first load out of the list. The end
  // of that load may still slip in and is cut off further down.
  EXPECT_FALSE(peer.command("browser_subscribe_b", "load,nav").error);
  // Waits for a page's title, which is the last event of a load with these groups. Sending the
  // next command after it keeps the events of two loads from mixing, and the expected list depends
  // on that order. A wait that runs out does not stop the test here; the final comparison fails
  // instead.
  const auto titled = [this](const std::string& title) {
    peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onTitle_b" && r.payload == title; });
  };
  peer.command("browser_load-url_b", "standin:color/00ff00");
  titled("standin:color/00ff00");
  peer.command("browser_load-url_b", "standin:error/ERR_NAME_NOT_RESOLVED");
  titled("standin:error/ERR_NAME_NOT_RESOLVED");
  peer.command("browser_go-back_b", "");
  titled("standin:color/00ff00");
  peer.command("browser_subscribe_b", "");  // Nothing from here on.
  peer.command("browser_go-forward_b", "");
  paint("b");
  // Going forward would tell events if the empty subscription had not taken effect. The frame and
  // this sync come before the events are read, so that such events would be in the list.
  sync();
  // The first page goes on once its paint is answered, and may tell the
  // rest of its load after the subscription: that load is not one of these.
  std::vector<std::string> told = events();
  // Drops whatever comes before the first load started under the subscription. Its marker "t,f,f"
  // means loading, no way back, no way forward, which is the state when leaving the browser's
  // first page. If the marker is absent, find returns the end, the list becomes empty and the
  // comparison fails. The history continues from there: "f,t,f" once the second page is in, and
  // "f,t,t" after going back, because the failed page remains as an entry ahead.
  told.erase(told.begin(), std::find(told.begin(), told.end(), "browser_onLoadingState_b t,f,f"));
  // CEF's order: the loading state with the history the load starts from,
  // the start, the address, the end, the history with the new entry. A load
  // that fails tells its error, then the end of the error page shown in its
  // place (browser_contents_delegate.cc).
  EXPECT_EQ(told, (std::vector<std::string>{
                      "browser_onLoadingState_b t,f,f",
                      "browser_onLoadStart_b 1",
                      "browser_onAddress_b standin:color/00ff00",
                      "browser_onLoadEnd_b 200",
                      "browser_onLoadingState_b f,t,f",
                      "browser_onTitle_b standin:color/00ff00",
                      "browser_onLoadingState_b t,t,f",
                      "browser_onLoadError_b -105|ERR_NAME_NOT_RESOLVED|"
                      "standin:error/ERR_NAME_NOT_RESOLVED",
                      "browser_onLoadEnd_b 0",
                      "browser_onLoadingState_b f,t,f",
                      "browser_onTitle_b standin:error/ERR_NAME_NOT_RESOLVED",
                      "browser_onLoadingState_b t,t,f",
                      "browser_onLoadStart_b 1",
                      "browser_onAddress_b standin:color/00ff00",
                      "browser_onLoadEnd_b 200",
                      "browser_onLoadingState_b f,t,t",
                      "browser_onTitle_b standin:color/00ff00",
                  }));
}

// A load asked for by "browser_load-url-told_" tells its id as CEF is asked,
// before any event of its own and after those told earlier, whatever the
// browser's subscription.
TEST_F(HostExtensionTest, AToldLoadIsToldAheadOfItsEventsWithOrWithoutTheGroups) {
  create("b", "standin:color/ff0000");
  paint("b");
  // The first page has loaded: what is told from here on is the next load's.
  ASSERT_TRUE(peer.answerUntil(
      [&] { return !linesWith(dir.debugLog(), "OnLoadEnd, httpStatusCode = 200").empty(); }));
  // Without "nav" there are no address or title events, so the list expected below is shorter than
  // in the test before.
  peer.command("browser_subscribe_b", "load");
  ASSERT_FALSE(peer.command("browser_load-url-told_b", "l1|standin:color/00ff00").error);
  // A loading state that begins with "f" says the load is over, and it is the last event of the
  // "load" group. An empty payload is harmless here: its element 0 is the null character, which
  // does not match.
  ASSERT_TRUE(peer.waitFor([](const Request& r) {
    return r.name == "browser_onLoadingState_b" && r.payload[0] == 'f';
  }));
  std::vector<std::string> told = events();
  // Cuts off what was told before the load was announced. If the announcement never came, this
  // empties the list, and the check that follows reports it and prints all the events instead of
  // an unclear difference.
  told.erase(told.begin(), std::find(told.begin(), told.end(), "browser_onLoadAsked_b l1"));
  ASSERT_FALSE(told.empty()) << ::testing::PrintToString(events());
  EXPECT_EQ(told, (std::vector<std::string>{
                      "browser_onLoadAsked_b l1",
                      "browser_onLoadingState_b t,f,f",
                      "browser_onLoadStart_b 1",
                      "browser_onLoadEnd_b 200",
                      "browser_onLoadingState_b f,t,f",
                  }));
  // Announcing a load must not start it a second time: the log shows one navigation to this
  // address.
  EXPECT_EQ(linesWith(dir.debugLog(), "navigating to new page: standin:color/00ff00").size(), 1u);

  // The second half repeats the load with no group switched on. The announcement still has to
  // come, since it belongs to the command and not to a subscription.
  peer.command("browser_subscribe_b", "");
  ASSERT_FALSE(peer.command("browser_load-url-told_b", "l2|standin:color/0000ff").error);
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onLoadAsked_b" && r.payload == "l2"; }));
  paint("b");
  // Events of the first half are still in the list, so the test looks at the last one. If the load
  // had told anything after its announcement, that would stand here instead.
  EXPECT_EQ(events().back(), "browser_onLoadAsked_b l2");
}

// Events are written without waiting for the peer. If the host waited for their answers, the
// frames asked for below would stop coming and a paint would not be delivered.
TEST_F(HostExtensionTest, APeerThatNeverAnswersEventsStillGetsItsFrames) {
  // Set before the browser is created, so that from the start no event of this browser gets an
  // answer.
  peer.answerEvents = false;
  peer.viewRect = "0,0,64,64";
  // One frame of the 64 by 64 view at four bytes a pixel is 16384 bytes, and the file is made
  // exactly that large. The page keeps painting, which gives the long loop below its frames.
  create("b", "standin:animate?fps=max", 64 * 64 * 4);
  paint("b");
  peer.command("browser_subscribe_b", "load,nav,cursor,console,dialog,popup");
  for (int i = 0; i < 3; ++i)
    peer.command("browser_load-url_b", "standin:animate?fps=max");
  for (int i = 0; i < 200; ++i)
    paint("b");
  // A lower bound, not an exact count: a load that runs to its end tells six events of the "load"
  // and "nav" groups, and three loads were asked for. It proves that there were unanswered events
  // at all, without which the frames would show nothing.
  EXPECT_GE(events().size(), 3u * 5);
  EXPECT_EQ(linesWith(host.errors(), "unknown ID").size(), 0u);
}

// The command itself succeeds, because its payload is well formed. The failure comes later as an
// event that carries the same id, "e1", then "f" and the reason. No group is subscribed to here,
// so a result, like a load's announcement, does not depend on one.
TEST_F(HostExtensionTest, EvaluationsOnSimulatedPagesFailWithTheReason) {
  create("b", "standin:color/ffffff");
  paint("b");
  EXPECT_FALSE(peer.command("browser_eval-js_b", "e1|1+2").error);
  const auto result =
      peer.waitFor([](const Request& r) { return r.name == "browser_onEvalResult_b"; });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->payload, "e1|f|simulated pages run no DevTools methods");
}

TEST_F(HostExtensionTest, PopupGroupDrawsThePopupIntoTheViewsFrame) {
  peer.viewRect = "0,0,200,100";
  create("p", "standin:popup", 200 * 100 * 4);
  // The page's own colour is taken from the first frame at (150, 80). That point lies outside the
  // popup, so it can be compared again while the popup is shown.
  const uint32_t page = pixelAt(paint("p").frame, 200, 150, 80);
  peer.command("browser_subscribe_p", "popup");
  peer.command("browser_evt-mouseclick_p", "50,50,f,1");  // Shows the popup.
  const Request shown = paint("p");
  EXPECT_EQ(shown.payload, "200,100");  // The view's size, not the popup's.
  // The popup is 100 by 60 at (10, 10), so it covers x from 10 to 109 and y from 10 to 69. The
  // checks below take the pixels on both sides of its edges: (109, 69) is its last pixel, while
  // (110, 10) and (10, 70) are the first ones beyond it. A popup drawn one pixel off, or too
  // large, would fail.
  const uint32_t popup = bgra(0xC0, 0x80, 0x40, 0xFF);
  EXPECT_EQ(pixelAt(shown.frame, 200, 10, 10), popup);   // Its top left corner,
  EXPECT_EQ(pixelAt(shown.frame, 200, 109, 69), popup);  // its bottom right,
  EXPECT_EQ(pixelAt(shown.frame, 200, 110, 10), page);   // and the page around it.
  EXPECT_EQ(pixelAt(shown.frame, 200, 10, 70), page);
  EXPECT_EQ(pixelAt(shown.frame, 200, 150, 80), page);

  peer.command("browser_evt-mouseclick_p", "50,50,f,1");  // Hides it.
  const Request hidden = paint("p");
  EXPECT_EQ(hidden.payload, "200,100");
  // The corner that showed the popup has the page's colour again, so the view's pixels beneath
  // were not lost by drawing over them.
  EXPECT_EQ(pixelAt(hidden.frame, 200, 10, 10), page);
}

TEST_F(HostExtensionTest, PopupGroupSwitchedOffLeavesNoPopupInLaterFrames) {
  peer.viewRect = "0,0,200,100";
  // Four times the bytes one 200 by 100 frame needs, so the size of the file plays no part in this
  // test.
  create("p", "standin:popup", 200 * 100 * 4 * 4);
  const uint32_t page = pixelAt(paint("p").frame, 200, 150, 80);
  peer.command("browser_subscribe_p", "popup");
  peer.command("browser_evt-mouseclick_p", "50,50,f,1");  // Shows the popup.
  EXPECT_EQ(pixelAt(paint("p").frame, 200, 20, 20), bgra(0xC0, 0x80, 0x40, 0xFF));
  peer.command("browser_subscribe_p", "");
  // Both sides differ from the view before, so the payload "120,81" proves that the frame was
  // painted after the change. The new view still contains (20, 20), which the popup covered in the
  // last frame.
  peer.viewRect = "0,0,120,81";
  peer.command("browser_evt-resized_p", "");  // A core view frame.
  const Request frame = paint("p");
  EXPECT_EQ(frame.payload, "120,81");
  // The popup was not hidden by a click, just its group was switched off. A host that went on
  // drawing it would show its colour here. The row width passed is now 120; with the old 200
  // another pixel would be read.
  EXPECT_EQ(pixelAt(frame.frame, 120, 20, 20), page);
}

TEST_F(HostExtensionTest, PopupGroupCutsItsFrameToASmallFileAsTheCoreDoes) {
  peer.viewRect = "0,0,200,100";
  create("p", "standin:popup", 200 * 20 * 4);  // Room for 20 of the view's 100 rows.
  // Takes the first frame, so that the next one waited for is the one the click causes.
  paint("p");
  peer.command("browser_subscribe_p", "popup");
  peer.command("browser_evt-mouseclick_p", "50,50,f,1");  // Shows the popup at 10,10.
  const Request shown = paint("p");
  EXPECT_EQ(shown.payload, "200,100");
  // Row 19 is the last the file has room for: 200 by 20 pixels at four bytes are 16000 bytes. The
  // popup starts at row 10, so its upper ten rows must be there while the rest is cut off. The
  // payload still gives the full size of the view, so a reader must not take it for the number of
  // rows in the file.
  EXPECT_EQ(pixelAt(shown.frame, 200, 10, 19), bgra(0xC0, 0x80, 0x40, 0xFF));
  peer.command("browser_evt-mouseclick_p", "50,50,f,1");  // Hides it.
  EXPECT_EQ(paint("p").payload, "200,100");
  EXPECT_TRUE(linesWith(dir.debugLog(), "no longer holds").empty());
}

}  // namespace

// Files of a served folder found by a URL's path, and bodies that the
// embedder hands over in pieces as CEF reads them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AskedRequests.h"
#include "FolderResource.h"
#include "PageRequests.h"

namespace {

using ondrel::fileInFolder;

// Builds a fresh tree for each test. The served folder sits one level below the scratch directory,
// so the files outside it really exist and an empty result means a refusal, not a missing file.
class ServedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ondrel-served-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs the string's own writable buffer, and
    // scratch may only be copied from pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    root = scratch + "/app";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/sub").c_str(), 0700);
    mkdir((scratch + "/private").c_str(), 0700);
    write(root + "/index.html");
    write(root + "/sub/index.html");
    write(root + "/a b.css");
    write(scratch + "/secret.txt");
    write(scratch + "/private/key.txt");
    // Two links lead out of the root, to a file and to a directory, and the third stays inside.
    // Together they show that the target of a link decides, not the link's own place.
    ASSERT_EQ(symlink((scratch + "/secret.txt").c_str(), (root + "/out.txt").c_str()), 0);
    ASSERT_EQ(symlink((scratch + "/private").c_str(), (root + "/outdir").c_str()), 0);
    ASSERT_EQ(symlink((root + "/index.html").c_str(), (root + "/in.html").c_str()), 0);
    // A sibling whose name starts as the root's does.
    mkdir((scratch + "/app2").c_str(), 0700);
    // Comparing path strings by prefix alone would let this file through, since
    // "<scratch>/app2/x.txt" starts with "<scratch>/app".
    write(scratch + "/app2/x.txt");
  }
  void TearDown() override { std::system(("rm -rf " + scratch).c_str()); }

  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // next step uses it.
  static void write(const std::string& path) { std::ofstream(path) << "x"; }

  std::string scratch;
  std::string root;
};

TEST_F(ServedFolder, PathsInsideAreFoundAndEveryWayOutIsNot) {
  struct Case {
    const char* path;
    std::string expected;  // Relative to the root; empty for none.
  };
  // Escapes are decoded before the path is judged: "/sub%2f..%2f..%2fsecret.txt" becomes
  // "/sub/../../secret.txt", which names the existing secret.txt beside the root. A path ending in
  // a slash gets that folder's index.html. An encoded NUL, a bad or cut-off escape and a path
  // without a leading slash find nothing.
  const std::vector<Case> cases = {
      {"/", "/index.html"},
      {"/index.html", "/index.html"},
      {"/sub/", "/sub/index.html"},
      {"//sub/./index.html", "/sub/index.html"},
      {"/a%20b.css", "/a b.css"},
      {"/in.html", "/index.html"},
      {"/missing", ""},
      {"/out.txt", ""},
      {"/outdir/key.txt", ""},
      {"/../secret.txt", ""},
      {"/%2e%2e/secret.txt", ""},
      {"/sub%2f..%2f..%2fsecret.txt", ""},
      {"/..%5csecret.txt", ""},
      {"/../app2/x.txt", ""},
      {"/index.html%00", ""},
      {"/%zz", ""},
      {"/%2", ""},
      {"relative", ""},
      {"", ""},
  };
  // The temporary directory may itself be reached through a link, and results come back resolved,
  // as "/in.html" giving "/index.html" shows. The root is therefore resolved too, or the
  // comparison below could fail on equal files.
  char real[PATH_MAX];
  ASSERT_NE(realpath(root.c_str(), real), nullptr);
  const std::string realRoot(real);
  for (const Case& c : cases) {
    const std::string found = fileInFolder(realRoot, c.path);
    // A refusal must be the empty string itself, so realRoot is only put in front when a file is
    // expected.
    EXPECT_EQ(found, c.expected.empty() ? "" : realRoot + c.expected) << c.path;
  }
}

// Only a dot in the last path segment starts an extension, so "/dir.d/file" has none. No extension
// and an unknown one both fall back to application/octet-stream.
TEST(MimeTypes, ByExtensionInAnyCase) {
  EXPECT_EQ(ondrel::mimeTypeOf("/a/index.HTML"), "text/html");
  EXPECT_EQ(ondrel::mimeTypeOf("/app.mjs"), "text/javascript");
  EXPECT_EQ(ondrel::mimeTypeOf("/v.webm"), "video/webm");
  EXPECT_EQ(ondrel::mimeTypeOf("/noextension"), "application/octet-stream");
  EXPECT_EQ(ondrel::mimeTypeOf("/dir.d/file"), "application/octet-stream");
  EXPECT_EQ(ondrel::mimeTypeOf("/x.unknown"), "application/octet-stream");
}

// Scheme and host are lowercased, a given port is kept, and path, query and fragment are dropped.
// A URL with user information, or one without a host such as data:, has no origin here and gives
// the empty string.
TEST(Origins, AsChromiumWritesThem) {
  EXPECT_EQ(ondrel::originOf("HTTPS://App.Local/x?y#z"), "https://app.local");
  EXPECT_EQ(ondrel::originOf("http://h:8080"), "http://h:8080");
  EXPECT_EQ(ondrel::originOf("https://user@app.local/"), "");
  EXPECT_EQ(ondrel::originOf("data:text/html,x"), "");
}

// CEF's side of one request: its callbacks record what they were told.
class Recorded : public CefCallback {
 public:
  void Continue() override { told.push_back("continue"); }
  void Cancel() override { told.push_back("cancel"); }
  // A list rather than a flag, so that comparing it with a single entry also catches a second
  // call.
  std::vector<std::string> told;
  IMPLEMENT_REFCOUNTING(Recorded);
};

// Records what a Read that had to wait is told later: the number of bytes put into its buffer, or
// a negative error code.
class ReadAnswer : public CefResourceReadCallback {
 public:
  void Continue(int bytesRead) override { told.push_back(bytesRead); }
  std::vector<int> told;
  IMPLEMENT_REFCOUNTING(ReadAnswer);
};

// A GET whose header map the handler can change and the test can look at afterwards. SetHeaderMap
// stores what it is given although IsReadOnly answers true, and GetHeaderByName finds nothing, so
// a range header can only be seen through GetHeaderMap.
class SomeRequest : public CefRequest {
 public:
  bool IsReadOnly() override { return true; }
  CefString GetURL() override { return "https://app.local/x"; }
  CefString GetMethod() override { return "GET"; }
  void GetHeaderMap(HeaderMap& map) override { map = headers; }
  void SetHeaderMap(const HeaderMap& map) override { headers = map; }
  CefString GetHeaderByName(const CefString&) override { return ""; }
  HeaderMap headers{{"Accept", "*/*"}};
  uint64_t GetIdentifier() override { return 1; }
  IMPLEMENT_REFCOUNTING(SomeRequest);
};

// Takes what a handler says of its response, and keeps none of it.
class AnyResponse : public CefResponse {
 public:
  bool IsReadOnly() override { return false; }
  cef_errorcode_t GetError() override { return ERR_NONE; }
  void SetError(cef_errorcode_t) override {}
  int GetStatus() override { return 0; }
  void SetStatus(int) override {}
  CefString GetStatusText() override { return ""; }
  void SetStatusText(const CefString&) override {}
  CefString GetMimeType() override { return ""; }
  void SetMimeType(const CefString&) override {}
  CefString GetCharset() override { return ""; }
  void SetCharset(const CefString&) override {}
  CefString GetHeaderByName(const CefString&) override { return ""; }
  void SetHeaderByName(const CefString&, const CefString&, bool) override {}
  void GetHeaderMap(HeaderMap&) override {}
  void SetHeaderMap(const HeaderMap&) override {}
  IMPLEMENT_REFCOUNTING(AnyResponse);
};

// Hears nothing: the requests here are answered without a browser.
class Deaf : public ondrel::BrowserEvents {
 public:
  void onLoadingState(bool, bool, bool) override {}
  void onLoadStart(int) override {}
  void onLoadEnd(int) override {}
  void onLoadError(int, const std::string&, const std::string&) override {}
  void onAddress(const std::string&) override {}
  void onTitle(const std::string&) override {}
  void onCursor(int) override {}
  void onConsole(int, const std::string&, int, const std::string&) override {}
  bool onJsDialog(int, ondrel::JsDialogType, const std::string&, const std::string&) override {
    return false;
  }
  void onJsDialogClosed(int) override {}
  void onEvalResult(const std::string&, bool, std::string_view) override {}
  void onPageCall(int64_t, const std::string&, const std::string&, const std::string&) override {}
};

// Both ends of one asked request: the handler through which its body is fetched, and the callback
// that hears whether it may go on.
struct Told {
  CefRefPtr<CefResourceRequestHandler> handler;
  CefRefPtr<Recorded> callback = new Recorded();
};

// Sends one request as far as the point where it waits for answer(). The tests address requests by
// number, 1 for the first one asked of a new AskedRequests, 2 for the next. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
Told asked(ondrel::AskedRequests& requests, CefRefPtr<SomeRequest> request = new SomeRequest()) {
  Told told{requests.ask(std::make_shared<Deaf>()), new Recorded()};
  EXPECT_EQ(told.handler->OnBeforeResourceLoad(nullptr, nullptr, request, told.callback),
            RV_CONTINUE_ASYNC);
  return told;
}

// What CEF reads of a body that is all there.
std::string readAll(CefRefPtr<CefResourceHandler> body) {
  std::string all;
  // Smaller than the bodies read here, so that a body of ten bytes takes several reads.
  char buffer[4];
  int read = 0;
  // A Read that must wait also returns true, with a count of 0, so this loop would spin on a body
  // that has not ended. Call endBody() first.
  while (body->Read(buffer, sizeof(buffer), read, new ReadAnswer()))
    all.append(buffer, static_cast<size_t>(read));
  return all;
}

TEST(AskedRequests, ARangeOfAWholeBodyIsCutHereAndCefAsksForNone) {
  struct Case {
    int status;
    const char* range;
    ondrel::RequestAnswer::Kind kind;
    const char* body;  // What CEF reads.
    int64_t length;    // What CEF is told of a Content-Length of 10.
  };
  // With the body 0123456789, "bytes=2-4" includes both ends and gives the three bytes 234. An end
  // past the body is cut to it, so 7-99 gives 789, and a start past it leaves an empty body of
  // length 0.
  const Case cases[] = {
      {200, "bytes=2-4", ondrel::RequestAnswer::Kind::kRespond, "234", 3},
      {200, "bytes=7-", ondrel::RequestAnswer::Kind::kRespond, "789", 3},
      {200, "bytes=7-99", ondrel::RequestAnswer::Kind::kRespond, "789", 3},
      {200, "bytes=20-", ondrel::RequestAnswer::Kind::kRespond, "", 0},
      // A suffix, several ranges, what is no range: the body as it is.
      {200, "bytes=-3", ondrel::RequestAnswer::Kind::kRespond, "0123456789", 10},
      {200, "bytes=0-1,4-5", ondrel::RequestAnswer::Kind::kRespond, "0123456789", 10},
      {200, "pages=1", ondrel::RequestAnswer::Kind::kRespond, "0123456789", 10},
      // The answer holds the range already, or is no part of the resource.
      {206, "bytes=2-4", ondrel::RequestAnswer::Kind::kRespond, "0123456789", 10},
      {404, "bytes=2-4", ondrel::RequestAnswer::Kind::kRespond, "0123456789", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.range);
    // New for each case, so the request's number is 1 every time.
    auto requests = ondrel::AskedRequests::create();
    CefRefPtr<SomeRequest> request = new SomeRequest();
    // Written in lower case, while the network case below uses "Range": header names match in any
    // case.
    request->headers.emplace("range", c.range);
    Told told = asked(*requests, request);
    ASSERT_TRUE(requests->answer(1, {c.kind, c.status, {{"Content-Length", "10"}}}));
    // The range is taken off the request for each status in the table, also where the body is then
    // passed on whole; the other headers stay.
    EXPECT_EQ(request->headers, CefRequest::HeaderMap({{"Accept", "*/*"}}));
    // The pieces meet at offset 5, so 2-4 lies in the first one and 7- begins inside the second.
    // Offsets must count across the whole body, not within a piece.
    ASSERT_EQ(requests->appendBody(1, "01234"), ondrel::BodyPiece::kTaken);
    ASSERT_EQ(requests->appendBody(1, "56789"), ondrel::BodyPiece::kTaken);
    ASSERT_TRUE(requests->endBody(1, true));
    CefRefPtr<CefResourceHandler> body =
        told.handler->GetResourceHandler(nullptr, nullptr, nullptr);
    // No case expects -1, so a length that was never set fails the check.
    int64_t length = -1;
    CefString redirect;
    body->GetResponseHeaders(new AnyResponse(), length, redirect);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(readAll(body), c.body);
  }
  // A request that goes to the network keeps its range.
  auto requests = ondrel::AskedRequests::create();
  CefRefPtr<SomeRequest> request = new SomeRequest();
  request->headers.emplace("Range", "bytes=2-4");
  asked(*requests, request);
  ASSERT_TRUE(requests->answer(1, {ondrel::RequestAnswer::Kind::kNetwork, 0, {}}));
  EXPECT_EQ(request->headers.size(), 2u);
}

// Resolving takes two steps: singleByteRange() reads the header without knowing the size, then
// bytesOf() fits the range to it. Suffixes count here, unlike for the bodies handed over in pieces
// above.
TEST(ByteRanges, AreResolvedAsHttpResolvesThem) {
  struct Case {
    const char* header;
    int64_t size;
    const char* bytes;  // "first-end", "none" (no byte of the file) or "ignored".
  };
  // The end in the result is exclusive, so "bytes=0-9" gives 0-10. A suffix counts from the end:
  // -10 of 100 starts at 90, and -1000 is held at 0. Numbers too large for 64 bits still act as
  // very large ones instead of wrapping or spoiling the header.
  const Case cases[] = {
      {"bytes=0-9", 100, "0-10"},
      {"bytes=90-", 100, "90-100"},
      {"bytes=90-1000", 100, "90-100"},
      {"bytes=0-99999999999999999999999", 100, "0-100"},
      {"bytes=-10", 100, "90-100"},
      {"bytes=-1000", 100, "0-100"},
      {"Bytes=5-9", 100, "5-10"},
      {"bytes=-0", 100, "none"},
      {"bytes=100-", 100, "none"},
      {"bytes=99999999999999999999-", 100, "none"},
      {"bytes=0-", 0, "none"},
      {"bytes=9-5", 100, "ignored"},
      {"bytes=0-5,7-9", 100, "ignored"},
      {"items=0-5", 100, "ignored"},
      {"bytes=", 100, "ignored"},
      {"bytes=-", 100, "ignored"},
      {"bytes=a-5", 100, "ignored"},
      {"bytes=+5-9", 100, "ignored"},
      {"bytes=5", 100, "ignored"},
      {"", 100, "ignored"},
      // Blanks around the value and the list's commas, empty elements of
      // it ignored; nowhere else.
      {" \tbytes=5-9\t ", 100, "5-10"},
      {"bytes=5-9 ,\t, ", 100, "5-10"},
      {"bytes=, 5-9", 100, "5-10"},
      {"bytes= ,5-9", 100, "5-10"},
      {"bytes= 5-9", 100, "ignored"},
      {"bytes =5-9", 100, "ignored"},
      {"Bytes = 5 - 9", 100, "ignored"},
      {"b y t e s=0-9", 100, "ignored"},
      {"bytes=1 0-20", 100, "ignored"},
      {"bytes=5 -9", 100, "ignored"},
      {"bytes=5- 9", 100, "ignored"},
      {"bytes=- 9", 100, "ignored"},
      {"bytes=0-5 , 7-9", 100, "ignored"},
      {"bytes=,", 100, "ignored"},
  };
  for (const Case& c : cases) {
    const auto range = ondrel::singleByteRange(c.header);
    // Stays "ignored" if the header does not parse as one range. That differs from "none", a valid
    // range that holds no byte of the file.
    std::string bytes = "ignored";
    if (range) {
      const auto part = ondrel::bytesOf(*range, c.size);
      bytes = part ? std::to_string(part->first) + "-" + std::to_string(part->second) : "none";
    }
    EXPECT_EQ(bytes, c.bytes) << c.header << " of " << c.size;
  }
}

TEST(AskedRequests, EachIsAnsweredOnceAndOnlyWhileItWaits) {
  auto requests = ondrel::AskedRequests::create();
  Told network = asked(*requests);
  Told blocked = asked(*requests);
  // The result tells whether the request was still waiting: a second answer to 1 is refused, and
  // so is one to 3, which was never asked.
  EXPECT_TRUE(requests->answer(1, {ondrel::RequestAnswer::Kind::kNetwork, 0, {}}));
  EXPECT_FALSE(requests->answer(1, {ondrel::RequestAnswer::Kind::kBlock, 0, {}}));
  EXPECT_TRUE(requests->answer(2, {ondrel::RequestAnswer::Kind::kBlock, 0, {}}));
  EXPECT_FALSE(requests->answer(3, {ondrel::RequestAnswer::Kind::kBlock, 0, {}}));
  EXPECT_EQ(network.callback->told, std::vector<std::string>{"continue"});
  EXPECT_EQ(blocked.callback->told, std::vector<std::string>{"cancel"});
  // Without a resource handler of ours, CEF loads the request from the network itself.
  EXPECT_EQ(network.handler->GetResourceHandler(nullptr, nullptr, nullptr), nullptr);
  // Neither a request sent to the network nor a blocked one has a body to add to or to end.
  EXPECT_EQ(requests->appendBody(1, "x"), ondrel::BodyPiece::kGone);
  EXPECT_FALSE(requests->endBody(2, true));
}

TEST(AskedRequests, ABodyReachesCefInPiecesWhetherItWaitsOrNot) {
  auto requests = ondrel::AskedRequests::create();
  Told told = asked(*requests);
  ASSERT_TRUE(requests->answer(
      1, {ondrel::RequestAnswer::Kind::kRespond, 200, {{"Content-Type", "text/plain"}}}));
  // Fetched before any piece has arrived: the answer alone is enough for a handler to exist.
  CefRefPtr<CefResourceHandler> body = told.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  ASSERT_NE(body, nullptr);

  ASSERT_EQ(requests->appendBody(1, "hello "), ondrel::BodyPiece::kTaken);
  char buffer[4];
  // No valid count, so a Read that leaves it unset shows up at once.
  int read = -7;
  CefRefPtr<ReadAnswer> answer = new ReadAnswer();
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(std::string(buffer, read), "hell");
  // Only two of the six bytes are left. A Read hands over what is there and does not wait to fill
  // the buffer.
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(std::string(buffer, read), "o ");
  // Nothing there yet: CEF waits, and the next piece fills its buffer.
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(read, 0);
  ASSERT_EQ(requests->appendBody(1, "world"), ondrel::BodyPiece::kTaken);
  // Only the Read that waited is told through its callback; the two served at once left no entry.
  // The bytes went into the buffer given to that Read, which must therefore outlive the wait, and
  // the "d" that did not fit is kept for the next one.
  ASSERT_EQ(answer->told, std::vector<int>{4});
  EXPECT_EQ(std::string(buffer, 4), "worl");
  ASSERT_TRUE(requests->endBody(1, true));
  // Ending the body does not drop what is still queued. Read returns false, with a count of 0,
  // only once that has been read.
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(std::string(buffer, read), "d");
  EXPECT_FALSE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(read, 0);
  EXPECT_EQ(requests->appendBody(1, "late"), ondrel::BodyPiece::kGone);
}

// Nothing is read while the pieces come in, so they add up: three mebibytes are still taken
// without complaint, and the fourth reports full.
TEST(AskedRequests, ABodyFullEnoughTellsTheEmbedderToWait) {
  auto requests = ondrel::AskedRequests::create();
  Told told = asked(*requests);
  ASSERT_TRUE(requests->answer(1, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  const std::string mebibyte(1024 * 1024, 'x');
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(requests->appendBody(1, mebibyte), ondrel::BodyPiece::kTaken) << i;
  EXPECT_EQ(requests->appendBody(1, mebibyte), ondrel::BodyPiece::kFull);
  // Full is no refusal: what comes is kept, and CEF reads it all.
  EXPECT_EQ(requests->appendBody(1, "end"), ondrel::BodyPiece::kFull);
  ASSERT_TRUE(requests->endBody(1, true));
  CefRefPtr<CefResourceHandler> body = told.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  std::vector<char> buffer(64 * 1024);
  size_t total = 0;
  int read = 0;
  CefRefPtr<ReadAnswer> answer = new ReadAnswer();
  while (body->Read(buffer.data(), static_cast<int>(buffer.size()), read, answer))
    total += static_cast<size_t>(read);
  // A count of 0 with the final false marks a body that ended whole; a failed one leaves an error
  // code there.
  EXPECT_EQ(read, 0);
  EXPECT_EQ(total, 4 * mebibyte.size() + 3);
}

TEST(AskedRequests, CefStoppingReadingAndAFailedBodyEndTheRequest) {
  auto requests = ondrel::AskedRequests::create();
  Told first = asked(*requests);
  Told second = asked(*requests);
  ASSERT_TRUE(requests->answer(1, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  ASSERT_TRUE(requests->answer(2, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  // Cancelling the body ends the request for the embedder too, whose next piece is told that it is
  // gone.
  first.handler->GetResourceHandler(nullptr, nullptr, nullptr)->Cancel();
  EXPECT_EQ(requests->appendBody(1, "unwanted"), ondrel::BodyPiece::kGone);

  CefRefPtr<CefResourceHandler> body =
      second.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  char buffer[8];
  int read = 0;
  CefRefPtr<ReadAnswer> answer = new ReadAnswer();
  // Nothing has arrived, so this Read waits, and the failure has to reach it through its callback.
  ASSERT_TRUE(body->Read(buffer, 8, read, answer));
  ASSERT_TRUE(requests->endBody(2, false));
  EXPECT_EQ(answer->told, std::vector<int>{ERR_FAILED});
}

// Covers both states a request can be in when clear() comes: one not yet answered is cancelled
// through its callback, one already answered has its body failed.
TEST(AskedRequests, WhatWaitsWhenTheBrowserGoesFails) {
  auto requests = ondrel::AskedRequests::create();
  Told waiting = asked(*requests);
  Told streaming = asked(*requests);
  ASSERT_TRUE(requests->answer(2, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  requests->clear();
  EXPECT_EQ(waiting.callback->told, std::vector<std::string>{"cancel"});
  char buffer[8];
  int read = 0;
  // The handler is still handed out after clear(). Its Read reports the error rather than a count
  // of 0, so a body cut short does not pass for a complete one.
  CefRefPtr<CefResourceHandler> body =
      streaming.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  EXPECT_FALSE(body->Read(buffer, 8, read, new ReadAnswer()));
  EXPECT_EQ(read, ERR_FAILED);
}

}  // namespace

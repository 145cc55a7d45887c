// Files of a served folder found by a URL's path, and bodies that the
// embedder hands over in pieces as CEF reads them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "AskedRequests.h"
#include "FolderResource.h"
#include "PageRequests.h"

namespace {

using ondrel::fileInFolder;

// Each test gets its own fresh tree: the served root "app" inside a scratch folder, with files
// beside the root that do exist but must stay out of reach. Because those files exist, an empty
// answer for them shows a refusal and not merely an absent file.
class ServedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ondrel-served-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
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
    // Two of the links lead out of the root and the third stays inside it. Their own paths all lie
    // under the root, so only resolving them tells the difference.
    ASSERT_EQ(symlink((scratch + "/secret.txt").c_str(), (root + "/out.txt").c_str()), 0);
    ASSERT_EQ(symlink((scratch + "/private").c_str(), (root + "/outdir").c_str()), 0);
    ASSERT_EQ(symlink((root + "/index.html").c_str(), (root + "/in.html").c_str()), 0);
    // A sibling whose name starts as the root's does.
    mkdir((scratch + "/app2").c_str(), 0700);
    // The text of this file's path begins with the root's path, so a prefix comparison that did
    // not also demand a slash after "app" would take it for a file inside.
    write(scratch + "/app2/x.txt");
  }
  // rm deletes the links themselves and does not follow them. gtest runs this even after a fatal
  // failure in SetUp; if mkdtemp failed, scratch is empty and rm gets no operand.
  void TearDown() override { std::system(("rm -rf " + scratch).c_str()); }

  // The temporary stream is closed at the end of the statement, so the file has its content before
  // the next step. A failed write goes unreported here.
  static void write(const std::string& path) { std::ofstream(path) << "x"; }

  std::string scratch;
  std::string root;
};

TEST_F(ServedFolder, PathsInsideAreFoundAndEveryWayOutIsNot) {
  struct Case {
    const char* path;
    std::string expected;  // Relative to the root; empty for none.
  };
  // The escaped cases check that a path is judged after decoding: "/sub%2f..%2f..%2fsecret.txt"
  // becomes "/sub/../../secret.txt", which climbs from sub past the root to the secret file. "%00"
  // decodes to a zero byte, at which a C string would end and look like "/index.html". "%zz" and
  // "%2" are broken escapes and find nothing.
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
  // The temporary folder may itself be reached through a link. Expected paths are therefore built
  // on the resolved root, or they would differ from the resolved paths that come back.
  char real[PATH_MAX];
  ASSERT_NE(realpath(root.c_str(), real), nullptr);
  const std::string realRoot(real);
  for (const Case& c : cases) {
    const std::string found = fileInFolder(realRoot, c.path);
    // An empty expectation must stay empty: adding it to the root would ask for the root folder
    // itself. The path is printed on failure to tell which case it was.
    EXPECT_EQ(found, c.expected.empty() ? "" : realRoot + c.expected) << c.path;
  }
}

// A missing or unknown extension falls back to the generic binary type. In "/dir.d/file" the dot
// belongs to the folder, so the file name has no extension.
TEST(MimeTypes, ByExtensionInAnyCase) {
  EXPECT_EQ(ondrel::mimeTypeOf("/a/index.HTML"), "text/html");
  EXPECT_EQ(ondrel::mimeTypeOf("/app.mjs"), "text/javascript");
  EXPECT_EQ(ondrel::mimeTypeOf("/v.webm"), "video/webm");
  EXPECT_EQ(ondrel::mimeTypeOf("/noextension"), "application/octet-stream");
  EXPECT_EQ(ondrel::mimeTypeOf("/dir.d/file"), "application/octet-stream");
  EXPECT_EQ(ondrel::mimeTypeOf("/x.unknown"), "application/octet-stream");
}

// Scheme and host come out in lower case, an explicit port is kept, and path, query and fragment
// are dropped. A URL with user information, or one without a host such as "data:", yields the
// empty string.
TEST(Origins, AsChromiumWritesThem) {
  EXPECT_EQ(ondrel::originOf("HTTPS://App.Local/x?y#z"), "https://app.local");
  EXPECT_EQ(ondrel::originOf("http://h:8080"), "http://h:8080");
  EXPECT_EQ(ondrel::originOf("https://user@app.local/"), "");
  EXPECT_EQ(ondrel::originOf("data:text/html,x"), "");
}

// CEF's side of one request: its callbacks record what they were told.
class Recorded : public CefCallback {
 public:
  // Calls are appended, so a callback told twice leaves two entries and fails the comparison with
  // a one-element list.
  void Continue() override { told.push_back("continue"); }
  void Cancel() override { told.push_back("cancel"); }
  std::vector<std::string> told;
  IMPLEMENT_REFCOUNTING(Recorded);
};

class ReadAnswer : public CefResourceReadCallback {
 public:
  // The number is a byte count, or a negative error code when the body failed.
  void Continue(int bytesRead) override { told.push_back(bytesRead); }
  std::vector<int> told;
  IMPLEMENT_REFCOUNTING(ReadAnswer);
};

// Every instance reports identifier 1, yet the tests answer their second request as 2: the id used
// for answering follows the order of asking.
class SomeRequest : public CefRequest {
 public:
  bool IsReadOnly() override { return true; }
  CefString GetURL() override { return "https://app.local/x"; }
  CefString GetMethod() override { return "GET"; }
  void GetHeaderMap(HeaderMap& map) override { map.emplace("Accept", "*/*"); }
  CefString GetHeaderByName(const CefString&) override { return ""; }
  uint64_t GetIdentifier() override { return 1; }
  IMPLEMENT_REFCOUNTING(SomeRequest);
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

struct Told {
  CefRefPtr<CefResourceRequestHandler> handler;
  CefRefPtr<Recorded> callback = new Recorded();
};

// Brings one request to the point where it waits. RV_CONTINUE_ASYNC means that CEF holds the
// request until the callback is used, so the callback is returned along with the handler for the
// test to inspect.
Told asked(ondrel::AskedRequests& requests) {
  Told told{requests.ask(std::make_shared<Deaf>()), new Recorded()};
  EXPECT_EQ(told.handler->OnBeforeResourceLoad(nullptr, nullptr, new SomeRequest(), told.callback),
            RV_CONTINUE_ASYNC);
  return told;
}

TEST(AskedRequests, EachIsAnsweredOnceAndOnlyWhileItWaits) {
  auto requests = ondrel::AskedRequests::create();
  Told network = asked(*requests);
  Told blocked = asked(*requests);
  // Ids count from 1 in the order of asking. The second answer to 1 is refused because the first
  // one settled it, and 3 was never asked.
  EXPECT_TRUE(requests->answer(1, {ondrel::RequestAnswer::Kind::kNetwork, 0, {}}));
  EXPECT_FALSE(requests->answer(1, {ondrel::RequestAnswer::Kind::kBlock, 0, {}}));
  EXPECT_TRUE(requests->answer(2, {ondrel::RequestAnswer::Kind::kBlock, 0, {}}));
  EXPECT_FALSE(requests->answer(3, {ondrel::RequestAnswer::Kind::kBlock, 0, {}}));
  EXPECT_EQ(network.callback->told, std::vector<std::string>{"continue"});
  EXPECT_EQ(blocked.callback->told, std::vector<std::string>{"cancel"});
  // Without a resource handler CEF loads the request itself, which is what the network answer
  // calls for.
  EXPECT_EQ(network.handler->GetResourceHandler(nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(requests->appendBody(1, "x"), ondrel::BodyPiece::kGone);
  EXPECT_FALSE(requests->endBody(2, true));
}

TEST(AskedRequests, ABodyReachesCefInPiecesWhetherItWaitsOrNot) {
  auto requests = ondrel::AskedRequests::create();
  Told told = asked(*requests);
  ASSERT_TRUE(requests->answer(
      1, {ondrel::RequestAnswer::Kind::kRespond, 200, {{"Content-Type", "text/plain"}}}));
  CefRefPtr<CefResourceHandler> body = told.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  ASSERT_NE(body, nullptr);

  ASSERT_EQ(requests->appendBody(1, "hello "), ondrel::BodyPiece::kTaken);
  char buffer[4];
  int read = -7;
  CefRefPtr<ReadAnswer> answer = new ReadAnswer();
  // Six bytes are queued and the buffer takes four, so they come out as "hell" and "o ". The short
  // second read does not mean the end.
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(std::string(buffer, read), "hell");
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(std::string(buffer, read), "o ");
  // Nothing there yet: CEF waits, and the next piece fills its buffer.
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(read, 0);
  // Four of the five bytes go straight into the buffer of the waiting read, which must therefore
  // still be alive, and the callback gets the count. The "d" stays queued.
  ASSERT_EQ(requests->appendBody(1, "world"), ondrel::BodyPiece::kTaken);
  ASSERT_EQ(answer->told, std::vector<int>{4});
  EXPECT_EQ(std::string(buffer, 4), "worl");
  // The body is ended while "d" is still unread. The end shows only after the queue is drained:
  // one more read succeeds, and the next returns false with a count of 0.
  ASSERT_TRUE(requests->endBody(1, true));
  ASSERT_TRUE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(std::string(buffer, read), "d");
  EXPECT_FALSE(body->Read(buffer, 4, read, answer));
  EXPECT_EQ(read, 0);
  EXPECT_EQ(requests->appendBody(1, "late"), ondrel::BodyPiece::kGone);
}

TEST(AskedRequests, ABodyFullEnoughTellsTheEmbedderToWait) {
  auto requests = ondrel::AskedRequests::create();
  Told told = asked(*requests);
  ASSERT_TRUE(requests->answer(1, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  const std::string mebibyte(1024 * 1024, 'x');
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(requests->appendBody(1, mebibyte), ondrel::BodyPiece::kTaken) << i;
  // Nothing has been read yet, so the unread bytes add up: 3 MiB is still accepted as taken, and 4
  // MiB reports full.
  EXPECT_EQ(requests->appendBody(1, mebibyte), ondrel::BodyPiece::kFull);
  // Full is no refusal: what comes is kept, and CEF reads it all.
  EXPECT_EQ(requests->appendBody(1, "end"), ondrel::BodyPiece::kFull);
  // Ending the body before the loop matters: on an open, drained body Read returns true with 0
  // bytes, and the loop would never finish.
  ASSERT_TRUE(requests->endBody(1, true));
  CefRefPtr<CefResourceHandler> body = told.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  std::vector<char> buffer(64 * 1024);
  size_t total = 0;
  int read = 0;
  CefRefPtr<ReadAnswer> answer = new ReadAnswer();
  while (body->Read(buffer.data(), static_cast<int>(buffer.size()), read, answer))
    total += static_cast<size_t>(read);
  // Zero marks a proper end; a failed body would leave a negative code here.
  EXPECT_EQ(read, 0);
  EXPECT_EQ(total, 4 * mebibyte.size() + 3);
}

TEST(AskedRequests, CefStoppingReadingAndAFailedBodyEndTheRequest) {
  auto requests = ondrel::AskedRequests::create();
  Told first = asked(*requests);
  Told second = asked(*requests);
  ASSERT_TRUE(requests->answer(1, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  ASSERT_TRUE(requests->answer(2, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  // CEF cancels from its side, after which the embedder's next piece is told that the request is
  // gone.
  first.handler->GetResourceHandler(nullptr, nullptr, nullptr)->Cancel();
  EXPECT_EQ(requests->appendBody(1, "unwanted"), ondrel::BodyPiece::kGone);

  CefRefPtr<CefResourceHandler> body =
      second.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  char buffer[8];
  int read = 0;
  CefRefPtr<ReadAnswer> answer = new ReadAnswer();
  // This read finds no bytes and waits, so the failure has to arrive through its callback and not
  // through a return value.
  ASSERT_TRUE(body->Read(buffer, 8, read, answer));
  ASSERT_TRUE(requests->endBody(2, false));
  EXPECT_EQ(answer->told, std::vector<int>{ERR_FAILED});
}

TEST(AskedRequests, WhatWaitsWhenTheBrowserGoesFails) {
  auto requests = ondrel::AskedRequests::create();
  Told waiting = asked(*requests);
  Told streaming = asked(*requests);
  ASSERT_TRUE(requests->answer(2, {ondrel::RequestAnswer::Kind::kRespond, 200, {}}));
  // The two requests fail in different ways: the unanswered one is cancelled through its callback,
  // while the answered one has only its body left, whose next read returns false with the error
  // code.
  requests->clear();
  EXPECT_EQ(waiting.callback->told, std::vector<std::string>{"cancel"});
  char buffer[8];
  int read = 0;
  CefRefPtr<CefResourceHandler> body =
      streaming.handler->GetResourceHandler(nullptr, nullptr, nullptr);
  EXPECT_FALSE(body->Read(buffer, 8, read, new ReadAnswer()));
  EXPECT_EQ(read, ERR_FAILED);
}

}  // namespace

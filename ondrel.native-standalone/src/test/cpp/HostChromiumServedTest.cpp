// What the host answers for a page itself, through the host over pipes: a
// served folder's files, and requests the peer answers.
#include <gtest/gtest.h>

#include <string>

#include "HostChromiumFixture.h"

namespace {

using namespace ondrel::testing;

constexpr int kBlobBytes = 100000;

class HostServedTest : public HostChromiumTest {
 protected:
  void SetUp() override {
    HostChromiumTest::SetUp();
    std::string blob(kBlobBytes, '\0');
    for (int i = 0; i < kBlobBytes; ++i)
      blob[i] = static_cast<char>(i % 251);
    writeFile(site.file("blob.bin"), blob);
    writeFile(site.file("index.html"), "<title>served</title>");
  }

  // A browser with |groups| on the served folder's |path|, once loaded.
  void open(const std::string& id, const std::string& path, const std::string& groups = "load") {
    create(id, "about:blank");
    ASSERT_TRUE(peer.waitForPaint(id));  // Commands before the browser exists are dropped.
    peer.command("browser_subscribe_" + id, groups);
    ASSERT_FALSE(
        peer.command("browser_serve-folder_" + id, "https://app.local|" + site.path().string())
            .error);
    peer.command("browser_load-url_" + id, "https://app.local" + path);
    ASSERT_TRUE(peer.waitFor(
        [&](const Request& r) { return r.name == "browser_onLoadEnd_" + id && r.payload == "200"; },
        30s));
  }

  // What the page's fetch of |path| with |init| saw: its status, Content-Range,
  // Content-Length, the body's length and its first byte.
  std::string fetched(const std::string& id, const std::string& path, const std::string& init) {
    const std::string evalId = "f" + std::to_string(++evaluations);
    peer.command("browser_eval-js_" + id,
                 evalId + "|fetch('" + path + "', " + init +
                     ").then(async r => { const b = new Uint8Array(await r.arrayBuffer());"
                     " return [r.status, r.headers.get('content-range'),"
                     " r.headers.get('content-length'), b.length, b.length ? b[0] : ''].join()"
                     " }, e => String(e))");
    const auto result = peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onEvalResult_" + id && r.payload.rfind(evalId + "|", 0) == 0;
        },
        30s);
    if (!result)
      return "no result";
    return result->payload.substr(evalId.size() + 1);
  }

  TempDir site;
  int evaluations = 0;
};

std::string byteAt(int offset) {
  return std::to_string(offset % 251);
}

std::string base64(const std::string& bytes) {
  static const char* const kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t bits = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size())
      bits |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size())
      bits |= static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[bits >> 18 & 63];
    out += kAlphabet[bits >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[bits >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[bits & 63] : '=';
  }
  return out;
}

// The bytes from |first| to |end| of the file the tests serve.
std::string blobBytes(int first, int end) {
  std::string bytes;
  for (int i = first; i < end; ++i)
    bytes += static_cast<char>(i % 251);
  return bytes;
}

TEST_F(HostServedTest, AFoldersRangesAreAnsweredAsHttpSaysWithTheirTrueLength) {
  open("s", "/index.html");

  const std::string whole =
      "t|\"200,," + std::to_string(kBlobBytes) + "," + std::to_string(kBlobBytes) + ",0\"";
  struct Case {
    const char* range;
    std::string seen;
  };
  const Case cases[] = {
      {"bytes=1000-1099", "t|\"206,bytes 1000-1099/100000,100,100," + byteAt(1000) + "\""},
      {"bytes=99990-", "t|\"206,bytes 99990-99999/100000,10,10," + byteAt(99990) + "\""},
      // A last byte beyond the end is the end.
      {"bytes=0-99999999999", "t|\"206,bytes 0-99999/100000,100000,100000,0\""},
      {"bytes=99990-200000", "t|\"206,bytes 99990-99999/100000,10,10," + byteAt(99990) + "\""},
      // The last bytes, all of them when more are asked for.
      {"bytes=-10", "t|\"206,bytes 99990-99999/100000,10,10," + byteAt(99990) + "\""},
      {"bytes=-200000", "t|\"206,bytes 0-99999/100000,100000,100000,0\""},
      {"bytes=100000-", "t|\"416,bytes */100000,,0,\""},
      // What is no single valid range of bytes is ignored: the whole file.
      {"bytes=5-2", whole},
      {"bytes=0-1,5-9", whole},
      {"items=0-5", whole},
      {"bytes=x-", whole},
      // Blanks only around the commas of the list, whose empty elements go.
      {"bytes=, 1000-1099 ,", "t|\"206,bytes 1000-1099/100000,100,100," + byteAt(1000) + "\""},
      {"b y t e s=0-9", whole},
      {"bytes=1 0-20", whole},
      {"bytes=0 -9", whole},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fetched("s", "/blob.bin", std::string("{headers: {Range: '") + c.range + "'}}"),
              c.seen)
        << c.range;
  }
  // Ranges are a GET's only: a HEAD gets the whole length.
  EXPECT_EQ(fetched("s", "/blob.bin", "{method: 'HEAD', headers: {Range: 'bytes=0-9'}}"),
            "t|\"200,,100000,0,\"");
}

TEST_F(HostServedTest, ARangeAnsweredByThePeerHasTheLengthOfWhatItGets) {
  // The peer answers every request: the page, then its fetches. Where the
  // page sees a length, it is that of the body it gets.
  auto answerNext = [&](const std::string& url, const std::string& status,
                        const std::string& headers, const std::string& body) {
    // Of the url only: the page may ask for more (an icon, say), left unanswered.
    const auto asked = peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onRequest_a" &&
                 r.payload.find("|GET|" + url + "|") != std::string::npos;
        },
        30s);
    ASSERT_TRUE(asked);
    const std::string requestId = asked->payload.substr(0, asked->payload.find('|'));
    // A reply refused for a header that is none leaves the request waiting.
    const Response refused =
        peer.command("browser_request-reply_a", requestId + ",respond,200|Bad Name: x\\n");
    EXPECT_TRUE(refused.error);
    EXPECT_EQ(refused.payload.rfind("a header's name must be an HTTP token", 0), 0u)
        << refused.payload;
    ASSERT_FALSE(
        peer.command("browser_request-reply_a", requestId + ",respond," + status + "|" + headers)
            .error);
    if (!body.empty())
      peer.command("browser_request-body_a", requestId + "|" + base64(body));
    peer.command("browser_request-end_a", requestId + ",t");
  };
  create("a", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("a"));
  peer.command("browser_subscribe_a", "load,request");
  peer.command("browser_load-url_a", "https://asked.test/index.html");
  answerNext("https://asked.test/index.html", "200", "Content-Type: text/html\\n",
             "<title>asked</title>");
  ASSERT_TRUE(peer.waitFor(
      [](const Request& r) { return r.name == "browser_onLoadEnd_a" && r.payload == "200"; }, 30s));

  struct Case {
    const char* range;
    std::string status;
    std::string headers;
    std::string body;
    std::string seen;
  };
  const Case cases[] = {
      // A range the peer cut itself, the last byte asked for beyond the end.
      {"bytes=0-99999999999", "206",
       "Content-Range: bytes 0-99999/100000\\nContent-Length: 100000\\n", blobBytes(0, kBlobBytes),
       "t|\"206,bytes 0-99999/100000,100000,100000,0\""},
      {"bytes=99990-", "206", "Content-Range: bytes 99990-99999/100000\\nContent-Length: 10\\n",
       blobBytes(99990, kBlobBytes),
       "t|\"206,bytes 99990-99999/100000,10,10," + byteAt(99990) + "\""},
      // A whole body: the range is cut from it, no further than its end,
      // however far that is asked for.
      {"bytes=1000-1099", "200", "Content-Length: 100000\\n", blobBytes(0, kBlobBytes),
       "t|\"200,,100,100," + byteAt(1000) + "\""},
      {"bytes=99990-200000", "200", "Content-Length: 100000\\n", blobBytes(0, kBlobBytes),
       "t|\"200,,10,10," + byteAt(99990) + "\""},
      {"bytes=99990-", "200", "", blobBytes(0, kBlobBytes),
       "t|\"200,,none,10," + byteAt(99990) + "\""},
      {"bytes=0-99999999999999999999", "200", "Content-Length: 100000\\n", blobBytes(0, kBlobBytes),
       "t|\"200,,100000,100000,0\""},
      {"bytes=0-9223372036854775807", "200", "Content-Length: 100000\\n", blobBytes(0, kBlobBytes),
       "t|\"200,,100000,100000,0\""},
      // No range: the reply's length is the page's to see, streamed or not.
      {"", "200", "Content-Length: 100000\\n", blobBytes(0, kBlobBytes),
       "t|\"200,,100000,100000,0\""},
  };
  for (const Case& c : cases) {
    const std::string evalId = std::string("r") + c.range;
    const std::string init =
        *c.range ? std::string("{headers: {Range: '") + c.range + "'}}" : std::string("{}");
    peer.command("browser_eval-js_a",
                 evalId + "|fetch('/blob', " + init +
                     ").then(async r => { const b = new Uint8Array(await r.arrayBuffer());"
                     " return [r.status, r.headers.get('content-range'),"
                     " r.headers.get('content-length') ?? 'none',"
                     " b.length, b.length ? b[0] : ''].join() }, e => String(e))");
    answerNext("https://asked.test/blob", c.status, c.headers, c.body);
    const auto result = peer.waitFor(
        [&](const Request& r) {
          return r.name == "browser_onEvalResult_a" && r.payload.rfind(evalId + "|", 0) == 0;
        },
        30s);
    ASSERT_TRUE(result) << c.range;
    EXPECT_EQ(result->payload.substr(evalId.size() + 1), c.seen) << c.status << " " << c.range;
  }
}

}  // namespace

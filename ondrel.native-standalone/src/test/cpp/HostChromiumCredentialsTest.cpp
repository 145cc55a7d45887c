// Certificates nobody vouches for and servers that want a password: real
// servers, Chromium behind the stand-in, through the host over pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "HostChromiumFixture.h"
#include "HttpTestServer.h"

namespace {

using namespace ondrel::testing;

// The red of the warning page's "not secure" sign, at its top left.
const uint32_t kWarningRed = bgra(0x25, 0x30, 0xD9, 0xFF);
constexpr int kSignX = 56;
constexpr int kSignY = 64;

// Over TLS with a self-signed certificate; counts the requests that reach it.
class UntrustedServer {
 public:
  std::string url() const { return server.url("/"); }
  int requests() const { return served; }

 private:
  std::atomic<int> served{0};
  HttpTestServer server{[this](const HttpTestServer::Request&) {
                          ++served;
                          HttpTestServer::Response response;
                          response.headers = {{"Content-Type", "text/html"}};
                          response.body = "<title>secure</title><body style=\"background:#00f\">";
                          return response;
                        },
                        HttpTestServer::Certificate{}};
};

// The fields of a payload split at "|".
std::vector<std::string> fieldsOf(const std::string& payload) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar; (bar = payload.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(payload.substr(start, bar - start));
  fields.push_back(payload.substr(start));
  return fields;
}

class HostCredentialsTest : public HostChromiumTest {
 protected:
  // Clicks the middle of the element |elementId| of browser |id|'s page,
  // scrolled into the view first.
  void clickOn(const std::string& id, const std::string& elementId) {
    const std::string at = evaluate(
        id, "(() => { const e = document.getElementById('" + elementId +
                "'); e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect(); "
                "return Math.round(r.x + r.width / 2) + ',' + Math.round(r.y + r.height / 2); "
                "})()");
    ASSERT_EQ(at.rfind("t|\"", 0), 0u) << elementId << ": " << at;
    const std::string xy = at.substr(3, at.size() - 4);
    peer.command("browser_evt-mouseclick_" + id, xy + ",f,1");
    peer.command("browser_evt-mouseclick_" + id, xy + ",t,1");
  }

  // Waits for the event |name| with |payload|.
  bool waitForEvent(const std::string& name, const std::string& payload) {
    return peer
        .waitFor([&](const Request& r) { return r.name == name && r.payload == payload; }, 30s)
        .has_value();
  }
};

TEST_F(HostCredentialsTest, ACertificateNobodyDecidesShowsChromesWarningPageAtItsUrl) {
  // A peer of the core: CEF's default, Chrome's own handling, decides.
  UntrustedServer https;
  create("b", https.url());
  frameWith("b", kSignX, kSignY, kWarningRed);
  ASSERT_TRUE(peer.answerUntil(
      [&] { return !linesWith(dir.debugLog(), "OnLoadingStateChange, isLoading = 0").empty(); },
      30s));
  // As CEF tells a page Chrome commits for an error: the error, then the
  // page's load end without a status; no start.
  EXPECT_EQ(loadLines(),
            (std::vector<std::string>{"browser created: 1", "OnLoadingStateChange, isLoading = 1",
                                      "OnLoadError: ERR_CERT_AUTHORITY_INVALID",
                                      "OnLoadEnd, httpStatusCode = 0",
                                      "OnLoadingStateChange, isLoading = 0"}));
  EXPECT_EQ(https.requests(), 0);
}

TEST_F(HostCredentialsTest, ARefusedCertificateShowsTheWarningPageWhoseProceedGoesOn) {
  UntrustedServer https;
  const std::string url = https.url();
  create("p", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("p"));
  peer.command("browser_subscribe_p", "load,nav,certificate");

  // Refused twice: the warning page each time, once left for the page
  // before, once left by going on.
  for (int round = 0; round < 2; ++round) {
    const size_t before = peer.requests.size();
    peer.command("browser_load-url_p", url);
    const auto asked = peer.waitFor(
        [](const Request& r) { return r.name == "browser_onCertificateError_p"; }, 30s);
    ASSERT_TRUE(asked);
    // What came before is of earlier loads (the first page's may have been
    // ending); what follows the refusal is this load's.
    peer.passAll();
    const std::vector<std::string> fields = fieldsOf(asked->payload);
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.end()),
              (std::vector<std::string>{"-202", "ondrel.test", "ondrel.test", url}));
    peer.command("browser_certificate-reply_p", fields[0] + ",f");
    ASSERT_TRUE(waitForEvent("browser_onLoadEnd_p", "0"));
    ASSERT_TRUE(waitForEvent("browser_onLoadingState_p", "f,t,f"));
    size_t from = before;
    while (peer.requests[from].id != asked->id)
      ++from;
    std::vector<std::string> told;
    for (size_t i = from; i < peer.requests.size(); ++i) {
      const Request& r = peer.requests[i];
      if (r.isEvent() && r.name != "browser_onLoadingState_p")
        told.push_back(r.name + " " + r.payload);
    }
    EXPECT_EQ(told, (std::vector<std::string>{
                        "browser_onCertificateError_p " + asked->payload,
                        "browser_onLoadError_p -202|ERR_CERT_AUTHORITY_INVALID|" + url,
                        "browser_onTitle_p Privacy error", "browser_onLoadEnd_p 0"}));
    frameWith("p", kSignX, kSignY, kWarningRed);
    if (round == 0) {
      clickOn("p", "primary-button");  // "Back to safety"
      ASSERT_TRUE(waitForEvent("browser_onAddress_p", "about:blank"));
      ASSERT_TRUE(waitForEvent("browser_onLoadingState_p", "f,f,t"));
    }
  }
  EXPECT_EQ(evaluate("p", "document.getElementById('proceed-link').textContent"),
            "t|\"Proceed to 127.0.0.1 (unsafe)\"");
  clickOn("p", "details-button");  // "Advanced" shows the link.
  clickOn("p", "proceed-link");
  ASSERT_TRUE(waitForEvent("browser_onAddress_p", url));
  ASSERT_TRUE(waitForEvent("browser_onLoadEnd_p", "200"));
  frameWith("p", 200, 150, kBlue);
  EXPECT_EQ(https.requests(), 1);

  // Let through, the certificate goes on untold for the rest of the run, in
  // any browser.
  create("q", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("q"));
  peer.command("browser_subscribe_q", "load,certificate");
  peer.command("browser_load-url_q", url);
  ASSERT_TRUE(waitForEvent("browser_onLoadEnd_q", "200"));
  EXPECT_EQ(https.requests(), 2);
  EXPECT_EQ(eventsOf(peer, "browser_onCertificateError_").size(), 2u);
}

// A server whose |path| wants "reader:right" by Basic authentication.
HttpTestServer::Response guarded(const HttpTestServer::Request& request) {
  HttpTestServer::Response response;
  response.headers = {{"Content-Type", "text/html"}};
  if (request.header("Authorization") == "Basic cmVhZGVyOnJpZ2h0") {  // reader:right
    response.body = "<title>in</title>";
  } else {
    response.status = 401;
    response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"ondrel\"");
    response.body = "who are you";
  }
  return response;
}

TEST_F(HostCredentialsTest, RefusedCredentialsAreAskedForAgainAsTheNextTry) {
  create("a", "about:blank");
  ASSERT_TRUE(peer.waitForPaint("a"));
  subscribeAfterTheFirstLoad("a", "load,auth");
  struct Case {
    const char* name;
    int rightAt;          // The try answered with the right password; 0 none, -1 cancel, -2 wrong.
    const char* outcome;  // The event the load ends with.
  };
  const Case cases[] = {
      {"right at the third try", 3, "browser_onLoadEnd_a"},
      // Chromium gives up after its restarts (ERR_TOO_MANY_RETRIES).
      {"never right", 0, "browser_onLoadError_a"},
      // A load that failed ends the tries: the next load's ask is a first.
      {"cancelled at once", -1, "browser_onLoadEnd_a"},
      // The tries are the request's, whatever realm and scheme each names.
      {"a realm of its own each time", -2, "browser_onLoadError_a"},
  };
  HttpTestServer server(guarded);
  HttpTestServer neverRight(guarded);
  std::atomic<int> challenges{0};
  HttpTestServer rotating([&](const HttpTestServer::Request&) {
    HttpTestServer::Response response;
    response.status = 401;
    response.headers = {
        {"Content-Type", "text/html"},
        {"WWW-Authenticate", "Basic realm=\"ondrel " + std::to_string(++challenges) + "\""}};
    return response;
  });
  for (const Case& c : cases) {
    const std::string url = c.rightAt > 0    ? server.url("/secret?page=2")
                            : c.rightAt > -2 ? neverRight.url("/secret?page=2")
                                             : rotating.url("/secret?page=2");
    peer.command("browser_load-url_a", url);
    std::vector<int> tries;
    std::optional<Request> ended;
    while (!ended) {
      const auto next = peer.waitFor(
          [&](const Request& r) {
            return r.name == "browser_onAuthRequest_a" || r.name == c.outcome;
          },
          30s);
      ASSERT_TRUE(next) << c.name;
      if (next->name == c.outcome) {
        ended = next;
        break;
      }
      const std::vector<std::string> fields = fieldsOf(next->payload);
      ASSERT_EQ(fields.size(), 8u) << next->payload;
      EXPECT_EQ(std::vector<std::string>(fields.begin() + 1, fields.begin() + 5),
                (std::vector<std::string>{"f", "127.0.0.1", url.substr(17, url.find('/', 17) - 17),
                                          "basic"}))
          << c.name;
      EXPECT_EQ(fields[5], c.rightAt == -2 ? "ondrel " + std::to_string(challenges) : "ondrel")
          << c.name;
      // CEF's origin_url: the whole URL of the request asked.
      EXPECT_EQ(fields[7], url) << c.name;
      tries.push_back(std::stoi(fields[6]));
      const int attempt = static_cast<int>(tries.size());
      if (c.rightAt == -1)
        peer.command("browser_auth-reply_a", fields[0] + ",f");
      else
        peer.command("browser_auth-reply_a",
                     fields[0] + ",t|reader|" + (attempt == c.rightAt ? "right" : "wrong"));
    }
    std::vector<int> expected(tries.size());
    for (size_t i = 0; i < expected.size(); ++i)
      expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(tries, expected) << c.name;
    if (c.rightAt > 0) {
      EXPECT_EQ(tries.size(), static_cast<size_t>(c.rightAt));
      EXPECT_EQ(ended->payload, "200");
    } else if (c.rightAt == 0 || c.rightAt == -2) {
      EXPECT_GT(tries.size(), 2u);
      EXPECT_EQ(ended->payload, "-375|ERR_TOO_MANY_RETRIES|" + url);
      // Then Chrome's error page, shown in its place, ends its load: an end
      // that is not the next load's.
      EXPECT_TRUE(peer.waitFor(
          [](const Request& r) { return r.name == "browser_onLoadEnd_a" && r.payload == "0"; },
          30s));
    } else {
      EXPECT_EQ(tries.size(), 1u);
      EXPECT_EQ(ended->payload, "401");
    }
  }
}

}  // namespace

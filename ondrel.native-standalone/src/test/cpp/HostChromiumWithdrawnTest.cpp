// Questions of Chromium's pages that no longer wait for the peer, through
// the host over pipes: their group switched off, or the document that
// asked gone. Each is answered as CEF answers it without the peer, the
// page goes on, and a late reply is refused.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "HostChromiumFixture.h"
#include "HttpTestServer.h"

namespace {

using namespace ondrel::testing;

HttpTestServer::Response served(const HttpTestServer::Request& request) {
  HttpTestServer::Response response;
  response.headers = {{"Content-Type", "text/html"}};
  if (request.path == "/secret") {
    response.status = 401;
    response.headers.emplace_back("WWW-Authenticate", "Basic realm=\"ondrel\"");
    response.body = "who are you";
  } else if (request.path == "/data") {
    response.headers = {{"Content-Type", "text/plain"}};
    response.body = "the data";
  } else if (request.path == "/report") {
    response.headers = {{"Content-Type", "application/octet-stream"},
                        {"Content-Disposition", "attachment; filename=\"report.bin\""}};
    response.body = "the report";
  } else {
    response.body = "<title>" + request.path.substr(1) + "</title>";
  }
  return response;
}

class HostWithdrawnTest : public HostChromiumTest {
 protected:
  // Browser "w" on about:blank, telling |groups|.
  void open(const std::string& groups) {
    create("w", "about:blank");
    ASSERT_TRUE(peer.waitForPaint("w", 30s));
    peer.command("browser_subscribe_w", groups);
  }
  void load(const std::string& url, const std::string& title) {
    peer.command("browser_load-url_w", url);
    ASSERT_TRUE(event("browser_onTitle_w", title)) << "no title " << title;
  }
  // The next event |name| whose payload holds |part|.
  std::optional<Request> event(const std::string& name, const std::string& part = "") {
    return peer.waitFor(
        [&](const Request& r) {
          return r.name == name && r.payload.find(part) != std::string::npos;
        },
        30s);
  }
  static std::string idOf(const Request& request) {
    return request.payload.substr(0, request.payload.find('|'));
  }

  HttpTestServer server{served};
  HttpTestServer untrusted{[](const HttpTestServer::Request&) {
                             HttpTestServer::Response response;
                             response.headers = {{"Content-Type", "text/html"}};
                             response.body = "<title>secure</title>";
                             return response;
                           },
                           HttpTestServer::Certificate{}};
};

TEST_F(HostWithdrawnTest, AQuestionWaitingWhenItsGroupIsSwitchedOffIsAnsweredAsWithoutIt) {
  struct Case {
    const char* group;
    std::string script;  // What the page asks; else a load of |url|.
    std::string url;
    const char* asked;    // The event that asks the peer.
    const char* ended;    // The event, and part of its payload, that shows the answer.
    std::string outcome;  // As CEF answers without the group.
    const char* reply;
    const char* answer;
    const char* refusal;
  };
  const Case cases[] = {
      // CEF ignores a prompt nobody decides: notifications stay "default".
      {"permission", "Notification.requestPermission().then(r => document.title = 'notified ' + r)",
       "", "browser_onPermissionRequest_w", "browser_onTitle_w", "notified default",
       "browser_permission-reply_w", ",t", "no permission request "},
      {"permission",
       "navigator.mediaDevices.getUserMedia({video: true}).then(() => document.title = 'filmed',"
       " e => document.title = 'camera ' + e.name)",
       "", "browser_onPermissionRequest_w", "browser_onTitle_w", "camera NotAllowedError",
       "browser_permission-reply_w", ",t", "no permission request "},
      // Cancelled: the page gets the server's 401.
      {"auth", "fetch('/secret').then(r => document.title = 'fetched ' + r.status)", "",
       "browser_onAuthRequest_w", "browser_onTitle_w", "fetched 401", "browser_auth-reply_w",
       ",t|reader|right", "no credentials "},
      // Untouched: it goes to the network.
      {"request", "fetch('/data').then(r => r.text()).then(t => document.title = t)", "",
       "browser_onRequest_w", "browser_onTitle_w", "the data", "browser_request-reply_w", ",block",
       "no request "},
      {"download", "", server.url("/report"), "browser_onDownloadStart_w",
       "browser_onDownloadUpdated_w", "|cancelled|", "browser_download-reply_w", ",save|/tmp/x",
       "no download "},
      // Refused, as Chrome does: its warning page stands for the document.
      {"certificate", "", untrusted.url("/"), "browser_onCertificateError_w",
       "browser_onLoadError_w", "-202|ERR_CERT_AUTHORITY_INVALID|", "browser_certificate-reply_w",
       ",t", "no certificate "},
  };
  open("load,nav");
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + ": " + c.script + c.url);
    // Requests are asked about from the next document on: the page's own
    // goes to the network.
    peer.command("browser_subscribe_w", std::string("load,nav,") + c.group);
    const std::string name = "page-" + std::to_string(++page);
    peer.command("browser_load-url_w", server.url("/" + name));
    if (c.group == std::string("request")) {
      const auto document = event("browser_onRequest_w", "/" + name);
      ASSERT_TRUE(document);
      peer.command("browser_request-reply_w", idOf(*document) + ",network");
    }
    ASSERT_TRUE(event("browser_onTitle_w", name));
    if (c.script.empty())
      peer.command("browser_load-url_w", c.url);
    else
      peer.command("browser_exec-js_w", c.script);
    const auto asked = event(c.asked, c.group == std::string("request") ? "/data" : "");
    ASSERT_TRUE(asked);
    peer.command("browser_subscribe_w", "load,nav");
    EXPECT_TRUE(event(c.ended, c.outcome)) << "no " << c.ended << " " << c.outcome;
    EXPECT_EQ(peer.command(c.reply, idOf(*asked) + c.answer).payload,
              c.refusal + idOf(*asked) + " waiting");
  }
}

TEST_F(HostWithdrawnTest, WhatADocumentAskedGoesWithItWhenAnotherTakesItsPlace) {
  open("load,nav,auth,permission,certificate");
  load(server.url("/page-a"), "page-a");
  // A page that asks for the camera again and again, and for credentials.
  constexpr int kCameras = 20;
  peer.command("browser_exec-js_w",
               "fetch('/secret'); for (let i = 0; i < " + std::to_string(kCameras) +
                   "; i++) navigator.mediaDevices.getUserMedia({video: true}).catch(() => {})");
  std::set<std::string> cameras;
  for (int i = 0; i < kCameras; ++i) {
    const auto asked = event("browser_onPermissionRequest_w", "|camera|");
    ASSERT_TRUE(asked) << i;
    cameras.insert(idOf(*asked));
  }
  const auto credentials = event("browser_onAuthRequest_w");
  ASSERT_TRUE(credentials);

  load(server.url("/page-b"), "page-b");
  std::set<std::string> dismissed;
  for (int i = 0; i < kCameras; ++i) {
    const auto gone = event("browser_onPermissionDismissed_w");
    ASSERT_TRUE(gone) << i;
    dismissed.insert(gone->payload);
  }
  EXPECT_EQ(dismissed, cameras);
  const auto gone = event("browser_onAuthDismissed_w");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->payload, idOf(*credentials));
  for (const std::string& id : cameras) {
    EXPECT_EQ(peer.command("browser_permission-reply_w", id + ",t").payload,
              "no permission request " + id + " waiting");
  }
  EXPECT_EQ(peer.command("browser_auth-reply_w", idOf(*credentials) + ",t|reader|right").payload,
            "no credentials " + idOf(*credentials) + " waiting");

  // A certificate asked about for a load another one replaced.
  peer.command("browser_load-url_w", untrusted.url("/"));
  const auto certificate = event("browser_onCertificateError_w");
  ASSERT_TRUE(certificate);
  load(server.url("/page-c"), "page-c");
  const auto went = event("browser_onCertificateDismissed_w");
  ASSERT_TRUE(went);
  EXPECT_EQ(went->payload, idOf(*certificate));
  EXPECT_EQ(peer.command("browser_certificate-reply_w", idOf(*certificate) + ",t").payload,
            "no certificate " + idOf(*certificate) + " waiting");
  // Nothing of the documents before is still told or waits.
  EXPECT_EQ(eventsOf(peer, "browser_onPermissionDismissed_").size(), size_t{kCameras});
  EXPECT_EQ(eventsOf(peer, "browser_onAuthDismissed_").size(), 1u);
}

}  // namespace

#include "chromium_page.h"

#include "log.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

#include "base64.h"
#include "chromium_keys.h"
#include "hidden_names.h"
#include "interstitial_page.h"
#include "net_errors.h"
#include "page.h"
#include "page_scripts.h"
#include "runtime.h"
#include "string_utf.h"
#include "tls_certificate.h"
#include "x509_names.h"

namespace standin {
namespace {

// Chromium's words for how a renderer ended, as CEF's statuses.
cef_termination_status_t TerminationStatusOf(const std::string& status) {
  // The words are looked for anywhere in the status and the first match wins, so a text holding
  // both "kill" and "oom" counts as killed. A status with none of them is an abnormal termination.
  if (status.find("kill") != std::string::npos)
    return TS_PROCESS_WAS_KILLED;
  if (status.find("oom") != std::string::npos)
    return TS_PROCESS_OOM;
  if (status.find("launch") != std::string::npos)
    return TS_LAUNCH_FAILED;
  if (status.find("crash") != std::string::npos)
    return TS_PROCESS_CRASHED;
  return TS_ABNORMAL_TERMINATION;
}

// DevTools' modifier bits from CEF's event flags.
int DevToolsModifiers(uint32_t flags) {
  // Control and shift held together give 2 | 8 = 10.
  return ((flags & EVENTFLAG_ALT_DOWN) ? 1 : 0) | ((flags & EVENTFLAG_CONTROL_DOWN) ? 2 : 0) |
         ((flags & EVENTFLAG_COMMAND_DOWN) ? 4 : 0) | ((flags & EVENTFLAG_SHIFT_DOWN) ? 8 : 0);
}

// The buttons held, as DevTools' bit mask.
int DevToolsButtons(uint32_t flags) {
  // Right is 2 and middle is 4, so left and middle held together give 1 | 4 = 5.
  return ((flags & EVENTFLAG_LEFT_MOUSE_BUTTON) ? 1 : 0) |
         ((flags & EVENTFLAG_RIGHT_MOUSE_BUTTON) ? 2 : 0) |
         ((flags & EVENTFLAG_MIDDLE_MOUSE_BUTTON) ? 4 : 0);
}

const char* ButtonName(cef_mouse_button_type_t button) {
  switch (button) {
    case MBT_MIDDLE:
      return "middle";
    case MBT_RIGHT:
      return "right";
    default:
      return "left";
  }
}

// CEF's cursor for a CSS cursor value ("pointer", "url(x.png), text", ...).
cef_cursor_type_t CursorOf(const std::string& css) {
  static const std::pair<const char*, cef_cursor_type_t> kCursors[] = {
      {"pointer", CT_HAND},
      {"text", CT_IBEAM},
      {"vertical-text", CT_VERTICALTEXT},
      {"crosshair", CT_CROSS},
      {"wait", CT_WAIT},
      {"progress", CT_PROGRESS},
      {"help", CT_HELP},
      {"move", CT_MOVE},
      {"all-scroll", CT_MOVE},
      {"not-allowed", CT_NOTALLOWED},
      {"no-drop", CT_NODROP},
      {"grab", CT_GRAB},
      {"grabbing", CT_GRABBING},
      {"none", CT_NONE},
      {"copy", CT_COPY},
      {"alias", CT_ALIAS},
      {"cell", CT_CELL},
      {"context-menu", CT_CONTEXTMENU},
      {"zoom-in", CT_ZOOMIN},
      {"zoom-out", CT_ZOOMOUT},
      {"col-resize", CT_COLUMNRESIZE},
      {"row-resize", CT_ROWRESIZE},
      {"n-resize", CT_NORTHRESIZE},
      {"e-resize", CT_EASTRESIZE},
      {"s-resize", CT_SOUTHRESIZE},
      {"w-resize", CT_WESTRESIZE},
      {"ne-resize", CT_NORTHEASTRESIZE},
      {"nw-resize", CT_NORTHWESTRESIZE},
      {"se-resize", CT_SOUTHEASTRESIZE},
      {"sw-resize", CT_SOUTHWESTRESIZE},
      {"ew-resize", CT_EASTWESTRESIZE},
      {"ns-resize", CT_NORTHSOUTHRESIZE},
      {"nesw-resize", CT_NORTHEASTSOUTHWESTRESIZE},
      {"nwse-resize", CT_NORTHWESTSOUTHEASTRESIZE},
  };
  // After any url(...) images comes the keyword to fall back to.
  const size_t comma = css.rfind(',');
  // For "url(x.png), text" the part after the last comma is " text", and the next line strips its
  // space. A value without a comma is the keyword itself.
  std::string keyword = comma == std::string::npos ? css : css.substr(comma + 1);
  // If nothing but spaces is left, find_first_not_of gives npos and the erase empties the keyword,
  // which then matches no entry.
  keyword.erase(0, keyword.find_first_not_of(' '));
  for (const auto& [name, type] : kCursors) {
    if (keyword == name)
      return type;
  }
  // CSS calls the hand "pointer", while CT_POINTER is the plain arrow. "default", "auto" and any
  // keyword not in the table get the arrow.
  return CT_POINTER;
}

constexpr size_t kSetupSteps = 26;

std::chrono::steady_clock::duration IntervalOf(int fps) {
  return std::chrono::nanoseconds(1'000'000'000 / std::max(1, fps));
}

// A console API call's level, as CEF reports it.
cef_log_severity_t ConsoleLevel(const std::string& type) {
  // The types are DevTools' names, not the functions' names: console.warn arrives as "warning".
  // Types not tested here, such as "log" and "info", end as LOGSEVERITY_INFO.
  if (type == "error" || type == "assert")
    return LOGSEVERITY_ERROR;
  if (type == "warning")
    return LOGSEVERITY_WARNING;
  if (type == "debug")
    return LOGSEVERITY_VERBOSE;
  return LOGSEVERITY_INFO;
}

// A console argument as the console shows it.
std::string ConsoleText(const Json& argument) {
  if (argument.contains("value")) {
    const Json& value = argument["value"];
    // A string is shown bare, as dump() would put quotes around it. Other values are shown as
    // JSON, so null becomes "null".
    return value.is_string() ? value.get<std::string>() : value.dump();
  }
  // Numbers that JSON cannot carry, such as NaN, Infinity and -0, arrive as text in this member.
  if (argument.contains("unserializableValue"))
    return argument["unserializableValue"].get<std::string>();
  // Objects and functions have a description in place of a value. undefined has only its type,
  // which is then the text shown.
  return argument.value("description", argument.value("type", std::string()));
}

// |url| as Chromium's GURL writes it, in the main: the scheme in lower
// case and, for the schemes with hosts, the host in lower case, no default
// port and "/" for an empty path. CEF tells a failed navigation's URL so,
// not as it was asked for.
std::string CanonicalUrl(const std::string& url) {
  auto lower = [](std::string text) {
    for (char& c : text)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  static const std::map<std::string, std::string> kDefaultPorts = {
      {"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}, {"ftp", "21"}};
  const size_t colon = url.find(':');
  if (colon == 0 || colon == std::string::npos)
    return url;
  const std::string scheme = lower(url.substr(0, colon));
  const auto port = kDefaultPorts.find(scheme);
  // Other schemes, such as about: and data:, and those without "//" get only their scheme in lower
  // case; the rest may be case-sensitive and stays as it is.
  if (port == kDefaultPorts.end() || url.compare(colon + 1, 2, "//") != 0)
    return scheme + url.substr(colon);
  const size_t host_start = colon + 3;
  // Without a path, query or fragment find_first_of gives npos, which min turns into the end of
  // the URL, so the host runs to the end and the rest is empty.
  const size_t host_end = std::min(url.find_first_of("/?#", host_start), url.size());
  const std::string authority = url.substr(host_start, host_end - host_start);
  // What stands before the last "@" is a user name and password, which keep their case; only what
  // follows it is host and port.
  const size_t at = authority.rfind('@');
  const size_t host_at = at == std::string::npos ? 0 : at + 1;
  std::string host = lower(authority.substr(host_at));
  const std::string default_port = ":" + port->second;
  if (host.size() > default_port.size() && host.ends_with(default_port))
    host.resize(host.size() - default_port.size());
  std::string rest = url.substr(host_end);
  if (rest.empty() || rest[0] != '/')
    rest.insert(0, "/");
  return scheme + "://" + authority.substr(0, host_at) + host + rest;
}

bool HasScheme(const std::string& url, const char* scheme) {
  return url.rfind(scheme, 0) == 0;
}

// A raw "#" starts a data: URL's fragment, in Chromium as in CEF (GURL),
// which cuts the page short there. The stand-in alone writes it "%23"; the
// project's test pages rely on that. Every other character goes as given:
// Chromium then writes the URL, in the addresses it tells, as CEF's GURL
// does, which a program compares with the URL it asked for.
std::string EncodeDataUrl(const std::string& url) {
  if (!HasScheme(url, "data:"))
    return url;
  std::string out;
  out.reserve(url.size());
  for (const char c : url) {
    if (c == '#')
      out += "%23";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::shared_ptr<ChromiumPage> ChromiumPage::Open(ChromiumEngine& engine,
                                                 PageClient& client,
                                                 const ViewGeometry& geometry,
                                                 int frame_rate) {
  std::shared_ptr<ChromiumPage> page(new ChromiumPage(engine, client, geometry, frame_rate));
  page->Attach();
  return page;
}

ChromiumPage::ChromiumPage(ChromiumEngine& engine,
                           PageClient& client,
                           const ViewGeometry& geometry,
                           int frame_rate)
    : engine_(engine),
      client_(&client),
      geometry_(geometry),
      frame_interval_(IntervalOf(frame_rate)) {}

ChromiumPage::~ChromiumPage() {
  Close();
}

// Wraps a reply so that it holds the page weakly and runs only while the page exists and has not
// been closed. The lock keeps the page alive while the reply runs, so the reply may use client_ at
// its start without a test.
ChromiumEngine::Reply ChromiumPage::Guarded(
    std::function<void(ChromiumPage&, const Json&, const std::string&)> reply) {
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  return [weak, reply = std::move(reply)](const Json& result, const std::string& error) {
    std::shared_ptr<ChromiumPage> page = weak.lock();
    if (page && page->client_)
      reply(*page, result, error);
  };
}

// Goes out at once on the page's own session, past the ordered sender. Commands for the browser as
// a whole, such as those on targets, go to engine_ with an empty session instead.
void ChromiumPage::Send(const std::string& method, Json params, ChromiumEngine::Reply reply) {
  engine_.Send(method, std::move(params), session_, std::move(reply));
}

// Hands the ordered sender a command to run when its turn comes. Callers pass |settles| as false
// when the answer may take long and later commands should not wait for it.
void ChromiumPage::SendInOrder(OrderedSender::Kind kind,
                               bool settles,
                               const std::string& method,
                               Json params,
                               ChromiumEngine::Reply reply) {
  // The sender is this page's: it runs the command while the page lives.
  ordered_.Send(kind, settles,
                [this, method, params = std::move(params),
                 reply = std::move(reply)](OrderedSender::Answered answered) mutable {
                  // The parameters and the reply are moved out here, so the command can be run
                  // only once.
                  Send(method, std::move(params),
                       [answered = std::move(answered), reply = std::move(reply)](
                           const Json& result, const std::string& error) {
                         // The sender hears of the answer first, on an error and without a reply
                         // as well, so whatever the reply sends in order finds this command
                         // already done.
                         answered();
                         if (reply)
                           reply(result, error);
                       });
                });
}

void ChromiumPage::Attach() {
  engine_.Send(
      "Target.createTarget",
      {{"url", "about:blank"},
       {"width", std::max(1, geometry_.width)},
       {"height", std::max(1, geometry_.height)},
       {"enableBeginFrameControl", true}},
      "", Guarded([](ChromiumPage& page, const Json& result, const std::string& error) {
        if (!error.empty()) {
          page.FailEarlyMethods();
          page.ReportFailure("net::ERR_FAILED", page.url_);
          return;
        }
        page.target_id_ = result.value("targetId", std::string());
        std::weak_ptr<ChromiumPage> watcher = page.weak_from_this();
        page.engine_.WatchTarget(
            page.target_id_, [watcher](const std::string& status, int error_code) {
              if (auto alive = watcher.lock(); alive && alive->client_)
                alive->client_->OnPageRendererGone(TerminationStatusOf(status), error_code);
            });
        page.engine_.Send(
            "Target.attachToTarget", {{"targetId", page.target_id_}, {"flatten", true}}, "",
            page.Guarded([](ChromiumPage& page, const Json& result, const std::string& error) {
              if (!error.empty()) {
                page.FailEarlyMethods();
                page.ReportFailure("net::ERR_FAILED", page.url_);
                return;
              }
              page.session_ = result.value("sessionId", std::string());
              for (EmbedderMethod& early : std::exchange(page.early_methods_, {}))
                page.SendMethod(early.method, std::move(early.params), std::move(early.reply));
              std::weak_ptr<ChromiumPage> weak = page.weak_from_this();
              page.engine_.Listen(page.session_,
                                  [weak](const std::string& method, const Json& params) {
                                    if (auto alive = weak.lock())
                                      alive->OnEvent(method, params);
                                  });
              // A navigation sent before all of these are in place commits
              // unseen: no frameNavigated, no console. It waits for them.
              const std::pair<const char*, Json> setup[] = {
                  // CEF's Chrome tells pages its own user agent and brands,
                  // not headless Chromium's (whose version Chromium told
                  // before it made the target).
                  {"Emulation.setUserAgentOverride", page.engine_.UserAgentOverride()},
                  {"Page.enable", Json::object()},
                  {"Network.enable", Json::object()},
                  {"Runtime.enable", Json::object()},
                  {"Runtime.addBinding", {{"name", Hidden(kTitleBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", Hidden(kTitleScript)}}},
                  {"Runtime.addBinding", {{"name", Hidden(kSelectBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", Hidden(kSelectScript)}}},
                  {"Runtime.addBinding", {{"name", Hidden(kPopupBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", Hidden(kPopupScript)}}},
                  {"Runtime.addBinding", {{"name", Hidden(kPermissionBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", page.WatchPermissions()}}},
                  // Chrome's warning page for a refused certificate.
                  {"Runtime.addBinding", {{"name", Hidden(kInterstitialBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument",
                   {{"source", Hidden(kInterstitialScript)}}},
                  // Every bad certificate is the client's to decide, as in CEF.
                  {"Security.enable", Json::object()},
                  {"Security.setOverrideCertificateErrors", {{"override", true}}},
                  // File inputs are the client's dialog handler's to answer.
                  {"Page.setInterceptFileChooserDialog", {{"enabled", true}}},
                  {"Runtime.addBinding", {{"name", Hidden(kContextMenuBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument",
                   {{"source", Hidden(kContextMenuScript)}}},
                  {"Runtime.addBinding", {{"name", Hidden(kClipboardBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", Hidden(kClipboardScript)}}},
                  {"Runtime.addBinding", {{"name", Hidden(kPickerBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", Hidden(kPickerScript)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", Hidden(kFindScript)}}},
                  {"Runtime.addBinding", {{"name", Hidden(kBlobBinding)}}},
                  {"Page.addScriptToEvaluateOnNewDocument", {{"source", Hidden(kBlobScript)}}},
              };
              static_assert(std::size(setup) == kSetupSteps);
              for (const auto& [method, params] : setup) {
                page.Send(method, params,
                          page.Guarded([](ChromiumPage& page, const Json&, const std::string&) {
                            if (++page.setup_done_ == kSetupSteps)
                              page.OnReady();
                          }));
              }
              page.ApplyGeometry();
              page.ScheduleFrame();
            }));
      }));
}

// Interception does not hold the page back when nobody asked for it or when it is on. The two
// states between do, as a navigation sent then could make requests that the client never sees.
bool ChromiumPage::Ready() const {
  return setup_done_ >= kSetupSteps && interception_ != Interception::kWanted &&
         interception_ != Interception::kEnabling;
}

// Runs when the last setup reply arrives, when interception is asked for after that, and again
// once Fetch.enable is answered. That last pass finds the state kOn and goes on to whatever was
// waiting.
void ChromiumPage::OnReady() {
  if (interception_ == Interception::kWanted) {
    interception_ = Interception::kEnabling;
    // Every request, at its start: the client says what becomes of it.
    Send("Fetch.enable",
         {{"patterns", Json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}}})},
          {"handleAuthRequests", true}},
         Guarded([](ChromiumPage& page, const Json&, const std::string& error) {
           if (!error.empty())
             SLOG_WARNING << "requests cannot be intercepted: " << error;
           // Set after an error too: the page then loads without interception rather than never.
           page.interception_ = Interception::kOn;
           page.OnReady();
         }));
    return;
  }
  if (!Ready())
    return;
  if (waiting_url_) {
    // Copied first, because reset() destroys the string that Navigate is to read.
    const std::string url = *waiting_url_;
    waiting_url_.reset();
    Navigate(url);
  }
  // If both a navigation and a reload have waited, the reload goes second, whichever was asked for
  // first.
  if (reload_waiting_) {
    reload_waiting_ = false;
    Reload(ignore_cache_waiting_);
  }
}

// Before the setup is done only the wish is noted, and OnReady acts on it with the last reply. A
// second call finds the state changed and does nothing.
void ChromiumPage::InterceptRequests() {
  if (interception_ != Interception::kOff)
    return;
  interception_ = Interception::kWanted;
  if (setup_done_ >= kSetupSteps)
    OnReady();
}

void ChromiumPage::OnCertificateError(int event_id,
                                      const std::string& error,
                                      const std::string& url) {
  const bool main_frame = CanonicalUrl(url) == CanonicalUrl(url_) || url == document_url_;
  // Chromium shows DevTools no certificate until the request is decided:
  // the stand-in reads it from a handshake of its own, off the UI thread.
  const std::string host(HostOf(url));
  const size_t authority = url.find("://") + 3;
  const size_t colon = url.find(':', authority);
  const size_t path = url.find('/', authority);
  const int port =
      colon != std::string::npos && colon < path ? std::atoi(url.c_str() + colon + 1) : 443;
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  Runtime::Get().PostIo([weak, event_id, error, url, host, port, main_frame] {
    const std::vector<uint8_t> der = FetchServerCertificate(host, port);
    X509Name subject;
    X509Name issuer;
    ReadX509Names(der, subject, issuer);
    const std::string key = host + "|" + error + "|" + std::string(der.begin(), der.end());
    Runtime::Get().PostUi([weak, event_id, error, url, main_frame, key, subject, issuer] {
      if (auto page = weak.lock(); page && page->client_)
        page->DecideCertificate(event_id, NetErrorByName(error), url, main_frame, key, subject,
                                issuer);
    });
  });
}

void ChromiumPage::DecideCertificate(int event_id,
                                     cef_errorcode_t error,
                                     const std::string& url,
                                     bool main_frame,
                                     const std::string& key,
                                     const X509Name& subject,
                                     const X509Name& issuer) {
  // A certificate let through before goes on untold: Chromium's SSLManager
  // asks the profile's decisions before it asks CEF.
  if (Runtime::Get().CertificateAllowed(key)) {
    Send("Security.handleCertificateError", {{"eventId", event_id}, {"action", "continue"}});
    return;
  }
  // CEF asks only about the main frame's document; the rest is refused
  // unasked (certificate_query.cc).
  if (!main_frame) {
    Send("Security.handleCertificateError", {{"eventId", event_id}, {"action", "cancel"}});
    return;
  }
  certificate_errors_[event_id] = {url, error, key};
  client_->OnPageCertificateError(event_id, error, url, subject, issuer);
}

void ChromiumPage::AnswerCertificateError(int event_id, bool allow) {
  const auto found = certificate_errors_.find(event_id);
  // Its navigation went: the answer does nothing, as CEF's callback runs
  // into content's SSL error handler, which went with it
  // (certificate_query.cc hands it that callback).
  if (found == certificate_errors_.end())
    return;
  const CertificateAsked asked = std::move(found->second);
  certificate_errors_.erase(found);
  if (allow) {
    // Kept as the user's Proceed is: Chromium's SSLManager records a
    // decision to go on that the embedder's client made.
    Runtime::Get().AllowCertificate(asked.key);
  } else if (CanonicalUrl(asked.url) == CanonicalUrl(url_) || asked.url == document_url_) {
    // Refused, the document fails with the certificate's error, where
    // Chromium (asked through DevTools) aborts it.
    interstitial_ = Interstitial{asked};
  }
  Send("Security.handleCertificateError",
       {{"eventId", event_id}, {"action", allow ? "continue" : "cancel"}});
}

bool ChromiumPage::RefusedForItsCertificate(const std::string& url) const {
  return interstitial_ && CanonicalUrl(url) == CanonicalUrl(interstitial_->refused.url);
}

void ChromiumPage::ShowInterstitial() {
  if (!interstitial_ || interstitial_->stage != Interstitial::Stage::kRefused)
    return;
  interstitial_->stage = Interstitial::Stage::kLoading;
  const CertificateAsked& refused = interstitial_->refused;
  // CEF tells the error as the page commits, then the page's load end with
  // no HTTP status (browser_contents_delegate.cc): the load goes on meanwhile.
  ReportFailure(NetErrorText(refused.error), refused.url);
  const std::string html = InterstitialHtml(refused.url, refused.error, NetErrorText(refused.error),
                                            Hidden(kInterstitialSend).c_str());
  interstitial_page_ = "data:text/html;base64," + EncodeBase64(html);
  SendInOrder(OrderedSender::Kind::kNavigation, false, "Page.navigate",
              {{"url", interstitial_page_}});
}

void ChromiumPage::OnInterstitialCommand(const std::string& command) {
  if (!interstitial_ || interstitial_->stage != Interstitial::Stage::kShown)
    return;
  const CertificateAsked refused = interstitial_->refused;
  if (command == "proceed" && CertificateErrorOverridable(refused.error)) {
    // Chrome's Proceed trusts the certificate for the host, then loads the
    // page again.
    Runtime::Get().AllowCertificate(refused.key);
    client_->OnPageLeaveInterstitial(refused.url, true);
  } else if (command == "back") {
    client_->OnPageLeaveInterstitial(refused.url, false);
  }
}

// |request_id| is the one the client got with the challenge, and Chromium holds the request until
// this answer. User name and password go along only when they are provided.
void ChromiumPage::AnswerAuth(const std::string& request_id,
                              bool provide,
                              const std::string& username,
                              const std::string& password) {
  Json response = {{"response", provide ? "ProvideCredentials" : "CancelAuth"}};
  if (provide) {
    response["username"] = username;
    response["password"] = password;
  }
  Send("Fetch.continueWithAuth",
       {{"requestId", request_id}, {"authChallengeResponse", std::move(response)}});
}

void ChromiumPage::AnswerRequest(const std::string& request_id, const RequestOutcome& outcome) {
  if (auto document = paused_documents_.find(request_id); document != paused_documents_.end()) {
    AnsweredDocument(document->second, outcome);
    paused_documents_.erase(document);
  }
  switch (outcome.kind) {
    case RequestOutcome::Kind::kNetwork: {
      Json params = {{"requestId", request_id}};
      if (outcome.headers_changed) {
        Json headers = Json::array();
        for (const auto& [name, value] : outcome.headers)
          headers.push_back({{"name", name}, {"value", value}});
        params["headers"] = std::move(headers);
      }
      Send("Fetch.continueRequest", std::move(params));
      return;
    }
    case RequestOutcome::Kind::kFail:
      Send("Fetch.failRequest",
           {{"requestId", request_id}, {"errorReason", FetchErrorReason(outcome.error)}});
      return;
    case RequestOutcome::Kind::kStream:
      // Unseen by the page, which keeps the URL it asked for.
      Send("Fetch.continueRequest",
           {{"requestId", request_id}, {"url", outcome.stream_url}, {"method", "GET"}},
           [refused = outcome.refused](const Json&, const std::string& error) {
             if (!error.empty() && refused)
               refused();
           });
      return;
    case RequestOutcome::Kind::kAnswer:
      break;
  }
  Json headers = Json::array();
  for (const auto& [name, value] : outcome.headers)
    headers.push_back({{"name", name}, {"value", value}});
  Json params = {{"requestId", request_id},
                 {"responseCode", outcome.status},
                 {"responseHeaders", std::move(headers)},
                 {"body", EncodeBase64(outcome.body)}};
  if (!outcome.status_text.empty())
    params["responsePhrase"] = outcome.status_text;
  Send("Fetch.fulfillRequest", std::move(params), [](const Json&, const std::string& error) {
    if (!error.empty())
      SLOG_WARNING << "a request's answer was refused: " << error;
  });
}

void ChromiumPage::ApplyGeometry() {
  // Zoom lays the page out in fewer CSS pixels, each drawn larger: the
  // frame keeps its size.
  if (select_)
    select_->Close();
  // The page is drawn in device pixels into a view of the frame's size
  // ("scale"): Chromium's frames, screencast and screenshots alike, are then
  // the frame itself, whatever the scale factor. Its input coordinates are
  // those of that view (InputPoint).
  const double device_scale = geometry_.scale * zoom_;
  SendInOrder(OrderedSender::Kind::kGeometry, true, "Emulation.setDeviceMetricsOverride",
              {{"width", std::max(1L, std::lround(geometry_.width / zoom_))},
               {"height", std::max(1L, std::lround(geometry_.height / zoom_))},
               {"deviceScaleFactor", device_scale},
               {"mobile", false},
               {"scale", device_scale},
               {"dontSetVisibleSize", true}});
  SendInOrder(OrderedSender::Kind::kGeometry, true, "Emulation.setVisibleSize",
              {{"width", std::max(1, geometry_.pixel_width)},
               {"height", std::max(1, geometry_.pixel_height)}});
  RestartScreencast();
  // The screencast may send nothing of the first frame at the new size, and
  // nothing more of a page that does not change: as CEF paints a resized
  // view, the next frame brings it whole.
  screenshot_wanted_ = true;
}

void ChromiumPage::RestartScreencast() {
  Send("Page.stopScreencast", Json::object());
  Send("Page.startScreencast", {{"format", "png"},
                                {"maxWidth", std::max(1, geometry_.pixel_width)},
                                {"maxHeight", std::max(1, geometry_.pixel_height)},
                                {"everyNthFrame", 1}});
}

void ChromiumPage::Navigate(const std::string& url) {
  shown_ = true;
  url_ = url;
  interstitial_.reset();
  // The navigation replaced takes its certificate's question with it.
  certificate_errors_.clear();
  ScheduleFrame();
  if (!Ready()) {
    // As in CEF, a navigation replaced before it committed is cancelled.
    if (waiting_url_ && client_)
      client_->OnPageLoadError(ERR_ABORTED, NetErrorText(ERR_ABORTED), CanonicalUrl(*waiting_url_));
    waiting_url_ = url;
    return;
  }
  // Answered once the document commits or fails: later calls need not wait.
  SendInOrder(
      OrderedSender::Kind::kNavigation, false, "Page.navigate", {{"url", EncodeDataUrl(url)}},
      Guarded([url](ChromiumPage& page, const Json& result, const std::string& error) {
        const std::string text =
            error.empty() ? result.value("errorText", std::string()) : "net::ERR_FAILED";
        const std::string reported = page.NavigationUrl(result, url);
        if (page.url_ != url) {
          // A later navigation took over: this one was cancelled.
          if (NetErrorByName(text) == ERR_ABORTED)
            page.client_->OnPageLoadError(ERR_ABORTED, NetErrorText(ERR_ABORTED), reported);
          return;
        }
        // A document refused for its certificate ends as aborted in
        // Chromium, but fails with the certificate's error in CEF.
        if (page.RefusedForItsCertificate(reported) && NetErrorByName(text) == ERR_ABORTED) {
          page.ShowInterstitial();
          return;
        }
        if (!text.empty())
          page.ReportFailure(text, reported);
      }));
}

// A redirected navigation fails at the URL it was sent on to, not at the one asked for. OnEvent
// keeps that URL by loader id, and it is used up here. An answer without a known loader falls back
// to the URL asked for.
std::string ChromiumPage::NavigationUrl(const Json& answer, const std::string& asked) {
  const std::string loader = answer.value("loaderId", std::string());
  const auto found = std::find_if(redirected_.begin(), redirected_.end(),
                                  [&](const auto& entry) { return entry.first == loader; });
  if (found == redirected_.end())
    return CanonicalUrl(asked);
  std::string url = std::move(found->second);
  redirected_.erase(found);
  return url;
}

void ChromiumPage::Reload(bool ignore_cache) {
  // Chrome's warning page reloads the document it stands for.
  if (interstitial_ && interstitial_->stage == Interstitial::Stage::kShown) {
    Navigate(interstitial_->refused.url);
    return;
  }
  shown_ = true;
  ScheduleFrame();
  if (!Ready()) {
    reload_waiting_ = true;
    ignore_cache_waiting_ = ignore_cache;
    return;
  }
  SendInOrder(OrderedSender::Kind::kNavigation, false, "Page.reload",
              {{"ignoreCache", ignore_cache}});
}

void ChromiumPage::StopLoad() {
  if (interstitial_ && interstitial_->stage != Interstitial::Stage::kShown)
    interstitial_.reset();
  certificate_errors_.clear();
  SendInOrder(OrderedSender::Kind::kNavigation, true, "Page.stopLoading", Json::object());
}

void ChromiumPage::Resize(const ViewGeometry& geometry) {
  geometry_ = geometry;
  if (!session_.empty())
    ApplyGeometry();
}

void ChromiumPage::SetZoom(double factor) {
  zoom_ = factor;
  if (!session_.empty())
    ApplyGeometry();
}

void ChromiumPage::SetFrameRate(int fps) {
  frame_interval_ = IntervalOf(fps);
  // The next frame keeps to the new rate from the last one on.
  next_frame_ = last_frame_ + frame_interval_;
  ScheduleFrame();
}

void ChromiumPage::Mouse(const char* type,
                         int x,
                         int y,
                         uint32_t modifiers,
                         cef_mouse_button_type_t button,
                         int click_count) {
  if (session_.empty())
    return;
  const bool moved = std::string(type) == "mouseMoved";
  // A move with a button held drags with that button.
  const char* moving = (modifiers & EVENTFLAG_LEFT_MOUSE_BUTTON)     ? "left"
                       : (modifiers & EVENTFLAG_RIGHT_MOUSE_BUTTON)  ? "right"
                       : (modifiers & EVENTFLAG_MIDDLE_MOUSE_BUTTON) ? "middle"
                                                                     : "none";
  if (select_ && select_->Mouse(type, x, y))
    return;
  // The page's own CSS pixels, which zoom makes larger than view units.
  const double css_x = x / zoom_;
  const double css_y = y / zoom_;
  SendInOrder(OrderedSender::Kind::kInput, true, "Input.dispatchMouseEvent",
              {{"type", type},
               {"x", InputPoint(x)},
               {"y", InputPoint(y)},
               {"modifiers", DevToolsModifiers(modifiers)},
               {"buttons", DevToolsButtons(modifiers)},
               {"button", moved ? moving : ButtonName(button)},
               {"clickCount", moved ? 0 : click_count}});
  if (moved && x >= 0 && y >= 0) {
    cursor_at_ = std::make_pair(static_cast<int>(css_x), static_cast<int>(css_y));
    AskCursor();
  }
}

// Asks the page for the cursor under the mouse, one question at a time. Sending takes the position
// out of cursor_at_, and the reply calls this again, so the chain goes on while newer positions
// come and ends when there is none.
void ChromiumPage::AskCursor() {
  if (cursor_asked_ || !cursor_at_ || session_.empty())
    return;
  // The script is a format for two whole numbers. Each takes at most 11 characters with its sign,
  // so the 32 extra bytes are enough for both.
  char script[sizeof(kCursorScript) + 32];
  std::snprintf(script, sizeof(script), kCursorScript, cursor_at_->first, cursor_at_->second);
  cursor_at_.reset();
  cursor_asked_ = true;
  Send("Runtime.evaluate", {{"expression", script}, {"returnByValue", true}},
       Guarded([](ChromiumPage& page, const Json& result, const std::string& error) {
         // Cleared on an error too, or the cursor would never be asked for again.
         page.cursor_asked_ = false;
         if (error.empty()) {
           // A script that gave no value counts as "default", the arrow.
           const cef_cursor_type_t type = CursorOf(
               result.value("result", Json::object()).value("value", std::string("default")));
           if (page.cursor_ != type) {
             page.cursor_ = type;
             page.client_->OnPageCursor(type);
           }
         }
         page.AskCursor();  // The mouse may have moved on meanwhile.
       }));
}

void ChromiumPage::Wheel(int x, int y, uint32_t modifiers, int delta_x, int delta_y) {
  if (session_.empty())
    return;
  if (select_ && select_->Wheel(x, y, delta_y))
    return;
  // CEF's positive deltas scroll up and left, DevTools' down and right.
  SendInOrder(OrderedSender::Kind::kInput, true, "Input.dispatchMouseEvent",
              {{"type", "mouseWheel"},
               {"x", InputPoint(x)},
               {"y", InputPoint(y)},
               {"modifiers", DevToolsModifiers(modifiers)},
               {"deltaX", -delta_x},
               {"deltaY", -delta_y}});
}

void ChromiumPage::Key(cef_key_event_type_t type,
                       uint32_t modifiers,
                       int windows_key_code,
                       int native_key_code,
                       char16_t character) {
  if (session_.empty())
    return;
  if (select_ &&
      select_->Key(type == KEYEVENT_RAWKEYDOWN || type == KEYEVENT_KEYDOWN, windows_key_code))
    return;
  // As CEF on Linux: the key from the Windows key code and shift, the code
  // (and so the location) from the native X key code
  // (browser_platform_delegate_native_linux.cc).
  const std::string key = DomKeyOf(windows_key_code, (modifiers & EVENTFLAG_SHIFT_DOWN) != 0);
  const std::string code = DomCodeOfNativeKey(native_key_code);
  Json params = {{"modifiers", DevToolsModifiers(modifiers)},
                 {"windowsVirtualKeyCode", windows_key_code},
                 {"nativeVirtualKeyCode", native_key_code}};
  if (!code.empty())
    params["code"] = code;
  // DevTools tells the number pad apart from the sides of the keyboard.
  const int location = LocationOfDomCode(code);
  if (location == 3)
    params["isKeypad"] = true;
  else if (location != 0)
    params["location"] = location;
  if (modifiers & EVENTFLAG_IS_REPEAT)
    params["autoRepeat"] = true;
  if (type == KEYEVENT_CHAR) {
    // A character may come as two halves of a surrogate pair.
    if (character >= 0xD800 && character < 0xDC00) {
      high_surrogate_ = character;
      return;
    }
    uint32_t code_point = character;
    if (character >= 0xDC00 && character < 0xE000 && high_surrogate_) {
      code_point = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (character - 0xDC00);
    }
    high_surrogate_ = 0;
    std::string text;
    AppendUtf8(text, code_point);
    params["type"] = "char";
    params["text"] = text;
    params["unmodifiedText"] = text;
    params["key"] = text;
  } else {
    params["type"] = type == KEYEVENT_KEYUP ? "keyUp" : "rawKeyDown";
    if (!key.empty())
      params["key"] = key;
  }
  const bool pastes = UsesClipboard(type, windows_key_code, modifiers, true);
  if (pastes)
    SyncClipboard(true);
  SendInOrder(OrderedSender::Kind::kInput, true, "Input.dispatchKeyEvent", std::move(params));
  if (UsesClipboard(type, windows_key_code, modifiers, false))
    SyncClipboard(false);
}

void ChromiumPage::InsertText(const std::string& text) {
  SendInOrder(OrderedSender::Kind::kInput, true, "Input.insertText", {{"text", text}});
}

// Sent in order with the input, so that keys pressed before and after a change of focus each meet
// the right state.
void ChromiumPage::SetFocus(bool focus) {
  if (!focus && select_)
    select_->Close();
  SendInOrder(OrderedSender::Kind::kInput, true, "Emulation.setFocusEmulationEnabled",
              {{"enabled", focus}});
}

// No reply is passed on, so the caller learns neither the script's value nor whether it failed.
void ChromiumPage::ExecuteScript(const std::string& code) {
  SendInOrder(OrderedSender::Kind::kScript, true, "Runtime.evaluate", {{"expression", code}});
}

// The embedder's methods run on a second session of the same target, attached on first use, so
// that the domains it enables or disables do not disturb those the page itself relies on.
void ChromiumPage::SendMethod(const std::string& method,
                              Json params,
                              ChromiumEngine::RawReply reply) {
  if (session_.empty()) {
    // CEF's agent is there from the browser's creation on: the method
    // waits for the target.
    early_methods_.push_back({method, std::move(params), std::move(reply)});
    return;
  }
  // Its answer may wait for a promise: later calls need not wait for it.
  ordered_.Send(OrderedSender::Kind::kDevTools, false,
                [this, method, params = std::move(params),
                 reply = std::move(reply)](OrderedSender::Answered) mutable {
                  embedder_waiting_.push_back({method, std::move(params), std::move(reply)});
                  // The method is already in the queue, which keeps the order. While the session
                  // is being attached nothing more is needed, as that reply sends the whole queue;
                  // after a failure the same call answers with errors.
                  switch (embedder_state_) {
                    case EmbedderSession::kNone:
                      AttachEmbedderSession();
                      break;
                    case EmbedderSession::kAttaching:
                      break;
                    case EmbedderSession::kAttached:
                    case EmbedderSession::kFailed:
                      SendEmbedderMethods();
                      break;
                  }
                });
}

void ChromiumPage::FailEarlyMethods() {
  // The member is emptied before the first reply runs, so a reply that calls SendMethod adds to a
  // fresh list and not to the one being walked.
  for (EmbedderMethod& early : std::exchange(early_methods_, {})) {
    ChromiumEngine::RawAnswer answer;
    answer.message = R"({"code":-32000,"message":"the page has no target"})";
    // body_at stays 0 and success stays false, so body() is the whole text, in the shape of a
    // DevTools error object.
    answer.body_size = answer.message.size();
    early.reply(std::move(answer));
  }
}

void ChromiumPage::AttachEmbedderSession() {
  embedder_state_ = EmbedderSession::kAttaching;
  engine_.Send("Target.attachToTarget", {{"targetId", target_id_}, {"flatten", true}}, "",
               Guarded([](ChromiumPage& page, const Json& result, const std::string& error) {
                 page.embedder_session_ = result.value("sessionId", std::string());
                 // An answer without a session id counts as a failure, since methods sent with an
                 // empty session would not go to this page.
                 if (!error.empty() || page.embedder_session_.empty()) {
                   page.embedder_state_ = EmbedderSession::kFailed;
                 } else {
                   page.embedder_state_ = EmbedderSession::kAttached;
                   std::weak_ptr<ChromiumPage> weak = page.weak_from_this();
                   page.engine_.Listen(page.embedder_session_, [weak](const std::string& method,
                                                                      const Json& params) {
                     if (auto alive = weak.lock(); alive && alive->client_)
                       alive->client_->OnPageDevToolsEvent(method, params.dump());
                   });
                 }
                 // Runs after a failure too, as the queued methods would otherwise wait for an
                 // answer for ever.
                 page.SendEmbedderMethods();
               }));
}

void ChromiumPage::SendEmbedderMethods() {
  // Taken out of the member first, because a reply run in the loop may queue further methods. The
  // clear() is needed since a deque that was moved from may hold anything.
  std::deque<EmbedderMethod> waiting = std::move(embedder_waiting_);
  embedder_waiting_.clear();
  for (EmbedderMethod& call : waiting) {
    if (embedder_state_ == EmbedderSession::kFailed) {
      ChromiumEngine::RawAnswer answer;
      answer.message = R"({"code":-32000,"message":"the page has no DevTools session"})";
      answer.body_size = answer.message.size();
      call.reply(std::move(answer));
      continue;
    }
    std::weak_ptr<ChromiumPage> weak = weak_from_this();
    engine_.SendForRawAnswer(
        call.method, std::move(call.params), embedder_session_,
        [weak, reply = std::move(call.reply)](ChromiumEngine::RawAnswer answer) {
          if (auto page = weak.lock(); page && page->client_)
            reply(std::move(answer));
        });
  }
}

// Goes out at once and not in order: the script that opened the dialog stands still until it is
// answered, and that script may be the very command the sender is waiting for.
void ChromiumPage::AnswerDialog(bool accept, const std::string& prompt_text) {
  Json params = {{"accept", accept}};
  if (accept && !prompt_text.empty())
    params["promptText"] = prompt_text;
  Send("Page.handleJavaScriptDialog", std::move(params));
}

void ChromiumPage::BeginLoad() {
  committed_ = false;
  failed_ = false;
  error_page_ = false;
  http_status_ = 0;
  if (loading_ || !client_)
    return;
  loading_ = true;
  client_->OnPageLoading(true);
}

// The same failure can arrive twice, in the answer to Page.navigate and as Network.loadingFailed.
// failed_ lets only the first through until the next load begins.
void ChromiumPage::ReportFailure(const std::string& text, const std::string& url) {
  if (!client_ || failed_)
    return;
  // Lets the client hear of a start before the error. It has to come before failed_ is set,
  // because BeginLoad clears it.
  if (!loading_)
    BeginLoad();
  failed_ = true;
  // CEF names the error as Chromium's ErrorToShortString does: no "net::".
  const std::string bare = text.rfind("net::", 0) == 0 ? text.substr(5) : text;
  client_->OnPageLoadError(NetErrorByName(bare), bare, url);
}

void ChromiumPage::OnScreencastFrame(const Json& params) {
  Send("Page.screencastFrameAck", {{"sessionId", params.value("sessionId", 0)}});
  drawn_unsent_ = 0;
  if (!shown_)
    return;
  Present(params.value("data", std::string()));
}

void ChromiumPage::ScheduleFrame() {
  if (!client_ || session_.empty() || !shown_ || frame_out_ || !engine_.IsRunning())
    return;
  const auto now = std::chrono::steady_clock::now();
  if (next_frame_ <= now) {
    BeginFrame();
    return;
  }
  const uint64_t scheduled = ++frame_scheduled_;
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  Runtime::Get().PostUi(
      [weak, scheduled] {
        std::shared_ptr<ChromiumPage> page = weak.lock();
        if (page && page->client_ && scheduled == page->frame_scheduled_)
          page->BeginFrame();
      },
      next_frame_ - now);
}

void ChromiumPage::BeginFrame() {
  if (!client_ || session_.empty() || !shown_ || frame_out_)
    return;
  ++frame_scheduled_;  // A task still scheduled sends nothing.
  const auto now = std::chrono::steady_clock::now();
  // Due one interval after the last one was due; after a stall (a slow
  // frame, a late task) one interval from now, never in a burst.
  if (next_frame_ + frame_interval_ < now)
    next_frame_ = now;
  next_frame_ += frame_interval_;
  last_frame_ = now;
  frame_out_ = true;
  const uint64_t frame = ++frames_sent_;
  Json params = {{"interval", std::chrono::duration<double, std::milli>(frame_interval_).count()}};
  frame_shoots_ = std::exchange(screenshot_wanted_, false);
  if (frame_shoots_)
    params["screenshot"] = {{"format", "png"}, {"optimizeForSpeed", true}};
  engine_.BeginFrame(
      session_, std::move(params),
      Guarded([frame](ChromiumPage& page, const Json& result, const std::string& error) {
        page.OnFrameDone(frame, result, error);
      }));
}

void ChromiumPage::OnFrameDone(uint64_t frame, const Json& result, const std::string& error) {
  if (frame != frames_sent_ || !frame_out_)
    return;
  frame_out_ = false;
  const auto shot = result.find("screenshotData");
  if (error.empty() && shot != result.end() && shot->is_string()) {
    drawn_unsent_ = 0;
    after_shot_ = true;
    if (shown_)
      Present(shot->get<std::string>());
  } else if (frame_shoots_) {
    // Between two documents there may be nothing to take yet.
    screenshot_wanted_ = true;
  } else if (error.empty() && result.value("hasDamage", false)) {
    // A screenshot leaves the frame after it damaged, with nothing new.
    if (!std::exchange(after_shot_, false))
      ++drawn_unsent_;
  } else if (error.empty() && drawn_unsent_ > 0) {
    // The page stopped changing, and the screencast has not sent what it
    // drew last: it sends nothing while a frame waits for its
    // acknowledgement. As CEF paints every change, the next frame brings it.
    drawn_unsent_ = 0;
    screenshot_wanted_ = true;
  }
  ScheduleFrame();
}

void ChromiumPage::Invalidate() {
  // The page as it is now, in the next frame.
  if (!session_.empty() && shown_)
    screenshot_wanted_ = true;
}

void ChromiumPage::InvalidatePopup() {
  if (select_)
    select_->Repaint();
}

void ChromiumPage::Hide() {
  // Frames that still arrive are acknowledged but not shown. Navigate and Reload bring the page
  // back.
  shown_ = false;
  if (select_)
    select_->Close();
}

void ChromiumPage::Present(std::string base64_png) {
  client_->OnPageFrame(base64_png);
}

void ChromiumPage::OnBinding(const std::string& name, const std::string& payload) {
  if (name == kTitleBinding) {
    if (payload != title_) {
      title_ = payload;
      client_->OnPageTitle(payload);
    }
  } else if (name == kPopupBinding) {
    const Json request = Json::parse(payload, nullptr, false);
    if (request.is_discarded())
      return;
    client_->OnPagePopupRequest(
        request.value("url", std::string()), request.value("name", std::string()),
        static_cast<cef_window_open_disposition_t>(request.value("disposition", 0)),
        request.value("gesture", false), request.value("fromTab", false));
  } else if (name == kContextMenuBinding) {
    OnContextMenu(payload);
  } else if (name == kInterstitialBinding) {
    OnInterstitialCommand(payload);
  } else if (name == kClipboardBinding) {
    ++copies_told_;
    Runtime::Get().Clipboard().Copied(true);
  } else if (name == kBlobBinding) {
    OnBlobAddress(payload);
  } else if (name == kSelectBinding) {
    const Json info = Json::parse(payload, nullptr, false);
    if (info.is_discarded())
      return;
    if (!select_)
      select_ = std::make_shared<SelectPopup>(engine_, static_cast<SelectPopup::Delegate&>(*this));
    select_->Open(info, zoom_, geometry_.width, geometry_.height, geometry_.scale);
  }
}

void ChromiumPage::OnSelectPopupShow(bool show) {
  client_->OnPagePopupShow(show);
}

void ChromiumPage::OnSelectPopupSize(const CefRect& rect) {
  client_->OnPagePopupSize(rect);
}

void ChromiumPage::OnSelectPopupFrame(const std::string& base64_png) {
  client_->OnPagePopupFrame(base64_png);
}

void ChromiumPage::OnSelectOptionChosen(int index) {
  SendInOrder(OrderedSender::Kind::kScript, true, "Runtime.evaluate",
              {{"expression", Hidden("__standinChooseOption(") + std::to_string(index) + ")"}});
}

void ChromiumPage::OnConsole(const Json& params) {
  std::string message;
  // The arguments are joined by spaces: console.log("a", 1) gives "a 1".
  for (const Json& argument : params.value("args", Json::array())) {
    if (!message.empty())
      message += ' ';
    message += ConsoleText(argument);
  }
  const Json frames = params.value("stackTrace", Json::object()).value("callFrames", Json::array());
  const Json top = frames.empty() ? Json::object() : frames[0];
  client_->OnPageConsole(ConsoleLevel(params.value("type", std::string())), message,
                         top.value("url", url_), top.value("lineNumber", 0) + 1);
}

void ChromiumPage::OnEvent(const std::string& method, const Json& params) {
  if (!client_)
    return;
  const bool main_frame = params.value("frameId", std::string()) == target_id_;
  // Whether the next before-unload dialog is a reload's (CEF's is_reload):
  // Chromium tells the navigation that asks before the dialog, the
  // program's reload as started, the page's own as requested.
  if (main_frame && method == "Page.frameStartedNavigating")
    reloading_ = params.value("navigationType", std::string()).starts_with("reload");
  else if (main_frame && method == "Page.frameRequestedNavigation")
    reloading_ = params.value("reason", std::string()) == "reload";
  else if (method == "Page.frameNavigated")
    reloading_ = false;
  if (method == "Page.screencastFrame") {
    OnScreencastFrame(params);
  } else if (method == "Runtime.consoleAPICalled") {
    OnConsole(params);
  } else if (method == "Runtime.exceptionThrown") {
    const Json details = params.value("exceptionDetails", Json::object());
    const Json exception = details.value("exception", Json::object());
    client_->OnPageConsole(
        LOGSEVERITY_ERROR,
        "Uncaught " + exception.value("description", details.value("text", std::string())),
        details.value("url", url_), details.value("lineNumber", 0) + 1);
  } else if (method == "Page.frameNavigated") {
    const Json frame = params.value("frame", Json::object());
    if (frame.value("id", std::string()) == target_id_) {
      ++documents_;
      ordered_.Settle(OrderedSender::Kind::kInput);
      // A new document may come in another renderer, which a screencast
      // started before it was there does not reach.
      RestartScreencast();
      if (!loading_)
        BeginLoad();
      const bool warning = frame.value("url", std::string()) == interstitial_page_;
      if (warning && interstitial_ && interstitial_->stage == Interstitial::Stage::kLoading) {
        // The warning page stands at the address of the document it refused.
        interstitial_->stage = Interstitial::Stage::kShown;
        committed_ = true;
        error_page_ = true;
        client_->OnPageErrorPage(interstitial_->refused.url);
      } else if (warning) {
        // One a later navigation took the place of: it is not told.
      } else if (frame.contains("unreachableUrl")) {
        // Chromium's error page stands at its own address, for the one that
        // failed, and loads as any document does. An aborted load (a
        // replaced one, a download) commits none.
        committed_ = true;
        error_page_ = true;
        client_->OnPageErrorPage(frame.value("unreachableUrl", std::string()));
      } else {
        // A document may commit right after the error page of the load it
        // replaced, which then never ends.
        committed_ = true;
        error_page_ = false;
        client_->OnPageCommitted(frame.value("url", std::string()) +
                                 frame.value("urlFragment", std::string()));
      }
    }
  } else if (method == "Page.loadEventFired") {
    // Chromium sends no frame while one waits for its acknowledgement, and
    // the screencast none for a page that has not changed since it began:
    // the page's last paint of its load may have gone unsent. The next frame
    // brings what the page shows now.
    RestartScreencast();
    screenshot_wanted_ = true;
  } else if (method == "Page.navigatedWithinDocument" && main_frame) {
    client_->OnPageNavigatedInDocument(params.value("url", std::string()));
  } else if (method == "Runtime.bindingCalled" &&
             Unhidden(params.value("name", std::string())) == kPermissionBinding) {
    OnPermissionAsked(params.value("executionContextId", 0),
                      params.value("payload", std::string()));
  } else if (method == "Runtime.bindingCalled" &&
             Unhidden(params.value("name", std::string())) == kPickerBinding) {
    OnPickerAsked(params.value("executionContextId", 0), params.value("payload", std::string()));
  } else if (method == "Runtime.bindingCalled") {
    OnBinding(Unhidden(params.value("name", std::string())),
              params.value("payload", std::string()));
  } else if (method == "Runtime.executionContextCreated") {
    const Json context = params.value("context", Json::object());
    context_origins_[context.value("id", 0)] = context.value("origin", std::string());
  } else if (method == "Runtime.executionContextDestroyed") {
    context_origins_.erase(params.value("executionContextId", 0));
  } else if (method == "Runtime.executionContextsCleared") {
    context_origins_.clear();
  } else if (method == "Page.frameStartedNavigating" && main_frame && shown_) {
    // A load is a new document. Loading within the document (a fragment,
    // history.pushState) starts no navigation here, or a same-document one,
    // and CEF tells no load for it.
    const std::string type = params.value("navigationType", std::string());
    // Another document takes the warning page's place.
    if (interstitial_ && interstitial_->stage != Interstitial::Stage::kLoading &&
        type != "sameDocument" && type != "historySameDocument")
      interstitial_.reset();
    if (type != "sameDocument" && type != "historySameDocument") {
      certificate_errors_.clear();
      if (select_)
        select_->Close();
      BeginLoad();
    }
  } else if (method == "Network.requestWillBeSent" &&
             params.value("type", std::string()) == "Document" && !main_frame) {
    const Json request = params.value("request", Json::object());
    SeenDocument(request.value("url", std::string())).method =
        request.value("method", std::string("GET"));
  } else if (method == "Network.requestWillBeSent" &&
             params.value("type", std::string()) == "Document" && main_frame) {
    SeenDocument(params.value("request", Json::object()).value("url", std::string())).method =
        params.value("request", Json::object()).value("method", std::string("GET"));
    document_request_ = params.value("requestId", std::string());
    document_url_ = params.value("request", Json::object()).value("url", std::string());
    if (params.contains("redirectResponse")) {
      const std::string loader = params.value("loaderId", std::string());
      std::erase_if(redirected_, [&](const auto& entry) { return entry.first == loader; });
      redirected_.emplace_back(loader, document_url_);
      // Those of navigations the page began itself are never asked for.
      constexpr size_t kKept = 16;
      if (redirected_.size() > kKept)
        redirected_.pop_front();
    }
  } else if (method == "Network.loadingFailed" &&
             params.value("requestId", std::string()) == document_request_ &&
             RefusedForItsCertificate(document_url_)) {
    ShowInterstitial();
  } else if (method == "Network.loadingFailed" &&
             params.value("requestId", std::string()) == document_request_ &&
             !params.value("canceled", false)) {
    // A load the page began itself fails here; one asked for, in its answer too.
    ReportFailure(params.value("errorText", std::string("net::ERR_FAILED")), document_url_);
  } else if (method == "Network.responseReceived" &&
             params.value("type", std::string()) == "Document") {
    const Json response = params.value("response", Json::object());
    DocumentSeen& seen = SeenDocument(response.value("url", std::string()));
    seen.mime_type = response.value("mimeType", std::string());
    const Json headers = response.value("headers", Json::object());
    for (const auto& [name, value] : headers.items()) {
      if (value.is_string() && (name == "content-disposition" || name == "Content-Disposition"))
        seen.content_disposition = value.get<std::string>();
    }
    if (main_frame)
      http_status_ = response.value("status", 0);
  } else if (method == "Page.fileChooserOpened") {
    OnFileChooserOpened(params);
  } else if (method == "Page.downloadWillBegin") {
    OnDownloadWillBegin(params);
  } else if (method == "Fetch.requestPaused") {
    OnRequestPaused(params);
  } else if (method == "Security.certificateError") {
    OnCertificateError(params.value("eventId", 0), params.value("errorType", std::string()),
                       params.value("requestURL", std::string()));
  } else if (method == "Fetch.authRequired") {
    const Json challenge = params.value("authChallenge", Json::object());
    client_->OnPageAuthRequired(params.value("requestId", std::string()),
                                params.value("request", Json::object()).value("url", std::string()),
                                challenge.value("source", std::string()) == "Proxy",
                                challenge.value("origin", std::string()),
                                challenge.value("scheme", std::string()),
                                challenge.value("realm", std::string()));
  } else if (method == "Page.javascriptDialogClosed") {
    client_->OnPageDialogClosed();
  } else if (method == "Page.javascriptDialogOpening") {
    client_->OnPageDialog(params.value("type", std::string()),
                          params.value("message", std::string()),
                          params.value("defaultPrompt", std::string()), params.value("url", url_),
                          std::exchange(reloading_, false));
  } else if (method == "Page.frameStoppedLoading" && main_frame && loading_) {
    // The refused document stops, and the warning page is still to load.
    if (interstitial_ && interstitial_->stage != Interstitial::Stage::kShown)
      return;
    loading_ = false;
    // The committed document's load ends (DidFinishLoad), the error page
    // that stands for a failed load too: CEF tells it after the error, with
    // the status of the document's response, none for an error page
    // (browser_contents_delegate.cc; certificate_error_unittest.cc). data:,
    // file: and about: documents have no HTTP status of their own.
    if (committed_ && (error_page_ || !failed_))
      client_->OnPageLoadEnd(error_page_ ? 0 : http_status_ != 0 ? http_status_ : 200);
    client_->OnPageLoading(false);
  }
}

void ChromiumPage::OnRequestPaused(const Json& params) {
  const Json request = params.value("request", Json::object());
  PausedRequest paused;
  paused.id = params.value("requestId", std::string());
  paused.url = request.value("url", std::string()) + request.value("urlFragment", std::string());
  paused.method = request.value("method", std::string("GET"));
  if (const auto headers = request.find("headers");
      headers != request.end() && headers->is_object()) {
    for (const auto& [name, value] : headers->items()) {
      if (value.is_string())
        paused.headers.emplace_back(name, value.get<std::string>());
    }
  }
  paused.is_navigation = params.value("resourceType", std::string()) == "Document";
  if (paused.is_navigation)
    paused_documents_[paused.id] = request.value("url", std::string());
  client_->OnPageRequest(std::move(paused));
}

void ChromiumPage::Abandon() {
  if (client_ && loading_) {
    if (!committed_)
      ReportFailure("net::ERR_FAILED", url_);
    loading_ = false;
    client_->OnPageLoading(false);
  }
  Close();
}

void ChromiumPage::CloseAskingPage(std::function<void()> closed) {
  if (!client_ || target_id_.empty() || session_.empty()) {
    closed();  // Not there yet: none of the page has run.
    return;
  }
  // Once, whichever way the page goes.
  auto pending = std::make_shared<std::function<void()>>(std::move(closed));
  auto once = [pending] {
    if (std::function<void()> run = std::exchange(*pending, nullptr))
      run();
  };
  engine_.WatchDetach(target_id_, once);
  // Page.close runs the page's before-unload handler first, as a browser's
  // close does (WebContents::DispatchBeforeUnload).
  Send("Page.close", Json::object(),
       Guarded([once](ChromiumPage& page, const Json&, const std::string& error) {
         if (error.empty())
           return;
         page.engine_.ForgetDetach(page.target_id_);
         once();
       }));
}

void ChromiumPage::KeepOpen() {
  if (!target_id_.empty())
    engine_.ForgetDetach(target_id_);
}

void ChromiumPage::Close() {
  if (!client_)
    return;
  client_ = nullptr;
  if (!target_id_.empty())
    engine_.ForgetDetach(target_id_);
  select_.reset();
  if (!session_.empty())
    engine_.Forget(session_);
  if (!embedder_session_.empty())
    engine_.Forget(embedder_session_);
  if (!target_id_.empty()) {
    engine_.ForgetTarget(target_id_);
    engine_.Send("Target.closeTarget", {{"targetId", target_id_}}, "");
  }
}

}  // namespace standin

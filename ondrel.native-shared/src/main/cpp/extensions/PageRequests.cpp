#include "PageRequests.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "FolderResource.h"
#include "NewWindows.h"
#include "QuotedValue.h"
#include "include/cef_ssl_info.h"
#include "include/cef_x509_certificate.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {

namespace {

constexpr size_t kLongestOrigin = 256;

// "http(s)://host[:port]" in lower case, as Chromium writes an origin.
bool isServableOrigin(const std::string& origin) {
  const size_t separator = origin.find("://");
  const std::string scheme = origin.substr(0, separator);
  if (separator == std::string::npos || (scheme != "http" && scheme != "https") ||
      origin.size() > kLongestOrigin || separator + 3 == origin.size()) {
    return false;
  }
  const std::string authority = origin.substr(separator + 3);
  const size_t colon = authority.find(':');
  const std::string host = authority.substr(0, colon);
  if (host.empty() || host.front() == '.' || host.front() == '-')
    return false;
  // Upper case is refused rather than converted: folderFor() looks up lower-case origins, so a key
  // with capitals would never be found.
  for (char c : host) {
    if (!std::islower(static_cast<unsigned char>(c)) &&
        !std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
      return false;
    }
  }
  if (colon == std::string::npos)
    return true;
  const std::string port = authority.substr(colon + 1);
  // The order matters: std::stoi runs only on one to five digits, so it can neither throw nor
  // overflow. "8080" passes, "70000" is above 65535, and "080" fails for its leading zero. A
  // scheme's default port is refused because Chromium leaves it out of the URLs it asks for.
  return !port.empty() && port.size() <= 5 && port.front() != '0' &&
         port.find_first_not_of("0123456789") == std::string::npos && std::stoi(port) <= 65535 &&
         !(scheme == "http" && port == "80") && !(scheme == "https" && port == "443");
}

}  // namespace

std::string originOf(const std::string& url) {
  const size_t separator = url.find("://");
  if (separator == std::string::npos)
    return {};
  const size_t end = url.find_first_of("/?#", separator + 3);
  std::string origin = url.substr(0, end);
  // Looked for after the cut, so an "@" in the path or query does not count.
  if (origin.find('@', separator) != std::string::npos)
    return {};  // With credentials: never one of ours.
  for (char& c : origin)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

PageRequests::PageRequests(CefRefPtr<PageEventHandlers> events)
    : events(std::move(events)), askedRequests(AskedRequests::create([listening = this->events] {
        auto listener = listening->eventListener();
        return listener && listener->asksRequests();
      })) {}

bool PageRequests::asks() const {
  auto listener = events->eventListener();
  return listener && listener->asksRequests();
}

bool PageRequests::answersAuth() const {
  auto listener = events->eventListener();
  return listener && listener->answersAuth();
}

bool PageRequests::decidesCertificates() const {
  auto listener = events->eventListener();
  return listener && listener->decidesCertificates();
}

std::string PageRequests::serveFolder(const std::string& origin, const std::string& folder) {
  if (!isServableOrigin(origin))
    return "origin must be http(s)://host[:port] in lower case, without a default port: " +
           ondrel::quoted(origin);
  if (folder.empty()) {
    std::lock_guard<std::mutex> guard(lock);
    folders.erase(origin);
    return "";
  }
  char resolved[PATH_MAX];
  struct stat info {};
  if (folder.front() != '/' || !::realpath(folder.c_str(), resolved) ||
      ::stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode)) {
    return "folder must be the absolute path of a folder: " + ondrel::quoted(folder);
  }
  std::string root(resolved);
  if (root == "/")
    return "folder must not be the file system's root";
  std::lock_guard<std::mutex> guard(lock);
  folders[origin] = root;
  return "";
}

bool PageRequests::wanted() const {
  {
    std::lock_guard<std::mutex> guard(lock);
    if (!folders.empty())
      return true;
  }
  // With a listener, CEF tells the renderer's end whatever it subscribed
  // to: its evaluations depend on it.
  return events->eventListener() != nullptr;
}

bool PageRequests::GetAuthCredentials(CefRefPtr<CefBrowser>,
                                      const CefString& originUrl,
                                      bool isProxy,
                                      const CefString& host,
                                      int port,
                                      const CefString& realm,
                                      const CefString& scheme,
                                      CefRefPtr<CefAuthCallback> callback) {
  CEF_REQUIRE_IO_THREAD();
  auto listener = events->eventListener();
  if (!listener || !listener->answersAuth())
    return false;  // Cancelled, as CEF does without a handler.
  const int64_t authId = askedCredentials.keep(callback);
  AuthAttempts::Challenge challenge{originOf(originUrl.ToString()),
                                    originUrl.ToString(),
                                    isProxy,
                                    host.ToString(),
                                    port,
                                    scheme.ToString(),
                                    realm.ToString()};
  const int attempt = authAttempts.asked(authId, challenge);
  // Taken away while it was kept, it is cancelled: answerUnwanted may have
  // looked before.
  if (!answersAuth()) {
    if (CefRefPtr<CefAuthCallback> kept = askedCredentials.take(authId))
      cancelCredentials({{authId, kept}}, false);
    return true;
  }
  listener->onAuthRequest(authId, isProxy, challenge.host, port, challenge.scheme, challenge.realm,
                          attempt, challenge.originUrl);
  return true;
}

bool PageRequests::OnCertificateError(CefRefPtr<CefBrowser>,
                                      cef_errorcode_t certError,
                                      const CefString& requestUrl,
                                      CefRefPtr<CefSSLInfo> sslInfo,
                                      CefRefPtr<CefCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  auto listener = events->eventListener();
  if (!listener || !listener->decidesCertificates())
    return false;  // CEF's default: Chrome's own handling refuses it.
  std::string subject;
  std::string issuer;
  if (CefRefPtr<CefX509Certificate> certificate =
          sslInfo ? sslInfo->GetX509Certificate() : nullptr) {
    if (auto principal = certificate->GetSubject())
      subject = principal->GetDisplayName().ToString();
    if (auto principal = certificate->GetIssuer())
      issuer = principal->GetDisplayName().ToString();
  }
  const int64_t certificateId = askedCertificates.keep(callback);
  {
    std::lock_guard<std::mutex> guard(lock);
    certificateUrls[certificateId] = requestUrl.ToString();
  }
  // Taken away while it was kept, it is refused: answerUnwanted may have
  // looked before.
  if (!decidesCertificates()) {
    if (CefRefPtr<CefCallback> kept = askedCertificates.take(certificateId))
      refuseCertificates({{certificateId, kept}}, false);
    return true;
  }
  listener->onCertificateError(certificateId, certError, requestUrl.ToString(), subject, issuer);
  return true;
}

bool PageRequests::answerAuth(int64_t authId,
                              bool ok,
                              const CefString& username,
                              const CefString& password) {
  CefRefPtr<CefAuthCallback> callback = askedCredentials.take(authId);
  if (!callback)
    return false;
  authAttempts.answered(authId, ok);
  if (ok)
    callback->Continue(username, password);
  else
    callback->Cancel();
  return true;
}

bool PageRequests::answerCertificate(int64_t certificateId, bool allow) {
  CefRefPtr<CefCallback> callback = askedCertificates.take(certificateId);
  if (!callback)
    return false;
  {
    std::lock_guard<std::mutex> guard(lock);
    certificateUrls.erase(certificateId);
  }
  if (allow)
    callback->Continue();
  else
    callback->Cancel();
  return true;
}

void PageRequests::cancelWaiting() {
  cancelCredentials(askedCredentials.takeAll(), false);
  refuseCertificates(askedCertificates.takeAll(), false);
}

void PageRequests::cancelCredentials(std::map<int64_t, CefRefPtr<CefAuthCallback>> waiting,
                                     bool dismissed) {
  auto listener = dismissed ? events->eventListener() : nullptr;
  for (auto& [id, callback] : waiting) {
    authAttempts.answered(id, false);
    callback->Cancel();  // No lock held.
    if (listener)
      listener->onAuthDismissed(id);
  }
}

void PageRequests::refuseCertificates(std::map<int64_t, CefRefPtr<CefCallback>> waiting,
                                      bool dismissed) {
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [id, callback] : waiting)
      certificateUrls.erase(id);
  }
  auto listener = dismissed ? events->eventListener() : nullptr;
  for (auto& [id, callback] : waiting) {
    callback->Cancel();
    if (listener)
      listener->onCertificateDismissed(id);
  }
}

void PageRequests::answerUnwanted() {
  if (!answersAuth())
    cancelCredentials(askedCredentials.takeAll(), false);
  if (!decidesCertificates())
    refuseCertificates(askedCertificates.takeAll(), false);
  if (!asks())
    askedRequests->releaseWaiting();
}

void PageRequests::documentCommitted(const std::string& url) {
  CEF_REQUIRE_UI_THREAD();
  authAttempts.navigationEnded(originOf(url));
  // The committed navigation's own were answered before it could commit:
  // what still waits is of the documents before it.
  cancelCredentials(askedCredentials.takeAll(), true);
  refuseCertificates(askedCertificates.takeAll(), true);
}

void PageRequests::navigationFailed(const std::string& url) {
  CEF_REQUIRE_UI_THREAD();
  authAttempts.navigationEnded(originOf(url));
  std::vector<int64_t> failed;
  {
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [id, asked] : certificateUrls) {
      if (asked == url)
        failed.push_back(id);
    }
  }
  std::map<int64_t, CefRefPtr<CefCallback>> gone;
  for (int64_t id : failed) {
    if (CefRefPtr<CefCallback> callback = askedCertificates.take(id))
      gone.emplace(id, callback);
  }
  refuseCertificates(std::move(gone), true);
}

void PageRequests::OnRenderProcessTerminated(CefRefPtr<CefBrowser>,
                                             TerminationStatus status,
                                             int errorCode,
                                             const CefString& errorString) {
  CEF_REQUIRE_UI_THREAD();
  static const char* const kEnds[] = {"abnormal termination", "killed",        "crashed",
                                      "out of memory",        "launch failed", "integrity failure"};
  const std::string text = errorString.ToString();
  if (auto listener = events->eventListener(); listener && listener->watchesRenderProcess())
    listener->onRenderProcessTerminated(status, errorCode, text);
  // |text| is CEF's: what Chrome's "Aw, Snap!" page shows, such as "9".
  events->rendererEnded(std::string("the page's renderer process ended: ") +
                        (status >= 0 && status < 6 ? kEnds[status] : "abnormal termination") +
                        ", error code " + text);
}

// Returns a copy, so the caller can use the path after the lock is released. An empty origin finds
// nothing, as serveFolder() never stores one.
std::string PageRequests::folderFor(const std::string& url) const {
  const std::string origin = originOf(url);
  std::lock_guard<std::mutex> guard(lock);
  const auto found = folders.find(origin);
  return found == folders.end() ? std::string() : found->second;
}

bool PageRequests::OnOpenURLFromTab(CefRefPtr<CefBrowser>,
                                    CefRefPtr<CefFrame>,
                                    const CefString& targetUrl,
                                    WindowOpenDisposition targetDisposition,
                                    bool userGesture) {
  CEF_REQUIRE_UI_THREAD();
  // CEF asks about some navigations in the same tab too (to or from a
  // file: URL): those are no new windows.
  if (targetDisposition == CEF_WOD_CURRENT_TAB)
    return false;
  auto listener = events->eventListener();
  // The listener's own result goes back to CEF: true stops the navigation, false lets CEF go on
  // with it.
  return listener && listener->decidesNewWindows() &&
         listener->onNewWindow(targetUrl.ToString(), dispositionName(targetDisposition),
                               userGesture);
}

CefRefPtr<CefResourceRequestHandler> PageRequests::GetResourceRequestHandler(
    CefRefPtr<CefBrowser>,
    CefRefPtr<CefFrame>,
    CefRefPtr<CefRequest> request,
    bool,
    bool,
    const CefString&,
    bool&) {
  if (std::string root = folderFor(request->GetURL().ToString()); !root.empty())
    return folderRequest(std::move(root));
  auto listener = events->eventListener();
  return listener && listener->asksRequests() ? askedRequests->ask(listener) : nullptr;
}

}  // namespace ondrel

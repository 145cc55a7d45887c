// The global cookie manager, through DevTools' Storage domain on the
// browser target: Chromium's cookie store is the one its pages use.
#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chromium_engine.h"
#include "include/cef_cookie.h"
#include "log.h"
#include "page.h"
#include "runtime.h"

namespace standin {
namespace {

// Seconds between 1601-01-01, base::Time's epoch, and 1970-01-01.
constexpr int64_t kUnixEpochInBaseTime = 11644473600LL;

// Base time counts microseconds from 1601, so Unix second 0 becomes 11644473600000000.
cef_basetime_t BaseTimeOfUnixSeconds(double seconds) {
  return {static_cast<int64_t>((seconds + kUnixEpochInBaseTime) * 1e6)};
}

// The inverse of BaseTimeOfUnixSeconds: microseconds to seconds first, then the shift of epoch.
double UnixSecondsOf(cef_basetime_t time) {
  return static_cast<double>(time.val) / 1e6 - kUnixEpochInBaseTime;
}

// Filled by ParseUrl with scheme and host in lower case and the path without query or fragment;
// the comparisons below count on that.
struct Url {
  std::string scheme;
  std::string host;
  std::string path;
};

bool HasCookies(const Url& url) {
  return url.scheme == "http" || url.scheme == "https" || url.scheme == "ws" || url.scheme == "wss";
}

bool IsSecure(const Url& url) {
  return url.scheme == "https" || url.scheme == "wss" || url.host == "localhost" ||
         url.host == "127.0.0.1" || url.host == "[::1]";
}

// As CEF takes a URL: any valid one (GURL); only those of HasCookies can
// have cookies.
bool ParseUrl(const std::string& text, Url& url) {
  const size_t colon = text.find("://");
  if (colon == std::string::npos || colon == 0 ||
      !std::all_of(text.begin(), text.begin() + colon, [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
      }))
    return false;
  url.scheme = text.substr(0, colon);
  std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  url.host = std::string(HostOf(text));
  std::transform(url.host.begin(), url.host.end(), url.host.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // A missing host is refused for the cookie schemes alone; a URL of another kind may lack one and
  // still parse.
  if (url.host.empty() && HasCookies(url))
    return false;
  const std::string rest = text.substr(colon + 3);
  const size_t slash = rest.find_first_of("/?#");
  url.path = slash == std::string::npos || rest[slash] != '/'
                 ? "/"
                 : rest.substr(slash, rest.find_first_of("?#", slash) - slash);
  return true;
}

// A domain without a leading dot belongs to one host and must be equal to it. With the dot,
// ".a.com" matches "a.com" and "b.a.com" but not "xa.com", as the dot is part of the compared
// ending.
bool DomainMatches(const std::string& domain, const std::string& host) {
  if (domain.empty() || domain.front() != '.')
    return domain == host;
  return host == domain.substr(1) ||
         (host.size() > domain.size() &&
          host.compare(host.size() - domain.size(), domain.size(), domain) == 0);
}

// A prefix counts just at a path boundary: "/foo" matches "/foo" and "/foo/bar" but not "/foobar".
// A cookie path ending in a slash already ends at one.
bool PathMatches(const std::string& cookie_path, const std::string& path) {
  if (path.compare(0, cookie_path.size(), cookie_path) != 0)
    return false;
  return path.size() == cookie_path.size() || cookie_path.back() == '/' ||
         path[cookie_path.size()] == '/';
}

// Which of Chromium's cookies a URL would be sent.
bool SentTo(const Json& cookie, const Url& url, bool include_http_only) {
  if (!HasCookies(url))
    return false;
  if (!include_http_only && cookie.value("httpOnly", false))
    return false;
  if (cookie.value("secure", false) && url.scheme != "https" && url.scheme != "wss")
    return false;
  return DomainMatches(cookie.value("domain", ""), url.host) &&
         PathMatches(cookie.value("path", "/"), url.path);
}

CefCookie CookieOf(const Json& c) {
  CefCookie cookie;
  CefString(&cookie.name) = c.value("name", "");
  CefString(&cookie.value) = c.value("value", "");
  CefString(&cookie.domain) = c.value("domain", "");
  CefString(&cookie.path) = c.value("path", "/");
  cookie.secure = c.value("secure", false);
  cookie.httponly = c.value("httpOnly", false);
  // A missing "session" counts as true, so an expiry is set just for a cookie that Chromium says
  // is persistent.
  if (!c.value("session", true)) {
    cookie.has_expires = 1;
    cookie.expires = BaseTimeOfUnixSeconds(c.value("expires", 0.0));
  }
  const std::string same_site = c.value("sameSite", "");
  // An absent or unknown value falls through to unspecified.
  cookie.same_site = same_site == "Strict" ? CEF_COOKIE_SAME_SITE_STRICT_MODE
                     : same_site == "Lax"  ? CEF_COOKIE_SAME_SITE_LAX_MODE
                     : same_site == "None" ? CEF_COOKIE_SAME_SITE_NO_RESTRICTION
                                           : CEF_COOKIE_SAME_SITE_UNSPECIFIED;
  const std::string priority = c.value("priority", "Medium");
  cookie.priority = priority == "Low"    ? CEF_COOKIE_PRIORITY_LOW
                    : priority == "High" ? CEF_COOKIE_PRIORITY_HIGH
                                         : CEF_COOKIE_PRIORITY_MEDIUM;
  return cookie;
}

// Chromium deletes a cookie that is set again already expired.
Json ExpiredCopyOf(const Json& c) {
  // Name, domain and path tell Chromium which cookie is meant, so they are copied exactly. The
  // expiry of 1 is one second into 1970, long past.
  Json gone = {{"name", c.value("name", "")},
               {"value", ""},
               {"domain", c.value("domain", "")},
               {"path", c.value("path", "/")},
               {"secure", c.value("secure", false)},
               {"httpOnly", c.value("httpOnly", false)},
               {"expires", 1}};
  // Copied when present, because an empty string is not one of the values DevTools knows.
  if (c.contains("sameSite"))
    gone["sameSite"] = c["sameSite"];
  return gone;
}

// Chromium's cookies, asked on the UI thread; |done| gets them, or nothing
// when Chromium cannot be reached.
void WithCookies(std::function<void(std::optional<Json>)> done) {
  // When Chromium does not start, done runs right here, before WithCookies returns; otherwise it
  // runs from the reply.
  if (!Runtime::Get().StartChromium()) {
    done(std::nullopt);
    return;
  }
  Runtime::Get().Chromium().Send(
      "Storage.getCookies", Json::object(), "",
      [done = std::move(done)](const Json& result, const std::string& error) {
        // A failure gives nullopt rather than an empty array, so that callers can tell it from a
        // store without cookies.
        if (!error.empty() || !result.contains("cookies")) {
          SLOG_ERROR << "cookies cannot be read: " << error;
          done(std::nullopt);
          return;
        }
        done(result["cookies"]);
      });
}

void ExpireCookies(const std::vector<Json>& doomed, std::function<void(int)> done) {
  // With nothing to delete, done gets 0 at once and Chromium is not asked.
  if (doomed.empty()) {
    done(0);
    return;
  }
  Json cookies = Json::array();
  for (const auto& c : doomed)
    cookies.push_back(ExpiredCopyOf(c));
  // Counted now, since doomed is the caller's vector and may be gone when the reply comes.
  const int count = static_cast<int>(doomed.size());
  Runtime::Get().Chromium().Send(
      "Storage.setCookies", {{"cookies", std::move(cookies)}}, "",
      [count, done = std::move(done)](const Json&, const std::string& error) {
        // The cookies go in one request, so the result is the full count or, on an error, 0.
        done(error.empty() ? count : 0);
      });
}

// Without a url all cookies are chosen and include_http_only has no effect. The visitor is not
// called when the cookies cannot be read or none fits.
void Visit(std::optional<Url> url, bool include_http_only, CefRefPtr<CefCookieVisitor> visitor) {
  WithCookies([url, include_http_only, visitor](std::optional<Json> all) mutable {
    if (!all)
      return;
    std::vector<Json> chosen;
    for (const auto& c : *all) {
      if (!url || SentTo(c, *url, include_http_only))
        chosen.push_back(c);
    }
    // As CEF orders them: the longest path first.
    std::stable_sort(chosen.begin(), chosen.end(), [](const Json& a, const Json& b) {
      // A strict comparison in a stable sort leaves paths of equal length in Chromium's order;
      // "/a/b" comes before "/a".
      return a.value("path", "/").size() > b.value("path", "/").size();
    });
    // Deletions are gathered and sent after the loop, so index and total stay true for the whole
    // visit.
    std::vector<Json> doomed;
    const int total = static_cast<int>(chosen.size());
    for (int i = 0; i < total; ++i) {
      bool delete_it = false;
      const bool go_on = visitor->Visit(CookieOf(chosen[i]), i, total, delete_it);
      // Looked at before go_on, so a visitor can delete a cookie and stop at it in the same call.
      if (delete_it)
        doomed.push_back(chosen[i]);
      if (!go_on)
        break;
    }
    visitor = nullptr;  // Released after the last cookie, as CEF does.
    ExpireCookies(doomed, [](int) {});
  });
}

// Keeps no state of its own. Its methods check their input on the calling thread and post the rest
// to the UI thread, so a true result means that the work was posted, and the outcome comes through
// the visitor or callback.
class CookieManager : public CefCookieManager {
 public:
  // CefCookieManager methods:
  bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override {
    if (!visitor)
      return false;
    return Runtime::Get().PostUi([visitor] { Visit(std::nullopt, true, visitor); });
  }

  bool VisitUrlCookies(const CefString& url,
                       bool includeHttpOnly,
                       CefRefPtr<CefCookieVisitor> visitor) override {
    Url parsed;
    // An unusable URL is refused at once. One that parses but cannot have cookies is accepted, and
    // SentTo then picks none.
    if (!visitor || !ParseUrl(url.ToString(), parsed))
      return false;
    return Runtime::Get().PostUi(
        [parsed, includeHttpOnly, visitor] { Visit(parsed, includeHttpOnly, visitor); });
  }

  bool SetCookie(const CefString& url,
                 const CefCookie& cookie,
                 CefRefPtr<CefSetCookieCallback> callback) override {
    Url parsed;
    // With a false result here, the callback is not called.
    if (!ParseUrl(url.ToString(), parsed))
      return false;
    // Chromium marks whatever DevTools sets from an https URL secure; CEF
    // keeps what the embedder asked, so a cookie that is not secure is set
    // as from the same address over http.
    std::string from = url.ToString();
    if (!cookie.secure && (parsed.scheme == "https" || parsed.scheme == "wss"))
      from.replace(0, parsed.scheme.size(), parsed.scheme == "https" ? "http" : "ws");
    Json param = {{"name", CefString(&cookie.name).ToString()},
                  {"value", CefString(&cookie.value).ToString()},
                  {"url", from},
                  {"secure", cookie.secure != 0},
                  {"httpOnly", cookie.httponly != 0}};
    std::string domain = CefString(&cookie.domain).ToString();
    std::transform(domain.begin(), domain.end(), domain.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // A given domain covers its subdomains too: "Example.com" is sent as ".example.com". The dot
    // also makes DomainMatches below compare endings instead of whole hosts.
    if (!domain.empty() && domain.front() != '.')
      domain.insert(0, ".");
    // As Chromium's sanitizing in CEF: a cookie of an http(s) or ws(s) URL,
    // secure only from a secure one, for the URL's host or a domain above
    // it; DevTools would take any.
    const bool fits = HasCookies(parsed) && (!cookie.secure || IsSecure(parsed)) &&
                      (domain.empty() || DomainMatches(domain, parsed.host));
    // Left out when empty, so that the URL decides; the same goes for the path below.
    if (!domain.empty())
      param["domain"] = domain;
    const std::string path = CefString(&cookie.path).ToString();
    if (!path.empty())
      param["path"] = path;
    // Without an expiry the cookie lasts for the session.
    if (cookie.has_expires)
      param["expires"] = UnixSecondsOf(cookie.expires);
    switch (cookie.same_site) {
      case CEF_COOKIE_SAME_SITE_NO_RESTRICTION:
        param["sameSite"] = "None";
        break;
      case CEF_COOKIE_SAME_SITE_LAX_MODE:
        param["sameSite"] = "Lax";
        break;
      case CEF_COOKIE_SAME_SITE_STRICT_MODE:
        param["sameSite"] = "Strict";
        break;
      // Unspecified is sent as no sameSite at all.
      default:
        break;
    }
    // The cookie was converted to JSON beforehand because the reference to it is good just for the
    // duration of this call. A cookie that does not fit is still posted, and its refusal is told
    // through the callback.
    return Runtime::Get().PostUi([param = std::move(param), fits, callback]() mutable {
      auto tell = [callback](bool success) {
        if (callback)
          callback->OnComplete(success);
      };
      // Testing fits first avoids starting Chromium for a cookie that is refused anyway.
      if (!fits || !Runtime::Get().StartChromium()) {
        tell(false);
        return;
      }
      Runtime::Get().Chromium().Send(
          "Storage.setCookies", {{"cookies", Json::array({std::move(param)})}}, "",
          [tell](const Json&, const std::string& error) { tell(error.empty()); });
    });
  }

  bool DeleteCookies(const CefString& url,
                     const CefString& cookie_name,
                     CefRefPtr<CefDeleteCookiesCallback> callback) override {
    // Stays unset for an empty URL; then all cookies are deleted, whatever cookie_name says.
    std::optional<Url> parsed;
    if (!url.empty()) {
      parsed.emplace();
      // A malformed URL must stop here: treated like an empty one, it would delete everything.
      if (!ParseUrl(url.ToString(), *parsed))
        return false;
    }
    const std::string name = cookie_name.ToString();
    return Runtime::Get().PostUi([parsed, name, callback] {
      auto tell = [callback](int deleted) {
        if (callback)
          callback->OnComplete(deleted);
      };
      WithCookies([parsed, name, tell](std::optional<Json> all) {
        if (!all) {
          tell(0);
          return;
        }
        std::vector<Json> doomed;
        for (const auto& c : *all) {
          const std::string domain = c.value("domain", "");
          const bool host_cookie = domain.empty() || domain.front() != '.';
          if (parsed && name.empty() && (!host_cookie || !DomainMatches(domain, parsed->host)))
            continue;  // A URL alone: its host's cookies of any path.
          // A URL and a name: those of the name a request there would carry.
          if (parsed && !name.empty() && (c.value("name", "") != name || !SentTo(c, *parsed, true)))
            continue;
          doomed.push_back(c);
        }
        // tell gets the number deleted, 0 when nothing matched.
        ExpireCookies(doomed, tell);
      });
    });
  }

  bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override {
    // Chromium writes its cookie store by itself, and at its end.
    return Runtime::Get().PostUi([callback] {
      if (callback)
        callback->OnComplete();
    });
  }

 private:
  IMPLEMENT_REFCOUNTING(CookieManager);
};

}  // namespace
}  // namespace standin

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(
    CefRefPtr<CefCompletionCallback> callback) {
  static CefRefPtr<CefCookieManager> manager = new standin::CookieManager();
  // Through CefRequestContext::GetGlobalContext, as CEF's does: no valid
  // context is a fault.
  standin::Runtime::Get().CheckContextValid("CefCookieManager::GetGlobalManager");
  // No store to reach once Chromium, which holds it, has gone: as CEF's
  // global context gives no manager when it is not valid
  // (libcef/browser/request_context_impl.cc), not an empty store.
  if (standin::Runtime::Get().ChromiumHasGone())
    return nullptr;
  if (callback)
    standin::Runtime::Get().PostUi([callback] { callback->OnComplete(); });
  return manager;
}

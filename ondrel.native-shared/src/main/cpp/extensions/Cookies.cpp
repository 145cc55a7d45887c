/*
 * Reads, sets, deletes and flushes cookies through CEF's global manager, turning them from and
 * into JSON. Each question wraps its callback in a shared Once, takes the gate through
 * askingFor(), and hands CEF a reference-counted object that reports to the same Once. CEF may
 * complete that object or just release it, so the destructors report too and the first report
 * wins. stopAnswering() takes the gate exclusively, so no question is halfway into CEF when the
 * stop flag goes up.
 */
#include "Cookies.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <shared_mutex>
#include <stdexcept>
#include <utility>

#include "CefUtil.h"
#include "QuotedValue.h"
#include "include/cef_cookie.h"

namespace ondrel::cookies {
namespace {

using Json = nlohmann::json;

constexpr char kNoStore[] = "the cookie store cannot be reached (CEF is not running)";
constexpr char kStopped[] = "the runtime is shutting down";

// Held shared while a question reaches CEF, exclusively to stop them.
std::shared_mutex& gate() {
  static std::shared_mutex mutex;
  return mutex;
}
// Set by stopAnswering() and never cleared. Atomic because ~CollectingVisitor reads it without
// holding the gate.
std::atomic<bool> stopped{false};
// Seconds from base::Time's epoch, 1601-01-01, to 1970-01-01.
constexpr int64_t kUnixEpochInBaseTime = 11644473600LL;
constexpr const char* kSameSites[] = {"unspecified", "none", "lax", "strict"};

// The first caller of tell() wins: an answer, then the callback's release.
class Once {
 public:
  explicit Once(Done done) : done_(std::move(done)) {}
  void tell(bool ok, const std::string& result) {
    Done done;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Emptied under the mutex but called after it is released: a second caller finds null and
      // does nothing, and the callback runs with this lock free.
      done = std::exchange(done_, nullptr);
    }
    if (done)
      done(ok, result);
  }

 private:
  std::mutex mutex_;
  Done done_;
};

Json jsonOf(const CefCookie& cookie) {
  Json c = {{"name", CefString(&cookie.name).ToString()},
            {"value", CefString(&cookie.value).ToString()},
            {"domain", CefString(&cookie.domain).ToString()},
            {"path", CefString(&cookie.path).ToString()},
            {"secure", cookie.secure != 0},
            {"httpOnly", cookie.httponly != 0}};
  // A session cookie gets no "expires" key at all. Otherwise microseconds since 1601 become
  // seconds since 1970: 11644473601500000 / 1e6 - 11644473600 = 1.5.
  if (cookie.has_expires)
    c["expires"] = static_cast<double>(cookie.expires.val) / 1e6 - kUnixEpochInBaseTime;
  const int sameSite = cookie.same_site;
  // The range check keeps a value outside the four names from indexing past the table.
  c["sameSite"] = sameSite >= 0 && sameSite < 4 ? kSameSites[sameSite] : "unspecified";
  return c;
}

// Collects every cookie visited; the manager releases it after the last.
class CollectingVisitor : public CefCookieVisitor {
 public:
  explicit CollectingVisitor(std::shared_ptr<Once> once) : once_(std::move(once)) {}
  // Released after the last cookie, or at once when there is none.
  ~CollectingVisitor() override {
    // A visit CEF dropped at its shutdown is let go as a finished one.
    if (stopped)
      once_->tell(false, kStopped);
    else if (!refused_)
      once_->tell(true, cookies_.dump());
  }

  // Before the caller lets its reference go.
  void refused() { refused_ = true; }

  // CefCookieVisitor methods:
  bool Visit(const CefCookie& cookie, int, int, bool&) override {
    cookies_.push_back(jsonOf(cookie));
    return true;
  }

 private:
  std::shared_ptr<Once> once_;
  std::atomic<bool> refused_{false};
  Json cookies_ = Json::array();  // Only accessed on the UI thread.

  IMPLEMENT_REFCOUNTING(CollectingVisitor);
};

// OnComplete gives the real outcome. The destructor's message reaches the caller only when CEF
// lets the callback go without completing it; after OnComplete it finds Once already used.
class SetCallback : public CefSetCookieCallback {
 public:
  explicit SetCallback(std::shared_ptr<Once> once) : once_(std::move(once)) {}
  ~SetCallback() override { once_->tell(false, "the cookie was not set"); }

  // CefSetCookieCallback methods:
  void OnComplete(bool success) override {
    once_->tell(success, success ? ""
                                 : "the cookie was refused (a disallowed character, a "
                                   "domain or prefix that does not fit the URL)");
  }

 private:
  std::shared_ptr<Once> once_;

  IMPLEMENT_REFCOUNTING(SetCallback);
};

// Success carries the count as text, so deleting nothing is still a success with "0". The
// destructor covers a release without completion.
class DeleteCallback : public CefDeleteCookiesCallback {
 public:
  explicit DeleteCallback(std::shared_ptr<Once> once) : once_(std::move(once)) {}
  ~DeleteCallback() override { once_->tell(false, "the cookies were not deleted"); }

  // CefDeleteCookiesCallback methods:
  void OnComplete(int deleted) override { once_->tell(true, std::to_string(deleted)); }

 private:
  std::shared_ptr<Once> once_;

  IMPLEMENT_REFCOUNTING(DeleteCallback);
};

class FlushCallback : public CefCompletionCallback {
 public:
  explicit FlushCallback(std::shared_ptr<Once> once) : once_(std::move(once)) {}
  ~FlushCallback() override { once_->tell(false, "the cookie store was not flushed"); }

  // CefCompletionCallback methods:
  void OnComplete() override { once_->tell(true, ""); }

 private:
  std::shared_ptr<Once> once_;

  IMPLEMENT_REFCOUNTING(FlushCallback);
};

// A missing optional member reads as an empty string, but one that is present must be a string:
// null or a number throws even when the member is optional.
std::string stringMember(const Json& c, const char* name, bool required) {
  const auto it = c.find(name);
  if (it == c.end()) {
    if (required)
      throw std::invalid_argument(std::string("the cookie has no \"") + name + "\"");
    return {};
  }
  if (!it->is_string())
    throw std::invalid_argument(std::string("the cookie's \"") + name + "\" is not a string");
  return it->get<std::string>();
}

// Missing means false. Nothing is converted, so 1 or "true" throws.
bool flagMember(const Json& c, const char* name) {
  const auto it = c.find(name);
  if (it == c.end())
    return false;
  if (!it->is_boolean())
    throw std::invalid_argument(std::string("the cookie's \"") + name + "\" is not true or false");
  return it->get<bool>();
}

// Throws std::invalid_argument naming what is wrong.
CefCookie cookieOf(const std::string& text) {
  // With exceptions off, malformed text yields a discarded value, which is not an object, so it
  // fails at the check below like an array would.
  const Json c = Json::parse(text, nullptr, false);
  if (!c.is_object())
    throw std::invalid_argument("the cookie is not a JSON object");
  CefCookie cookie;
  CefString(&cookie.name) = stringMember(c, "name", true);
  CefString(&cookie.value) = stringMember(c, "value", true);
  CefString(&cookie.domain) = stringMember(c, "domain", false);
  CefString(&cookie.path) = stringMember(c, "path", false);
  cookie.secure = flagMember(c, "secure");
  cookie.httponly = flagMember(c, "httpOnly");
  if (const auto expires = c.find("expires"); expires != c.end()) {
    if (!expires->is_number() || !std::isfinite(expires->get<double>()) ||
        std::abs(expires->get<double>()) > 1e13)
      throw std::invalid_argument("the cookie's \"expires\" is not a number of seconds");
    cookie.has_expires = 1;
    // The reverse of jsonOf(): 1.5 seconds after 1970 becomes (1.5 + 11644473600) * 1e6 =
    // 11644473601500000.
    cookie.expires.val =
        static_cast<int64_t>((expires->get<double>() + kUnixEpochInBaseTime) * 1e6);
  }
  const std::string sameSite = stringMember(c, "sameSite", false);
  cookie.same_site = CEF_COOKIE_SAME_SITE_UNSPECIFIED;
  // The table's order must match CEF's enum, as the index is cast to it: "lax" gives 2. An unknown
  // name such as "Lax" leaves unspecified, whose name differs from the text, so the check after
  // the loop throws. Missing or empty text passes as unspecified.
  for (int i = 0; i < 4; ++i) {
    if (sameSite == kSameSites[i])
      cookie.same_site = static_cast<cef_cookie_same_site_t>(i);
  }
  if (!sameSite.empty() && sameSite != kSameSites[cookie.same_site])
    throw std::invalid_argument(
        "the cookie's \"sameSite\" is not one of unspecified, none, "
        "lax, strict");
  return cookie;
}

// A question reaching CEF: the gate held shared meanwhile, and the manager,
// null when |once| was told why none can be asked.
struct Asking {
  // Locked as the struct is made and moved along with it, so the gate stays held until the
  // caller's Asking goes out of scope. Declared before the manager, it is released after it.
  std::shared_lock<std::shared_mutex> lock{gate()};
  CefRefPtr<CefCookieManager> manager;
};

Asking askingFor(Once& once) {
  Asking asking;
  // Read with the gate already held: if it is false here, stopAnswering() cannot raise it until
  // this Asking is gone.
  if (stopped) {
    once.tell(false, kStopped);
    return asking;
  }
  // Without CEF, CEF's global context is no more to ask than its store.
  if (CefUtil::isRunning())
    asking.manager = CefCookieManager::GetGlobalManager(nullptr);
  if (!asking.manager)
    once.tell(false, kNoStore);
  return asking;
}

}  // namespace

void visit(const std::string& url, Done done) {
  auto once = std::make_shared<Once>(std::move(done));
  const Asking asking = askingFor(*once);
  if (!asking.manager)
    return;
  // Held until the answer is known: a refused visitor is released here.
  CefRefPtr<CollectingVisitor> visitor = new CollectingVisitor(once);
  // The true asks for HTTP-only cookies as well.
  const bool asked = url.empty() ? asking.manager->VisitAllCookies(visitor.get())
                                 : asking.manager->VisitUrlCookies(url, true, visitor.get());
  if (!asked) {
    // Without this mark the visitor's destructor would report its empty array as a success, "[]",
    // for a question CEF refused.
    visitor->refused();
    once->tell(false,
               url.empty() ? kNoStore : "not a URL cookies belong to: " + ondrel::quoted(url));
  }
}

void set(const std::string& url, const std::string& cookieJson, Done done) {
  auto once = std::make_shared<Once>(std::move(done));
  CefCookie cookie;
  try {
    // Parsed before the gate is taken, so a malformed cookie is reported as such whether or not
    // CEF can be reached.
    cookie = cookieOf(cookieJson);
  } catch (const std::invalid_argument& e) {
    once->tell(false, e.what());
    return;
  }
  const Asking asking = askingFor(*once);
  if (!asking.manager)
    return;
  CefRefPtr<CefSetCookieCallback> callback = new SetCallback(once);
  // The local reference keeps the callback alive past this call, so on a refusal the URL message
  // is told before the destructor's vaguer one.
  if (!asking.manager->SetCookie(url, cookie, callback))
    once->tell(false, "not a URL cookies belong to: " + ondrel::quoted(url));
}

void remove(const std::string& url, const std::string& name, Done done) {
  auto once = std::make_shared<Once>(std::move(done));
  const Asking asking = askingFor(*once);
  if (!asking.manager)
    return;
  CefRefPtr<CefDeleteCookiesCallback> callback = new DeleteCallback(once);
  // As in set(), the specific reason goes first while the callback is still held.
  if (!asking.manager->DeleteCookies(url, name, callback))
    once->tell(false, "not a URL cookies belong to: " + ondrel::quoted(url));
}

void flush(Done done) {
  auto once = std::make_shared<Once>(std::move(done));
  const Asking asking = askingFor(*once);
  if (!asking.manager)
    return;
  CefRefPtr<CefCompletionCallback> callback = new FlushCallback(once);
  if (!asking.manager->FlushStore(callback))
    once->tell(false, kNoStore);
}

void stopAnswering() {
  // Waits for the questions now holding the gate to be handed over, not for their answers. Those
  // come later from OnComplete or from the destructors. Calling this while holding the gate shared
  // on the same thread would deadlock.
  std::unique_lock<std::shared_mutex> stopping(gate());
  stopped = true;
}

}  // namespace ondrel::cookies

// The runtime's cookies through CEF's global cookie manager, as JSON both
// ways: a cookie is {"name", "value", "domain", "path", "secure",
// "httpOnly", "expires" (seconds since 1970, absent for a session cookie),
// "sameSite" ("unspecified", "none", "lax" or "strict")}. Any thread may ask;
// |done| runs once, on CEF's UI thread, or at once when CEF refused.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_COOKIES_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_COOKIES_H_

#include <functional>
#include <string>

namespace ondrel::cookies {

// |result| is what was asked for when |ok|, else the reason.
using Done = std::function<void(bool ok, const std::string& result)>;

// The cookies a request to |url| would carry (HTTP-only ones included), or
// every cookie for an empty |url|: a JSON array.
void visit(const std::string& url, Done done);
// Sets |cookieJson| for |url|; an empty result.
void set(const std::string& url, const std::string& cookieJson, Done done);
// Deletes as CefCookieManager::DeleteCookies does; the number deleted.
void remove(const std::string& url, const std::string& name, Done done);
// Writes the store to the profile; an empty result.
void flush(Done done);

// CEF is about to shut down: from now on every question fails at once, and
// one that CEF drops unanswered fails rather than reading as "no cookies".
// Any thread; the questions being asked are let finish first.
void stopAnswering();

}  // namespace ondrel::cookies

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_COOKIES_H_

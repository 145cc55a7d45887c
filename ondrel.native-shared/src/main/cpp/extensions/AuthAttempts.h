// Which try a browser's request for credentials is. CEF's
// GetAuthCredentials tells no retry, yet Chromium asks again when the
// credentials it was given are refused, until the request has restarted
// too often and fails with ERR_TOO_MANY_RETRIES, whatever scheme and realm
// each challenge named. So a request for credentials of the same URL and
// the same server or proxy, asked after credentials were given for it, is
// their next try, however its scheme or realm changed, until it is
// cancelled or a navigation of the main frame to that origin ends (a
// document of it committed, or the load failed). CEF asks on its IO
// thread; answers come from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_AUTHATTEMPTS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_AUTHATTEMPTS_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace ondrel {

class AuthAttempts {
 public:
  struct Challenge {
    std::string origin;  // Of originUrl.
    std::string originUrl;
    bool isProxy = false;
    std::string host;
    int port = 0;
    std::string scheme;  // Told, not counted by.
    std::string realm;   // Likewise.
  };

  // Request |authId| asks for |challenge|'s credentials: its try, from 1.
  int asked(int64_t authId, const Challenge& challenge);
  // |authId| was answered: with credentials, a later ask for the same is
  // their retry; cancelled, the tries end.
  void answered(int64_t authId, bool withCredentials);
  // The main frame's navigation to |origin| committed or failed: what asks
  // for it next tries anew. A navigation elsewhere that ends meanwhile (one
  // replaced, still committing) leaves the tries alone.
  void navigationEnded(const std::string& origin);

 private:
  // The request's: its origin, URL, and the server or proxy that asks.
  // A server that names another realm each time restarts no count.
  using Key = std::tuple<std::string, std::string, bool, std::string, int>;

  std::mutex lock;
  std::map<Key, int> given;           // Credentials given, by request; guarded by |lock|.
  std::map<int64_t, Key> unanswered;  // Guarded by |lock|.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_AUTHATTEMPTS_H_

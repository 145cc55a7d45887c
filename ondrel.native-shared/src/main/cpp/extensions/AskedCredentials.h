// Credentials a server or proxy asks for, waiting for the embedder's
// answer: each kept by its id until answered, or cancelled when its browser
// closes. CEF asks on its IO thread; the embedder answers from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_ASKEDCREDENTIALS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_ASKEDCREDENTIALS_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "include/cef_auth_callback.h"

namespace ondrel {

class AskedCredentials {
 public:
  // Keeps |callback| until answered; its id.
  int64_t keep(CefRefPtr<CefAuthCallback> callback);
  // Continues request |authId| with the credentials, or cancels it when
  // not |ok|. False when it is not waiting.
  bool answer(int64_t authId, bool ok, const CefString& username, const CefString& password);
  // Cancels every request still waiting.
  void cancelAll();

 private:
  std::mutex lock;
  int64_t nextId = 1;                                     // Guarded by |lock|.
  std::map<int64_t, CefRefPtr<CefAuthCallback>> waiting;  // Guarded by |lock|.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_ASKEDCREDENTIALS_H_

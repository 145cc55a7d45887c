/*
 * Parks credential callbacks under increasing ids; whichever of answer and cancelAll takes one out
 * of the map first is the one that runs it.
 */
#include "AskedCredentials.h"

#include <utility>
#include <vector>

namespace ondrel {

int64_t AskedCredentials::keep(CefRefPtr<CefAuthCallback> callback) {
  std::lock_guard<std::mutex> guard(lock);
  const int64_t id = nextId++;
  waiting.emplace(id, std::move(callback));
  return id;
}

bool AskedCredentials::answer(int64_t authId,
                              bool ok,
                              const CefString& username,
                              const CefString& password) {
  CefRefPtr<CefAuthCallback> callback;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = waiting.find(authId);
    if (found == waiting.end())
      return false;
    // Moved out and erased under one lock, so a second answer to the same id finds nothing and
    // returns false.
    callback = std::move(found->second);
    waiting.erase(found);
  }
  // CEF is called with no lock held.
  if (ok)
    callback->Continue(username, password);
  else
    callback->Cancel();
  return true;
}

void AskedCredentials::cancelAll() {
  std::map<int64_t, CefRefPtr<CefAuthCallback>> cancelled;
  {
    std::lock_guard<std::mutex> guard(lock);
    // A request kept after this swap is not cancelled by this call.
    cancelled.swap(waiting);
  }
  for (auto& [id, callback] : cancelled)
    callback->Cancel();
}

}  // namespace ondrel

// CEF callbacks waiting for the embedder's answer (credentials, a bad
// certificate, a permission), each kept by its id until answered, or
// taken away unanswered (their browser closes, their document goes, the
// embedder no longer answers them). CEF hands them over on its threads; the
// embedder answers from any thread. CEF is never called with the lock held.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_WAITINGCALLBACKS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_WAITINGCALLBACKS_H_

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "include/cef_base.h"

namespace ondrel {

template <class Callback>
class WaitingCallbacks {
 public:
  // Keeps |callback| until taken; its id, from 1.
  int64_t keep(CefRefPtr<Callback> callback) {
    std::lock_guard<std::mutex> guard(lock);
    const int64_t id = nextId++;
    waiting.emplace(id, std::move(callback));
    return id;
  }

  // The callback of |id|, no longer kept; null when it is not waiting.
  CefRefPtr<Callback> take(int64_t id) {
    std::lock_guard<std::mutex> guard(lock);
    auto found = waiting.find(id);
    if (found == waiting.end())
      return nullptr;
    CefRefPtr<Callback> callback = std::move(found->second);
    waiting.erase(found);
    return callback;
  }

  // The callback of |id|, kept on; null when it is not waiting.
  CefRefPtr<Callback> find(int64_t id) const {
    std::lock_guard<std::mutex> guard(lock);
    auto found = waiting.find(id);
    return found == waiting.end() ? nullptr : found->second;
  }

  // The callbacks that |chosen| picks (called with the lock held: it
  // looks, and calls nobody), no longer kept.
  template <class Choice>
  std::map<int64_t, CefRefPtr<Callback>> takeIf(Choice chosen) {
    std::lock_guard<std::mutex> guard(lock);
    std::map<int64_t, CefRefPtr<Callback>> taken;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (chosen(*it->second))
        taken.insert(waiting.extract(it++));
      else
        ++it;
    }
    return taken;
  }

  // Every callback still waiting, no longer kept.
  std::map<int64_t, CefRefPtr<Callback>> takeAll() {
    std::lock_guard<std::mutex> guard(lock);
    return std::exchange(waiting, {});
  }

 private:
  mutable std::mutex lock;
  int64_t nextId = 1;                              // Guarded by |lock|.
  std::map<int64_t, CefRefPtr<Callback>> waiting;  // Guarded by |lock|.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_WAITINGCALLBACKS_H_

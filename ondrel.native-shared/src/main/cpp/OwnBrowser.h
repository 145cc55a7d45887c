// The one browser a client and its handlers serve: the first CEF tells them
// of. Another, a popup CEF created with the same client, is none of their
// business: their callbacks ignore it. Any thread.
#ifndef ONDREL_NATIVE_SHARED_OWNBROWSER_H_
#define ONDREL_NATIVE_SHARED_OWNBROWSER_H_

#include <atomic>

#include "include/cef_browser.h"

namespace ondrel {

class OwnBrowser {
 public:
  // True for the browser served, taking the first one given as it.
  bool is(const CefRefPtr<CefBrowser>& browser) {
    if (!browser)
      return false;
    const int id = browser->GetIdentifier();
    int own = 0;
    return ownId.compare_exchange_strong(own, id) || own == id;
  }

 private:
  std::atomic<int> ownId{0};  // 0 until the first browser came.
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_OWNBROWSER_H_

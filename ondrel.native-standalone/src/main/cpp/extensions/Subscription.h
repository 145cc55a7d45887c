// What a peer asked of one open browser beyond the core: the event groups
// it subscribed to, told by the browser's event writer, and popups drawn
// into the view's frame. Used on the reader thread only.
#ifndef ONDREL_NATIVE_STANDALONE_EXTENSIONS_SUBSCRIPTION_H_
#define ONDREL_NATIVE_STANDALONE_EXTENSIONS_SUBSCRIPTION_H_

#include <memory>

#include "EventGroups.h"
#include "ExtendedBrowserClient.h"
#include "PopupCompositingRenderHandler.h"
#include "SubscribedEvents.h"

namespace ondrel {

struct Subscription {
  std::shared_ptr<EventGroups> groups;
  std::shared_ptr<SubscribedEvents> events;
  CefRefPtr<PopupCompositingRenderHandler> popups;
  bool listening = false;

  // |client| tells its events from the first subscription or evaluation
  // on; before, CEF runs with no display or dialog handler, as for the core.
  void listen(ExtendedBrowserClient& client) {
    if (listening)
      return;
    client.setEventListener(events);
    listening = true;
  }
  // After |groups| changed.
  void subscribed(ExtendedBrowserClient& client) {
    popups->compose(groups->has(EventGroup::kPopup));
    if (groups->any())
      listen(client);
  }
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_EXTENSIONS_SUBSCRIPTION_H_

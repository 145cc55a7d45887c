// The event groups a peer subscribes a browser to ("browser_subscribe_"):
// load, nav, cursor, console, dialog, popup. Without any, the host writes
// no event line for the browser (but the results of its evaluations).
#ifndef ONDREL_NATIVE_STANDALONE_EVENTGROUPS_H_
#define ONDREL_NATIVE_STANDALONE_EVENTGROUPS_H_

#include <atomic>
#include <string>

namespace ondrel {

enum class EventGroup : unsigned {
  kLoad = 1 << 0,
  kNav = 1 << 1,
  kCursor = 1 << 2,
  kConsole = 1 << 3,
  kDialog = 1 << 4,
  kPopup = 1 << 5,
};

// One browser's subscription: changed by the reader thread, read on CEF's
// UI thread.
class EventGroups {
 public:
  // "load,nav,...", "" for none. Throws std::invalid_argument naming an
  // unknown group; nothing changes then.
  void subscribe(const std::string& payload);
  bool has(EventGroup group) const {
    return (groups.load() & static_cast<unsigned>(group)) != 0;
  }
  bool any() const { return groups.load() != 0; }

 private:
  std::atomic<unsigned> groups{0};
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_STANDALONE_EVENTGROUPS_H_

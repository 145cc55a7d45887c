// The groups of events an embedder subscribes a browser to, one bit each.
// The bits cross into Java in process, the names the line protocol out of
// process; both are defined here only (and mirrored by Java's EventGroup,
// checked by a test).
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_EVENTGROUPS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_EVENTGROUPS_H_

#include <array>
#include <atomic>
#include <optional>
#include <string_view>

namespace ondrel {

enum class EventGroup : unsigned {
  kLoad = 1 << 0,
  kNav = 1 << 1,
  kCursor = 1 << 2,
  kConsole = 1 << 3,
  kDialog = 1 << 4,
  kPopup = 1 << 5,         // Not events: popups drawn into the view's frame.
  kWindow = 1 << 6,        // New windows: the embedder decides where they go.
  kRequest = 1 << 7,       // Requests: the embedder answers them.
  kProcess = 1 << 8,       // The renderer process ending.
  kAuth = 1 << 9,          // Credentials: the embedder answers servers and proxies.
  kCertificate = 1 << 10,  // Bad certificates: the embedder decides.
  kPermission = 1 << 11,   // Permissions the pages ask for: the embedder decides.
  kDownload = 1 << 12,     // Downloads: the embedder says where they go.
  kFileDialog = 1 << 13,   // File dialogs: the embedder answers them.
  kContextMenu = 1 << 14,  // Context menus: the embedder shows them.
};

struct NamedEventGroup {
  std::string_view name;
  EventGroup group;
};

inline constexpr std::array<NamedEventGroup, 15> kEventGroups{{
    {"load", EventGroup::kLoad},
    {"nav", EventGroup::kNav},
    {"cursor", EventGroup::kCursor},
    {"console", EventGroup::kConsole},
    {"dialog", EventGroup::kDialog},
    {"popup", EventGroup::kPopup},
    {"window", EventGroup::kWindow},
    {"request", EventGroup::kRequest},
    {"process", EventGroup::kProcess},
    {"auth", EventGroup::kAuth},
    {"certificate", EventGroup::kCertificate},
    {"permission", EventGroup::kPermission},
    {"download", EventGroup::kDownload},
    {"file-dialog", EventGroup::kFileDialog},
    {"context-menu", EventGroup::kContextMenu},
}};

// The group of |name|, or nothing for a name that is none.
inline std::optional<EventGroup> eventGroupNamed(std::string_view name) {
  for (const NamedEventGroup& named : kEventGroups) {
    if (named.name == name)
      return named.group;
  }
  return std::nullopt;
}

// One browser's subscription: changed by the embedder's threads, read on
// CEF's UI thread.
class EventGroups {
 public:
  EventGroups() = default;
  explicit EventGroups(unsigned bits) : groups(bits) {}

  void set(unsigned bits) { groups = bits; }
  bool has(EventGroup group) const { return (groups.load() & static_cast<unsigned>(group)) != 0; }
  bool any() const { return groups.load() != 0; }

 private:
  std::atomic<unsigned> groups{0};
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_EVENTGROUPS_H_

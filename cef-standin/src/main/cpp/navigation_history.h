// A browser's back-forward list as Chromium keeps it: an entry is committed
// with its document, so the history a load starts with is the one before it
// (CEF's OnLoadingStateChange tells it, browser_contents_delegate.cc). UI
// thread only.
#ifndef CEF_STANDIN_SRC_NAVIGATION_HISTORY_H_
#define CEF_STANDIN_SRC_NAVIGATION_HISTORY_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace standin {

class NavigationHistory {
 public:
  // A new entry is asked for (LoadURL): once committed it ends the list.
  void ExpectNew() { pending_ = kNew; }
  // The entry |offset| from the current one is asked for (GoBack is -1):
  // its URL, or nothing when there is no such entry.
  std::optional<std::string> ExpectOffset(int offset);
  // The current entry is loaded again.
  void ExpectReload() { ExpectOffset(0); }

  // A document committed at |url|: the entry asked for, or a new one when
  // the page went there itself (a link, a form, a script).
  void Commit(const std::string& url);
  // A same-document navigation (a fragment, pushState): a new entry.
  void CommitInDocument(const std::string& url);

  bool CanGoBack() const { return index_ > 0; }
  bool CanGoForward() const { return index_ + 1 < entries_.size(); }

 private:
  static constexpr size_t kNew = static_cast<size_t>(-1);
  static constexpr size_t kNone = static_cast<size_t>(-2);

  void Append(const std::string& url);

  std::vector<std::string> entries_;
  size_t index_ = 0;
  size_t pending_ = kNone;  // kNew, kNone or the index of the entry asked for.
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_NAVIGATION_HISTORY_H_

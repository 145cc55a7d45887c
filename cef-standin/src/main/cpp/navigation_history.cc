/*
 * Keeps the list in two steps: an Expect call notes in pending_ which entry is wanted, and Commit
 * uses that note up, moving there or appending. A load that never commits leaves the list and
 * index_ untouched.
 */
#include "navigation_history.h"

namespace standin {

std::optional<std::string> NavigationHistory::ExpectOffset(int offset) {
  const long target = static_cast<long>(index_) + offset;
  if (entries_.empty() || target < 0 || target >= static_cast<long>(entries_.size()))
    return std::nullopt;
  pending_ = static_cast<size_t>(target);
  return entries_[pending_];
}

void NavigationHistory::Commit(const std::string& url) {
  const size_t asked = pending_;
  pending_ = kNone;
  if (asked != kNew && asked != kNone && asked < entries_.size()) {
    index_ = asked;
    entries_[index_] = url;  // Where Chromium settled, after redirects.
    return;
  }
  Append(url);
}

void NavigationHistory::CommitInDocument(const std::string& url) {
  if (!entries_.empty() && entries_[index_] == url)
    return;
  Append(url);
}

void NavigationHistory::Append(const std::string& url) {
  // Drops the forward entries: with three entries and index_ 0, one stays and the new URL becomes
  // the second.
  if (!entries_.empty())
    entries_.resize(index_ + 1);
  entries_.push_back(url);
  index_ = entries_.size() - 1;
}

}  // namespace standin

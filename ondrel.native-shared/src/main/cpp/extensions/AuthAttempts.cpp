/*
 * Counts tries per request key: asked() reads the count and parks the key under the authId, and
 * answered() raises or erases the count for that key.
 */
#include "AuthAttempts.h"

namespace ondrel {

int AuthAttempts::asked(int64_t authId, const Challenge& challenge) {
  Key key{challenge.origin, challenge.originUrl, challenge.isProxy, challenge.host, challenge.port};
  std::lock_guard<std::mutex> guard(lock);
  const auto found = given.find(key);
  // Asking alone raises nothing: a first ask gives 1, and once credentials were given for it the
  // next gives 2.
  const int attempt = found == given.end() ? 1 : found->second + 1;
  unanswered.emplace(authId, std::move(key));
  return attempt;
}

void AuthAttempts::answered(int64_t authId, bool withCredentials) {
  std::lock_guard<std::mutex> guard(lock);
  const auto found = unanswered.find(authId);
  if (found == unanswered.end())
    return;
  if (withCredentials)
    ++given[found->second];
  else
    given.erase(found->second);
  unanswered.erase(found);
}

void AuthAttempts::navigationEnded(const std::string& origin) {
  std::lock_guard<std::mutex> guard(lock);
  // The key's first element is the origin, so tries for all its URLs go; unanswered requests stay.
  std::erase_if(given, [&origin](const auto& tries) { return std::get<0>(tries.first) == origin; });
}

}  // namespace ondrel

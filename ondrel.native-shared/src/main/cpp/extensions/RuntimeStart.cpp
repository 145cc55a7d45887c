#include "RuntimeStart.h"

#include <optional>

#include "CefUtil.h"
#include "LocaleEnvironment.h"
#include "ProfileLock.h"
#include "RuntimeSettings.h"

namespace ondrel {

bool startCefAsAsked(const std::string& extractionDir, Embedding embedding) {
  // Held while CEF runs, which is the rest of the process.
  static std::optional<ProfileLock> profileLock;
  RuntimeSettings asked = RuntimeSettings::read(extractionDir);
  asked.keepSignalHandlers = embedding == Embedding::kInsideJvm;
  if (!asked.profile.empty())
    profileLock.emplace(asked.profile);
  // CEF's locale setting alone would change nothing on Linux.
  if (!asked.locale.empty())
    askChromiumForLocale(asked.locale);
  const bool started = CefUtil::initialize(extractionDir, asked);
  if (!started)
    profileLock.reset();
  return started;
}

}  // namespace ondrel

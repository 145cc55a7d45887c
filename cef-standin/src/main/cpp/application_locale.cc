/*
 * Turns the POSIX locale environment into the name of a locale pack that exists on disk, and looks
 * up the language list that goes with such a pack. Each name from the environment is
 * canonicalised, then matched to a readable .pak file, and the first match ends the search. An
 * empty string means "no locale" between the helpers, so a name that yields nothing just passes
 * the turn to the next. Both public functions fall back to English.
 */
#include "application_locale.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "locale_pack.h"

namespace standin {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char may hold.
std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// glib's g_get_language_names: LANGUAGE first, whatever the other
// variables say (even "C"), then LC_ALL, LC_MESSAGES, LANG.
std::vector<std::string> EnvironmentLanguages() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value)
      continue;
    std::vector<std::string> languages;
    std::istringstream list(value);
    for (std::string language; std::getline(list, language, ':');) {
      if (!language.empty())
        languages.push_back(language);
    }
    // The first non-empty variable decides alone: with LANGUAGE=xx and LANG=de_DE, de_DE is never
    // tried, even if xx has no pack.
    return languages;
  }
  return {};
}

// base::i18n::GetCanonicalLocale for POSIX names: "de_CH.UTF-8@euro" is
// "de-CH"; "C" and "POSIX" name no language.
std::string Canonical(std::string name) {
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX")
    return {};
  for (char& c : name) {
    if (c == '_')
      c = '-';
  }
  return name;
}

bool IsAvailable(const std::string& locales_dir, const std::string& locale) {
  return !locale.empty() && ::access((locales_dir + "/" + locale + ".pak").c_str(), R_OK) == 0;
}

// l10n_util's CheckAndResolveLocale: the locale, else Chromium's pack for
// its language and region, else its language's usual one.
std::string Resolved(const std::string& locales_dir, const std::string& locale) {
  if (IsAvailable(locales_dir, locale))
    return locale;
  const size_t dash = locale.find('-');
  const std::string language = Lower(locale.substr(0, dash));
  if (dash != std::string::npos) {
    const std::string region = Lower(locale.substr(dash + 1));
    // Languages without a special case below try their bare name, so "de-CH" looks for "de";
    // "es-MX" becomes "es-419" and "en-AU" "en-GB".
    std::string candidate = language;
    if (language == "es" && region != "es")
      candidate += "-419";
    else if (language == "pt")
      candidate += "-PT";
    else if (language == "zh")
      candidate += region == "hk" || region == "mo" ? "-TW" : "-CN";
    else if (language == "en")
      candidate +=
          region == "au" || region == "ca" || region == "in" || region == "nz" || region == "za"
              ? "-GB"
              : "-US";
    if (IsAvailable(locales_dir, candidate))
      return candidate;
  }
  static const std::pair<const char*, const char*> kAliases[] = {
      {"en", "en-US"}, {"iw", "he"}, {"no", "nb"}, {"pt", "pt-BR"}, {"tl", "fil"}, {"zh", "zh-CN"},
  };
  // Reached by bare languages and by regions whose candidate has no pack: "en-AU" without an en-GB
  // pack still ends at "en-US".
  for (const auto& [alias, locale_of_alias] : kAliases) {
    if (language == alias && IsAvailable(locales_dir, locale_of_alias))
      return locale_of_alias;
  }
  return {};
}

}  // namespace

std::string ApplicationLocale(const std::string& locales_dir) {
  for (const std::string& language : EnvironmentLanguages()) {
    const std::string resolved = Resolved(locales_dir, Canonical(language));
    if (!resolved.empty())
      return resolved;
  }
  // Returned without checking that its pack exists.
  return "en-US";
}

std::string DefaultAcceptLanguages(const std::string& locales_dir, const std::string& locale) {
  constexpr char kEnglish[] = "en-US,en";
  // The resource's id differs from build to build; en-US's text finds it.
  for (const auto& [id, text] : ReadLocalePack(locales_dir + "/en-US.pak")) {
    if (text != kEnglish)
      continue;
    const auto pack = ReadLocalePack(locales_dir + "/" + locale + ".pak");
    // Relies on the packs in one directory numbering the same resource alike.
    const auto found = pack.find(id);
    return found == pack.end() || found->second.empty() ? kEnglish : found->second;
  }
  return kEnglish;
}

}  // namespace standin

// The browser's application locale as Chromium on Linux takes it: from the
// environment, never from CefSettings.locale or --lang (include/internal/
// cef_types.h: "This value is ignored on Linux"; Chromium's
// ui/base/l10n/l10n_util.cc), resolved against the locale packs there are.
// Where the stand-in falls short: Debian's headless shell reads no locale
// pack and carries English strings only (headless_lib_strings.pak), so its
// own texts ("Choose File") stay English; Intl and the languages follow.
#ifndef CEF_STANDIN_SRC_APPLICATION_LOCALE_H_
#define CEF_STANDIN_SRC_APPLICATION_LOCALE_H_

#include <string>

namespace standin {

// The first of LANGUAGE (a ":" list), LC_ALL, LC_MESSAGES and LANG that is
// set, in glib's order, whose language has a pack in |locales_dir|
// ("de_CH.UTF-8" is "de", "es_MX" is "es-419"); "en-US" when none has.
std::string ApplicationLocale(const std::string& locales_dir);

// What pages are offered without CefSettings.accept_language_list: the
// application locale's own list (IDS_ACCEPT_LANGUAGES of its pack, as CEF's
// libcef/browser/prefs/browser_prefs.cc takes it), "en-US,en" without one.
std::string DefaultAcceptLanguages(const std::string& locales_dir, const std::string& locale);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_APPLICATION_LOCALE_H_

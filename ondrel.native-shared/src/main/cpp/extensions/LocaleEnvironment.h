// The language of Chromium's own texts, as Chromium on Linux takes it: from
// the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), which
// CefSettings.locale does not change there (include/internal/cef_types.h).
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_LOCALEENVIRONMENT_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_LOCALEENVIRONMENT_H_

#include <string>

namespace ondrel {

// The value of LANGUAGE that asks for |locale| ("de-CH" is "de_CH").
std::string languageVariableFor(const std::string& locale);

// Sets LANGUAGE for |locale|, unless it says so already. Called once, on the
// thread that starts CEF, before CEF starts.
void askChromiumForLocale(const std::string& locale);

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_LOCALEENVIRONMENT_H_

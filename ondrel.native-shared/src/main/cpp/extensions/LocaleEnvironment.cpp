#include "LocaleEnvironment.h"

#include <cstdlib>
#include <cstring>

namespace ondrel {

std::string languageVariableFor(const std::string& locale) {
  std::string value = locale;
  for (char& c : value) {
    if (c == '-')
      c = '_';
  }
  return value;
}

void askChromiumForLocale(const std::string& locale) {
  const std::string value = languageVariableFor(locale);
  const char* current = std::getenv("LANGUAGE");
  if (current && value == current)
    return;
  // glibc's setenv is not safe against another thread's getenv while it adds
  // a variable: the environment's array may move. Nothing of ours reads the
  // environment meanwhile; the Java library starts the host with LANGUAGE
  // set already, so the host never gets here, and a JVM reads its own
  // environment once, at its start (System.getenv). What remains is a native
  // library's getenv at this very moment, on a thread of the JVM's: glibc
  // keeps every string it ever set, and frees only an array an earlier
  // setenv made.
  ::setenv("LANGUAGE", value.c_str(), 1);
}

}  // namespace ondrel

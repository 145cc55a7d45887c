/*
 * Works out one folder path from the settings and the environment, and creates it. UserDataDirOf
 * passes each configured path through Normalized, where an empty result means "not usable, try the
 * next"; DefaultUserDataDir, built on HomeDir, is the last resort. Failures to create the folder
 * are swallowed, so a returned path need not exist.
 */
#include "user_data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "include/internal/cef_string.h"
#include "log.h"

namespace standin {
namespace {

namespace fs = std::filesystem;

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// base::GetHomeDir: $HOME, else the user's entry, else the temporary folder.
std::string HomeDir() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty())
    return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
    return entry->pw_dir;
  // The error_code form does not throw; on failure the result is an empty path.
  std::error_code error;
  return fs::temp_directory_path(error).string();
}

// As base::nix::GetXDGDirectory for XDG_CONFIG_HOME, then "cef_user_data".
std::string DefaultUserDataDir() {
  std::string config = EnvironmentValue("XDG_CONFIG_HOME");
  if (config.empty())
    config = (fs::path(HomeDir()) / ".config").string();
  // "/cfg//" becomes "/cfg", while a lone "/" stays.
  while (config.size() > 1 && config.back() == '/')
    config.pop_back();
  return (fs::path(config) / "cef_user_data").string();
}

// A non-empty path CEF keeps: absolute, links resolved (context.cc).
std::string Normalized(const cef_string_t& value) {
  std::string path = CefString(&value).ToString();
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  // A relative path such as "cache" counts as unset, so the caller moves on.
  if (path.empty() || path.front() != '/')
    return {};
  // realpath fails for a path that does not exist yet; the text is then kept as given. Its buffer
  // is malloc'ed, hence the free.
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  return path;
}

}  // namespace

std::string UserDataDirOf(const cef_settings_t& settings) {
  std::string folder = Normalized(settings.root_cache_path);
  if (folder.empty())
    folder = Normalized(settings.cache_path);
  if (folder.empty()) {
    SLOG_WARNING << "Please customize CefSettings.root_cache_path for your application. Use of "
                    "the default value may lead to unintended process singleton behavior.";
    folder = DefaultUserDataDir();
  }
  // chrome::DIR_APP_DICTIONARIES, created when CEF overrides it.
  std::error_code ignored;
  fs::create_directories(fs::path(folder) / "Dictionaries", ignored);
  return folder;
}

}  // namespace standin

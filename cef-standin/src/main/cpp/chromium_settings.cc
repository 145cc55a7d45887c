#include "chromium_settings.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "include/internal/cef_string.h"
#include "log.h"

namespace standin {
namespace {

namespace fs = std::filesystem;

std::string Text(const cef_string_t& value) {
  return CefString(&value).ToString();
}

// As CEF's context.cc: no trailing separator, absolute or refused, links
// resolved where the path exists.
std::string NormalizedPath(const cef_string_t& value, const char* name, bool& error) {
  std::string path = Text(value);
  // "/data/cache//" becomes "/data/cache"; the size test keeps "/" itself from being emptied.
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  if (path.empty())
    return path;
  if (path.front() != '/') {
    SLOG_ERROR << "The " << name << " directory (" << path
               << ") is not an absolute path. Defaulting to empty.";
    error = true;
    return {};
  }
  // realpath returns null for a path that does not exist, which then stays as written. Its buffer
  // comes from malloc, so it must go back through free.
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  return path;
}

// The slash test keeps "/a/bc" from passing as a child of "/a/b". The parent must not be empty,
// since its last character is read.
bool IsParent(const std::string& parent, const std::string& child) {
  return child.size() > parent.size() && child.compare(0, parent.size(), parent) == 0 &&
         (parent.back() == '/' || child[parent.size()] == '/');
}

std::string CachePathOf(const cef_settings_t& settings) {
  bool error = false;
  const std::string root = NormalizedPath(settings.root_cache_path, "root_cache_path", error);
  // A refused root is logged and comes back empty, which skips the parent check below; it does not
  // make the cache path invalid.
  error = false;
  std::string cache = NormalizedPath(settings.cache_path, "cache_path", error);
  if (!error && !cache.empty()) {
    std::error_code made;
    if (!root.empty() && root != cache && !IsParent(root, cache)) {
      SLOG_ERROR << "The cache_path directory (" << cache
                 << ") is not a child of the root_cache_path directory (" << root << ")";
      error = true;
    } else if (!fs::is_directory(cache) &&
               (fs::create_directories(cache, made), made || !fs::is_directory(cache))) {
      SLOG_ERROR << "The cache_path directory (" << cache << ") could not be created.";
      error = true;
    }
  }
  if (error) {
    SLOG_ERROR << "The cache_path is invalid. Defaulting to in-memory storage.";
    return {};
  }
  return cache;
}

}  // namespace

ChromiumSettings ChromiumSettingsOf(const cef_settings_t& settings, bool lang_given) {
  ChromiumSettings chromium;
  chromium.cache_path = CachePathOf(settings);
  const std::string user_agent = Text(settings.user_agent);
  // As CEF's chrome_main_delegate_cef.cc: the product only without a whole
  // user agent.
  const std::string product = Text(settings.user_agent_product);
  if (!user_agent.empty())
    chromium.global_switches.emplace_back("user-agent", user_agent);
  else if (!product.empty())
    chromium.global_switches.emplace_back("user-agent-product", product);
  // CEF always names a language (libcef/common/chrome/chrome_main_delegate_cef.cc);
  // on Linux it decides nothing: the application locale is the environment's.
  const std::string locale = Text(settings.locale);
  if (!locale.empty() || !lang_given)
    chromium.global_switches.emplace_back("lang", locale.empty() ? "en-US" : locale);
  if (settings.remote_debugging_port >= 1024 && settings.remote_debugging_port <= 65535)
    chromium.global_switches.emplace_back("remote-debugging-port",
                                          std::to_string(settings.remote_debugging_port));
  chromium.accept_languages = Text(settings.accept_language_list);
  return chromium;
}

}  // namespace standin

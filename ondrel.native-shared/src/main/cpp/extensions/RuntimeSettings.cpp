/*
 * Loads the settings file under a size limit and turns its lines into a RuntimeSettings, giving up
 * at the first bad line. read fetches the bytes and hands them to parse, which makes the checks
 * common to the settings: a known name, no repeat, a value, no control characters. It then calls
 * the setter that one table holds for the name, which checks the value's form where it has one and
 * stores it. Setters therefore rely on parse having run its checks first.
 */
#include "RuntimeSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>

#include "OwnedFd.h"
#include "QuotedValue.h"
#include "include/internal/cef_types.h"

namespace ondrel {
namespace {

// Far more than any real set of settings; a peer's runaway file stops here.
constexpr size_t kMaxFileSize = 64 * 1024;

// The cast matters where char is signed: bytes from 0x80 up would be negative and count as
// controls, refusing a path with UTF-8 letters.
bool isControl(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

bool hasSpaceOrControl(std::string_view value) {
  for (char c : value) {
    if (c == ' ' || isControl(c))
      return true;
  }
  return false;
}

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlphanumeric(char c) {
  return isAlpha(c) || (c >= '0' && c <= '9');
}

// A language code as Chromium takes it: "de", "de-CH", "zh-Hans-CN".
bool isLanguageCode(std::string_view code) {
  // The index of the part between hyphens being read, and below it the characters that part has so
  // far.
  size_t subtag = 0;
  size_t length = 0;
  for (char c : code) {
    if (c == '-') {
      // Refuses an empty part, as in "-de" or "de--CH".
      if (length == 0)
        return false;
      ++subtag;
      length = 0;
      continue;
    }
    // Digits are allowed from the second part on, so "es-419" passes and "4s" does not.
    if (subtag == 0 ? !isAlpha(c) : !isAlphanumeric(c))
      return false;
    if (++length > 8)
      return false;
  }
  // Without a hyphen two letters are needed, so "d" is refused; with one, the last part must not
  // be empty, so "de-" is refused too.
  return subtag == 0 ? length >= 2 : length > 0;
}

bool isLanguageList(std::string_view list) {
  while (true) {
    const size_t comma = list.find(',');
    // Without a comma left, substr takes the whole rest. Empty pieces and spaces fail the code
    // check, so "de,,fr", "de," and "de, fr" are refused.
    if (!isLanguageCode(list.substr(0, comma)))
      return false;
    if (comma == std::string_view::npos)
      return true;
    list.remove_prefix(comma + 1);
  }
}

// Matches the exact lower-case name; "INFO" gives nothing.
std::optional<int> logSeverityNamed(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, int>, 6> kSeverities = {{
      {"verbose", LOGSEVERITY_VERBOSE},
      {"info", LOGSEVERITY_INFO},
      {"warning", LOGSEVERITY_WARNING},
      {"error", LOGSEVERITY_ERROR},
      {"fatal", LOGSEVERITY_FATAL},
      {"disable", LOGSEVERITY_DISABLE},
  }};
  for (const auto& [known, severity] : kSeverities) {
    if (known == name)
      return severity;
  }
  return std::nullopt;
}

std::optional<int> portOf(std::string_view text) {
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // The end must be reached, so "9222x" is refused; a number too large for an int comes back as an
  // error.
  if (error != std::errc() || end != text.data() + text.size() || port < 1024 || port > 65535)
    return std::nullopt;
  return port;
}

// Takes a value into |settings|, or says what is wrong with it.
using Setter = std::function<std::string(RuntimeSettings&, std::string_view)>;

// Built at the first call and kept for the process. The array's size must equal the number of
// entries: a spare one would have an empty name and an empty function, which a line "=x" would
// find and call.
const std::array<std::pair<std::string_view, Setter>, 8>& setters() {
  static const std::array<std::pair<std::string_view, Setter>, 8> kSetters = {{
      {"profile",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         // front() needs a value that is not empty, which parse has made sure of.
         if (v.front() != '/')
           return "the profile folder must be an absolute path";
         // CEF would fill the root with its profile, and ProfileLock lock it.
         std::error_code ignored;
         // The first test follows links that exist, so a link to the root is caught; it gives an
         // empty path when it fails, and the second then still catches "/tmp/.." by its text
         // alone.
         if (std::filesystem::weakly_canonical(std::filesystem::path(v), ignored) == "/" ||
             std::filesystem::path(v).lexically_normal() == "/")
           return "the profile folder must not be the file system's root";
         s.profile = v;
         return {};
       }},
      {"user-agent",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         s.userAgent = v;
         return {};
       }},
      {"locale",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         if (!isLanguageCode(v))
           return "not a language code such as \"en-US\"";
         s.locale = v;
         return {};
       }},
      {"accept-languages",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         if (!isLanguageList(v))
           return "not language codes separated by commas, such as \"de-CH,fr\"";
         s.acceptLanguages = v;
         return {};
       }},
      {"log-severity",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         // Stored before it is checked, which does no harm: on a refusal parse throws and the
         // settings are dropped.
         s.logSeverity = logSeverityNamed(v);
         if (!s.logSeverity)
           return "not one of verbose, info, warning, error, fatal, disable";
         return {};
       }},
      {"proxy-server",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         if (hasSpaceOrControl(v))
           return "a proxy server holds no spaces";
         s.proxyServer = v;
         return {};
       }},
      {"proxy-bypass-list",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         if (hasSpaceOrControl(v))
           return "a bypass list holds no spaces";
         s.proxyBypassList = v;
         return {};
       }},
      {"remote-debugging-port",
       [](RuntimeSettings& s, std::string_view v) -> std::string {
         const std::optional<int> port = portOf(v);
         // 0 is refused as well: debugging stays off by leaving the line out.
         if (!port)
           return "not a port from 1024 to 65535";
         s.remoteDebuggingPort = *port;
         return {};
       }},
  }};
  return kSetters;
}

// The pointer leads into the static table, so it stays valid; null for an unknown name.
const Setter* setterFor(std::string_view name) {
  for (const auto& [known, setter] : setters()) {
    if (known == name)
      return &setter;
  }
  return nullptr;
}

[[noreturn]] void refuse(size_t line, const std::string& why) {
  throw std::invalid_argument("line " + std::to_string(line) + " of the settings: " + why);
}

}  // namespace

RuntimeSettings RuntimeSettings::parse(std::string_view text) {
  RuntimeSettings settings;
  // Views into the caller's text, which stays in place while text itself is moved along.
  std::set<std::string_view> given;
  size_t number = 0;
  while (!text.empty()) {
    // Counted before blank lines and comments are skipped, so that an error names the line an
    // editor shows.
    ++number;
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // The last line may lack its line feed. npos + 1 would be 0 there, removing nothing and
    // looping for good.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Only a '#' in the first column makes a comment; nothing is trimmed.
    if (line.empty() || line.front() == '#')
      continue;
    // Split at the first '=', so the value may hold more: "proxy-server=http=host:80" gives
    // "http=host:80".
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos)
      refuse(number, "\"name=value\" expected");
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    const Setter* setter = setterFor(name);
    if (!setter)
      refuse(number, "unknown setting " + quoted(name));
    if (!given.insert(name).second)
      refuse(number, "\"" + std::string(name) + "\" is set twice");
    if (value.empty())
      refuse(number, "\"" + std::string(name) + "\" has no value");
    // Also refuses files with CR LF line ends, as the carriage return stays in the value.
    for (char c : value) {
      if (isControl(c))
        refuse(number, "\"" + std::string(name) + "\" holds a control character");
    }
    const std::string wrong = (*setter)(settings, value);
    if (!wrong.empty())
      refuse(number, "\"" + std::string(name) + "\" is " + quoted(value) + ": " + wrong);
  }
  return settings;
}

RuntimeSettings RuntimeSettings::read(const std::string& extractionDir) {
  const std::string path = extractionDir.empty() || extractionDir.back() == '/'
                               ? extractionDir + "settings"
                               : extractionDir + "/settings";
  // Non-blocking, so that a FIFO put there cannot hold the start up.
  const OwnedFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) {
    // Only a missing file means defaults; one that exists but may not be opened is an error, so
    // that its settings are not silently ignored.
    if (errno == ENOENT)
      return {};
    throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
  }
  struct stat info {};
  // Asks the open descriptor and not the path, so the file checked is the one read. A folder opens
  // for reading too and is refused here.
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
    throw std::runtime_error(path + " is not a file");
  // One byte over the limit: 65536 bytes are accepted, and a 65537th shows that the file is too
  // large without reading on.
  std::string text(kMaxFileSize + 1, '\0');
  size_t size = 0;
  while (size < text.size()) {
    // A read may bring less than asked, so it goes on behind what is there until the end or a full
    // buffer.
    const ssize_t got = ::read(file.get(), text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    if (got == 0)
      break;
    size += static_cast<size_t>(got);
  }
  if (size > kMaxFileSize)
    throw std::invalid_argument(path + " is larger than " + std::to_string(kMaxFileSize) +
                                " bytes");
  // Without this the unused zero bytes would be parsed as part of the last line.
  text.resize(size);
  return parse(text);
}

}  // namespace ondrel

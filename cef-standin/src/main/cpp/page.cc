/*
 * Turns a URL into the simulated page it stands for: a colour, a popup, an animation with its
 * frame rate, or a load error. Page::FromUrl tries the standin: forms first, then .invalid hosts,
 * and gives any other URL a plain page coloured by its text; an empty URL keeps the white default.
 */
#include "page.h"

#include "net_errors.h"

#include <cstdlib>
#include <string_view>

namespace standin {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

uint32_t ColorFromText(std::string_view text) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : text)
    hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  // The low 24 bits become the colour under full alpha, so a URL gets the same opaque colour each
  // time.
  return 0xFF000000u | (hash & 0x00FFFFFFu);
}

bool ParseHexColor(std::string_view hex, uint32_t& color) {
  if (hex.size() != 6)
    return false;
  char* end = nullptr;
  std::string text(hex);
  unsigned long value = std::strtoul(text.c_str(), &end, 16);
  // A character that is not hex stops strtoul before the end, which rejects the whole text.
  if (*end != '\0')
    return false;
  color = 0xFF000000u | static_cast<uint32_t>(value);
  return true;
}

int FpsFromQuery(std::string_view url, int default_fps) {
  size_t at = url.find("?fps=");
  if (at != std::string_view::npos && url.substr(at + 5) == "max")
    return Page::kUnpaced;
  if (at != std::string_view::npos) {
    // atoi stops at the first non-digit, so "?fps=60&x" gives 60. Values outside 1 to 1000, such
    // as 0 or 2000, fall through to the default.
    int fps = std::atoi(std::string(url.substr(at + 5)).c_str());
    if (fps >= 1 && fps <= 1000)
      return fps;
  }
  return default_fps > 0 ? default_fps : 30;
}

}  // namespace

std::string_view HostOf(std::string_view url) {
  size_t start = url.find("://");
  if (start == std::string_view::npos)
    return {};
  std::string_view rest = url.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  size_t at = rest.rfind('@');
  if (at != std::string_view::npos)
    rest = rest.substr(at + 1);
  return rest.substr(0, rest.find(':'));
}

Page Page::FromUrl(const std::string& url, int default_fps) {
  Page page;
  std::string_view view(url);
  if (view.empty())
    return page;
  if (StartsWith(view, "standin:color/")) {
    // The prefix is 14 characters long. What follows is read as RRGGBB, and if that fails the
    // whole URL is hashed instead.
    if (!ParseHexColor(view.substr(14), page.color))
      page.color = ColorFromText(view);
    return page;
  }
  if (StartsWith(view, "standin:error/")) {
    page.error = NetErrorByName(std::string(view.substr(14)));
    return page;
  }
  if (view == "standin:popup")
    return Page{Kind::kPopup};
  if (view == "standin:animate" || StartsWith(view, "standin:animate?")) {
    page.kind = Kind::kAnimate;
    page.color = kAnimateColor;
    page.fps = FpsFromQuery(view, default_fps);
    return page;
  }
  if (EndsWith(HostOf(view), ".invalid")) {
    page.error = ERR_NAME_NOT_RESOLVED;
    return page;
  }
  page.color = ColorFromText(view);
  return page;
}

bool Page::IsSimulated(const std::string& url) {
  std::string_view view(url);
  return StartsWith(view, "standin:") || EndsWith(HostOf(view), ".invalid");
}

}  // namespace standin

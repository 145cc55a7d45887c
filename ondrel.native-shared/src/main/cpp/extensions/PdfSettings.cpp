/*
 * Turns a JSON object of PDF options into CEF's print settings, and checks where the PDF would be
 * written. Both public functions report through text: an empty string means success, anything else
 * is a message naming what is wrong. Reading goes from the JSON text as a whole, to each member by
 * name, and then to the rules that join several members. The helpers write straight into the
 * caller's settings, so the last checks read what the earlier steps stored there.
 */
#include "PdfSettings.h"

#include <sys/stat.h>

#include <cctype>
#include <limits>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "QuotedValue.h"
#include "include/internal/cef_string.h"

namespace ondrel {
namespace {

using Json = nlohmann::json;

// Chromium's limits: a scale of 0.1 to 2 (print_to_pdf's pdf_print_utils.cc),
// and pages PDF can hold: from 3 by 3 units of 1/72 inch to 14,400 by 14,400
// (PDF 1.7's implementation limits). A paper side below about 1e-8 inches
// fails a check in Chromium and ends its browser process, CEF's own.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 2.0;
// 1/24 inch, about 0.0417. The 3.0 matters: 3 / 72 in whole numbers would be 0.
constexpr double kMinPaperInches = 3.0 / 72;
// 14,400 units / 72 = 200 inches; it bounds margins as well as paper sides.
constexpr double kMaxInches = 200.0;
// Chromium's "default" margin, 1 cm, on a side not given.
constexpr double kDefaultMarginInches = 1 / 2.54;
// Stands in for a paper side that is not above 0, so the room left by the margins can be worked
// out without a given size.
constexpr double kLetterWidth = 8.5;
constexpr double kLetterHeight = 11;

// |paper| picks the lower bound: a margin may be 0, a paper side may not. |inches| is written
// before the range is checked, so it holds the refused number after an error.
std::string inchesOf(const Json& value, const std::string& name, double& inches, bool paper) {
  if (!value.is_number())
    return name + " must be a number of inches";
  inches = value.get<double>();
  const double least = paper ? kMinPaperInches : 0;
  if (!(inches >= least && inches <= kMaxInches))
    return name + (paper ? " must be 1/24 (3 points) or more" : " must be 0 or more") +
           " and at most 200 inches";
  return {};
}

// Chromium refuses a page its margins leave no room on ("content area is
// empty"); the margins apply to the paper as turned for landscape.
std::string checkRoomLeft(const CefPdfPrintSettings& settings) {
  if (settings.margin_type == PDF_PRINT_MARGIN_NONE)
    return {};
  // A negative side, as readMargins leaves for one not given, counts as 1 / 2.54, about 0.39
  // inches; so does each side when the margins are not custom.
  const auto margin = [&settings](double side) {
    return settings.margin_type == PDF_PRINT_MARGIN_CUSTOM && side >= 0 ? side
                                                                        : kDefaultMarginInches;
  };
  double width = settings.paper_width > 0 ? settings.paper_width : kLetterWidth;
  double height = settings.paper_height > 0 ? settings.paper_height : kLetterHeight;
  // An 8.5 by 11 page in landscape is 11 wide and 8.5 high, so left and right are measured against
  // 11.
  if (settings.landscape)
    std::swap(width, height);
  // Margins that use up the width exactly are refused too: 4.25 + 4.25 on 8.5 leaves nothing to
  // print on.
  if (margin(settings.margin_left) + margin(settings.margin_right) >= width)
    return "the left and right margins leave no room on a page " + Json(width).dump() +
           " inches wide";
  if (margin(settings.margin_top) + margin(settings.margin_bottom) >= height)
    return "the top and bottom margins leave no room on a page " + Json(height).dump() +
           " inches high";
  return {};
}

std::string readMargins(const Json& margins, CefPdfPrintSettings& settings) {
  if (margins == "default") {
    settings.margin_type = PDF_PRINT_MARGIN_DEFAULT;
    return {};
  }
  if (margins == "none") {
    settings.margin_type = PDF_PRINT_MARGIN_NONE;
    return {};
  }
  if (!margins.is_object())
    return "margins must be \"default\", \"none\" or {\"top\", \"right\", \"bottom\", \"left\"}";
  // Set before the sides are read, because checkRoomLeft heeds their values only under the custom
  // type.
  settings.margin_type = PDF_PRINT_MARGIN_CUSTOM;
  const std::pair<const char*, double*> sides[] = {{"top", &settings.margin_top},
                                                   {"right", &settings.margin_right},
                                                   {"bottom", &settings.margin_bottom},
                                                   {"left", &settings.margin_left}};
  for (const auto& [name, value] : margins.items()) {
    double* side = nullptr;
    for (const auto& [known, field] : sides) {
      if (name == known)
        side = field;
    }
    if (!side)
      return "unknown margin " + ondrel::quoted(name) + " (top, right, bottom, left)";
    if (std::string why = inchesOf(value, "margin " + name, *side, false); !why.empty())
      return why;
  }
  // A side not given keeps Chromium's default, as CEF reads a negative one.
  for (const auto& [name, field] : sides) {
    // {"top": 0.5} leaves right, bottom and left at -1. Without this they would keep whatever
    // |settings| held, and a 0 there would mean no margin.
    if (!margins.contains(name))
      *field = -1;
  }
  return {};
}

// The first name an object of |json| gives twice, if any: JSON's readers
// differ on which of the two counts, so neither does.
std::optional<std::string> repeatedName(const std::string& json) {
  // One set of names for each object still open, the innermost last. The same name in an outer and
  // an inner object is therefore no repeat, while {"margins": {"top": 1, "top": 2}} yields "top".
  std::vector<std::set<std::string>> objects;
  std::optional<std::string> repeated;
  const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::object_start)
      objects.emplace_back();
    else if (event == Json::parse_event_t::object_end && !objects.empty())
      objects.pop_back();
    else if (event == Json::parse_event_t::key && !objects.empty() && !repeated &&
             !objects.back().insert(parsed.get<std::string>()).second)
      repeated = parsed.get<std::string>();
    // True keeps each value; a root dropped by false would look like a failed parse below.
    return true;
  };
  if (Json::parse(json, watch, false).is_discarded())
    return std::nullopt;
  return repeated;
}

std::string trimmed(const std::string& text) {
  constexpr char kBlanks[] = " \t\n\v\f\r";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos)
    return {};
  // For " 3 " both searches give index 1, so the length is 1 - 1 + 1 = 1.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// A page number: digits; -1 for anything else.
long pageOf(const std::string& text) {
  // Nine digits at most, 999,999,999, fit even a 32-bit long, so std::stol below cannot throw for
  // a number out of range.
  if (text.empty() || text.size() > 9)
    return -1;
  for (const char c : text) {
    // The cast is needed because std::isdigit is undefined for a negative char, which a byte of
    // non-ASCII text can be.
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return -1;
  }
  return std::stol(text);
}

// Chromium's syntax (print_to_pdf's TextPageRangesToPageRanges): ranges
// apart by commas, blanks around them ignored, each "N", "N-M", "N-" or
// "-M", pages counted from 1, none ending before it starts. Chromium fails
// the PDF on any other with only "Page range syntax error" in its log; which
// pages the document has is known only once it prints.
std::string checkPageRanges(const std::string& ranges) {
  const std::string named = "pageRanges " + ondrel::quoted(ranges) + ": ";
  const std::string example = " (pages from 1, such as \"1-3,5\" or \"4-\")";
  size_t start = 0;
  // |start| may equal the size, after a trailing comma or for an empty string; that gives one last
  // empty piece. The step to |end| + 1 then passes the size and ends the loop.
  while (start <= ranges.size()) {
    size_t end = ranges.find(',', start);
    if (end == std::string::npos)
      end = ranges.size();
    const std::string range = trimmed(ranges.substr(start, end - start));
    start = end + 1;
    // Empty pieces are skipped, so "1,,3" passes, and so does an empty string, which is what
    // settings without pageRanges give.
    if (range.empty())
      continue;
    const size_t dash = range.find('-');
    long from = 0;
    long to = 0;
    if (dash == std::string::npos) {
      from = to = pageOf(range);
    } else if (range.find('-', dash + 1) == std::string::npos && range != "-") {
      // An open end gets a bound that keeps the order check below valid: "4-" becomes 4 to the
      // largest long, "-3" becomes 1 to 3. A second dash, as in "1-2-3", or a lone "-" goes to the
      // branch below.
      const std::string left = trimmed(range.substr(0, dash));
      const std::string right = trimmed(range.substr(dash + 1));
      from = left.empty() ? 1 : pageOf(left);
      to = right.empty() ? std::numeric_limits<long>::max() : pageOf(right);
    } else {
      from = -1;
    }
    if (from < 0 || to < 0)
      return named + ondrel::quoted(range) + " is not a page or a range of pages" + example;
    // Comes after the test for -1, so "0" and "0-2" get this plainer message.
    if (from == 0 || to == 0)
      return named + "pages count from 1";
    if (from > to)
      return named + ondrel::quoted(range) + " ends before it starts";
  }
  return {};
}

}  // namespace

std::string checkPdfFolder(const std::string& path) {
  struct stat info {};
  // Only an existing folder is refused here; a path with nothing at it yet, or with a plain file,
  // goes on to the check of its folder.
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return "path " + ondrel::quoted(path) + " is a folder, not a file";
  const size_t slash = path.rfind('/');
  // "/tmp/out.pdf" gives "/tmp"; "/out.pdf" has its only slash at 0, where substr would give an
  // empty name, so the root is named instead.
  const std::string folder = slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
  if (::stat(folder.c_str(), &info) != 0)
    return "the folder " + ondrel::quoted(folder) + " for the PDF does not exist";
  if (!S_ISDIR(info.st_mode))
    return ondrel::quoted(folder) + ", where the PDF would go, is not a folder";
  return {};
}

// After an error |settings| keeps the members written before it, so it is complete only when the
// result is empty.
std::string readPdfSettings(const std::string& json, CefPdfPrintSettings& settings) {
  const Json parsed = Json::parse(json, nullptr, false);
  if (parsed.is_discarded())
    return "the PDF settings are not JSON (a number out of range, say)";
  // The text is parsed a second time because |parsed| holds one value for each name and can no
  // longer show a repeat.
  if (const std::optional<std::string> name = repeatedName(json))
    return "the PDF settings give " + ondrel::quoted(*name) + " twice";
  if (!parsed.is_object())
    return "the PDF settings must be a JSON object";
  const std::pair<const char*, int*> flags[] = {
      {"landscape", &settings.landscape},
      {"printBackground", &settings.print_background},
      {"displayHeaderFooter", &settings.display_header_footer},
      {"preferCssPageSize", &settings.prefer_css_page_size},
      {"generateTaggedPdf", &settings.generate_tagged_pdf},
      {"generateDocumentOutline", &settings.generate_document_outline}};
  const std::pair<const char*, cef_string_t*> texts[] = {
      {"pageRanges", &settings.page_ranges},
      {"headerTemplate", &settings.header_template},
      {"footerTemplate", &settings.footer_template}};
  // Json keeps an object's names sorted, so of several mistakes the first by name is reported, not
  // the first in the text.
  for (const auto& [name, value] : parsed.items()) {
    bool known = false;
    for (const auto& [flag, field] : flags) {
      if (name != flag)
        continue;
      // A null is refused like any other wrong type; an option is left out by not naming it.
      if (!value.is_boolean())
        return name + " must be true or false";
      *field = value.get<bool>() ? 1 : 0;
      known = true;
    }
    for (const auto& [text, field] : texts) {
      if (name != text)
        continue;
      if (!value.is_string())
        return name + " must be a string";
      CefString view(field);  // Writes into the settings' own member.
      view = value.get<std::string>();
      known = true;
    }
    if (known)
      continue;
    if (name == "scale") {
      if (!value.is_number() || !(value.get<double>() >= kMinScale) ||
          !(value.get<double>() <= kMaxScale))
        return "scale must be a number from 0.1 to 2";
      settings.scale = value.get<double>();
    } else if (name == "paperWidth" || name == "paperHeight") {
      double& side = name == "paperWidth" ? settings.paper_width : settings.paper_height;
      if (std::string why = inchesOf(value, name, side, true); !why.empty())
        return why;
    } else if (name == "margins") {
      if (std::string why = readMargins(value, settings); !why.empty())
        return why;
    } else {
      // Refused rather than skipped, so that a misspelt option does not silently leave its default
      // in force.
      return "unknown PDF setting " + ondrel::quoted(name);
    }
  }
  // Checked after the loop, once both sides had their chance to be read. An accepted side is at
  // least 1/24, so above 0 means given.
  if ((settings.paper_width > 0) != (settings.paper_height > 0))
    return "paperWidth and paperHeight go together";
  if (std::string why = checkPageRanges(CefString(&settings.page_ranges).ToString()); !why.empty())
    return why;
  // Needs the final paper, landscape and margins together, whichever order they were read in.
  return checkRoomLeft(settings);
}

}  // namespace ondrel

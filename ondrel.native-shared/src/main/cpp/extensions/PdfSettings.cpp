#include "PdfSettings.h"

#include <nlohmann/json.hpp>

#include "include/internal/cef_string.h"

namespace ondrel {
namespace {

using Json = nlohmann::json;

// Chromium's limits: a scale of 0.1 to 2, and no page wider or margin larger
// than a sheet of paper could be.
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 2.0;
constexpr double kMaxInches = 200.0;

std::string inchesOf(const Json& value, const std::string& name, double& inches, bool positive) {
  if (!value.is_number())
    return name + " must be a number of inches";
  inches = value.get<double>();
  if (!(inches >= 0 && inches <= kMaxInches) || (positive && inches == 0))
    return name + " must be " + (positive ? "above 0" : "0 or more") + " and at most 200 inches";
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
      return "unknown margin \"" + name + "\" (top, right, bottom, left)";
    if (std::string why = inchesOf(value, "margin " + name, *side, false); !why.empty())
      return why;
  }
  // A side not given keeps Chromium's default, as CEF reads a negative one.
  for (const auto& [name, field] : sides) {
    if (!margins.contains(name))
      *field = -1;
  }
  return {};
}

}  // namespace

std::string readPdfSettings(const std::string& json, CefPdfPrintSettings& settings) {
  const Json parsed = Json::parse(json, nullptr, false);
  if (parsed.is_discarded())
    return "the PDF settings are not JSON (a number out of range, say)";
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
  for (const auto& [name, value] : parsed.items()) {
    bool known = false;
    for (const auto& [flag, field] : flags) {
      if (name != flag)
        continue;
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
      return "unknown PDF setting \"" + name + "\"";
    }
  }
  if ((settings.paper_width > 0) != (settings.paper_height > 0))
    return "paperWidth and paperHeight go together";
  return {};
}

}  // namespace ondrel

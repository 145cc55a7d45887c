#include "chromium_page.h"

#include <cctype>
#include <cstdio>

#include "log.h"
#include "net_errors.h"

namespace standin {
namespace {

// DevTools' modifier bits from CEF's event flags.
int DevToolsModifiers(uint32_t flags) {
  return ((flags & EVENTFLAG_ALT_DOWN) ? 1 : 0) |
         ((flags & EVENTFLAG_CONTROL_DOWN) ? 2 : 0) |
         ((flags & EVENTFLAG_COMMAND_DOWN) ? 4 : 0) |
         ((flags & EVENTFLAG_SHIFT_DOWN) ? 8 : 0);
}

// The buttons held, as DevTools' bit mask.
int DevToolsButtons(uint32_t flags) {
  return ((flags & EVENTFLAG_LEFT_MOUSE_BUTTON) ? 1 : 0) |
         ((flags & EVENTFLAG_RIGHT_MOUSE_BUTTON) ? 2 : 0) |
         ((flags & EVENTFLAG_MIDDLE_MOUSE_BUTTON) ? 4 : 0);
}

const char* ButtonName(cef_mouse_button_type_t button) {
  switch (button) {
    case MBT_MIDDLE:
      return "middle";
    case MBT_RIGHT:
      return "right";
    default:
      return "left";
  }
}

bool HasScheme(const std::string& url, const char* scheme) {
  return url.rfind(scheme, 0) == 0;
}

// Chromium takes a data: URL only percent-encoded: a raw "#" would end it.
std::string EncodeDataUrl(const std::string& url) {
  if (!HasScheme(url, "data:"))
    return url;
  const size_t comma = url.find(',');
  if (comma == std::string::npos)
    return url;
  std::string out = url.substr(0, comma + 1);
  for (size_t i = comma + 1; i < url.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    const bool escaped = c == '%' && i + 2 < url.size() && std::isxdigit(url[i + 1]) &&
                         std::isxdigit(url[i + 2]);
    if (escaped || (c > 0x20 && c < 0x7F && c != '#' && c != '%' && c != '"' &&
                    c != '<' && c != '>' && c != '`')) {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace

std::shared_ptr<ChromiumPage> ChromiumPage::Open(ChromiumEngine& engine,
                                                 ChromiumPageClient& client,
                                                 const ViewGeometry& geometry) {
  std::shared_ptr<ChromiumPage> page(new ChromiumPage(engine, client, geometry));
  page->Attach();
  return page;
}

ChromiumPage::ChromiumPage(ChromiumEngine& engine, ChromiumPageClient& client,
                           const ViewGeometry& geometry)
    : engine_(engine), client_(&client), geometry_(geometry) {}

ChromiumPage::~ChromiumPage() {
  Close();
}

ChromiumEngine::Reply ChromiumPage::Guarded(
    std::function<void(ChromiumPage&, const Json&, const std::string&)> reply) {
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  return [weak, reply = std::move(reply)](const Json& result, const std::string& error) {
    std::shared_ptr<ChromiumPage> page = weak.lock();
    if (page && page->client_)
      reply(*page, result, error);
  };
}

void ChromiumPage::Send(const std::string& method, Json params,
                        ChromiumEngine::Reply reply) {
  engine_.Send(method, std::move(params), session_, std::move(reply));
}

void ChromiumPage::Attach() {
  engine_.Send(
      "Target.createTarget",
      {{"url", "about:blank"},
       {"width", std::max(1, geometry_.width)},
       {"height", std::max(1, geometry_.height)}},
      "",
      Guarded([](ChromiumPage& page, const Json& result, const std::string& error) {
        if (!error.empty()) {
          page.FailLoad(ERR_FAILED, NetErrorText(ERR_FAILED));
          return;
        }
        page.target_id_ = result.value("targetId", std::string());
        page.engine_.Send(
            "Target.attachToTarget", {{"targetId", page.target_id_}, {"flatten", true}}, "",
            page.Guarded([](ChromiumPage& page, const Json& result, const std::string& error) {
              if (!error.empty()) {
                page.FailLoad(ERR_FAILED, NetErrorText(ERR_FAILED));
                return;
              }
              page.session_ = result.value("sessionId", std::string());
              std::weak_ptr<ChromiumPage> weak = page.weak_from_this();
              page.engine_.Listen(page.session_, [weak](const std::string& method,
                                                        const Json& params) {
                if (auto alive = weak.lock())
                  alive->OnEvent(method, params);
              });
              page.Send("Page.enable", Json::object());
              page.Send("Network.enable", Json::object());
              page.ApplyGeometry();
              if (page.waiting_url_) {
                const std::string url = *page.waiting_url_;
                page.waiting_url_.reset();
                page.Navigate(url);
              }
            }));
      }));
}

void ChromiumPage::ApplyGeometry() {
  Send("Emulation.setDeviceMetricsOverride",
       {{"width", std::max(1, geometry_.width)},
        {"height", std::max(1, geometry_.height)},
        {"deviceScaleFactor", geometry_.scale},
        {"mobile", false}});
  Send("Page.stopScreencast", Json::object());
  Send("Page.startScreencast",
       {{"format", "png"},
        {"maxWidth", std::max(1, geometry_.pixel_width)},
        {"maxHeight", std::max(1, geometry_.pixel_height)},
        {"everyNthFrame", 1}});
}

void ChromiumPage::Navigate(const std::string& url) {
  shown_ = true;
  url_ = url;
  if (session_.empty()) {
    waiting_url_ = url;
    return;
  }
  failed_ = false;
  http_status_ = 0;
  Send("Page.navigate", {{"url", EncodeDataUrl(url)}},
       Guarded([url](ChromiumPage& page, const Json& result, const std::string& error) {
         if (page.url_ != url)
           return;  // A later navigation took over.
         const std::string text = error.empty() ? result.value("errorText", std::string())
                                                : NetErrorText(ERR_FAILED);
         if (!text.empty())
           page.FailLoad(NetErrorByName(text), text);
       }));
}

void ChromiumPage::Reload(bool ignore_cache) {
  shown_ = true;
  failed_ = false;
  Send("Page.reload", {{"ignoreCache", ignore_cache}});
}

void ChromiumPage::Resize(const ViewGeometry& geometry) {
  geometry_ = geometry;
  if (!session_.empty())
    ApplyGeometry();
}

void ChromiumPage::Mouse(const char* type, int x, int y, uint32_t modifiers,
                         cef_mouse_button_type_t button, int click_count) {
  if (session_.empty())
    return;
  const bool moved = std::string(type) == "mouseMoved";
  Send("Input.dispatchMouseEvent",
       {{"type", type},
        {"x", x},
        {"y", y},
        {"modifiers", DevToolsModifiers(modifiers)},
        {"buttons", DevToolsButtons(modifiers)},
        {"button", moved ? "none" : ButtonName(button)},
        {"clickCount", moved ? 0 : click_count}});
}

void ChromiumPage::Wheel(int x, int y, uint32_t modifiers, int delta_x, int delta_y) {
  if (session_.empty())
    return;
  // CEF's positive deltas scroll up and left, DevTools' down and right.
  Send("Input.dispatchMouseEvent", {{"type", "mouseWheel"},
                                    {"x", x},
                                    {"y", y},
                                    {"modifiers", DevToolsModifiers(modifiers)},
                                    {"deltaX", -delta_x},
                                    {"deltaY", -delta_y}});
}

void ChromiumPage::StartLoad() {
  if (loading_ || !client_)
    return;
  loading_ = true;
  client_->OnChromiumLoadStart();
}

void ChromiumPage::FailLoad(cef_errorcode_t code, const std::string& text) {
  if (!client_ || failed_)
    return;
  StartLoad();
  failed_ = true;
  client_->OnChromiumLoadError(code, text, url_);
}

void ChromiumPage::OnEvent(const std::string& method, const Json& params) {
  if (!client_)
    return;
  const bool main_frame = params.value("frameId", std::string()) == target_id_;
  if (method == "Page.screencastFrame") {
    if (shown_)
      client_->OnChromiumFrame(params.value("data", std::string()));
    Send("Page.screencastFrameAck", {{"sessionId", params.value("sessionId", 0)}});
  } else if (method == "Page.frameStartedLoading" && main_frame && shown_) {
    StartLoad();
  } else if (method == "Network.responseReceived" && main_frame &&
             params.value("type", std::string()) == "Document") {
    http_status_ = params.value("response", Json::object()).value("status", 0);
  } else if (method == "Page.javascriptDialogOpening") {
    DismissDialog(params.value("type", std::string()));
  } else if (method == "Page.frameStoppedLoading" && main_frame && loading_) {
    loading_ = false;
    // data:, file: and about: documents have no HTTP status of their own.
    const int status = http_status_ != 0 ? http_status_ : 200;
    client_->OnChromiumLoadStop(failed_ ? std::nullopt : std::optional<int>(status));
  }
}

void ChromiumPage::DismissDialog(const std::string& type) {
  // As windowless CEF without a dialog handler: the renderer waits for an
  // answer, so the page would freeze for good without one.
  SLOG_ERROR << "a " << type
             << " dialog needs a parent window for its default implementation; "
                "windowless, it is dismissed";
  Send("Page.handleJavaScriptDialog", {{"accept", type == "beforeunload"}});
}

void ChromiumPage::Close() {
  if (!client_)
    return;
  client_ = nullptr;
  if (!session_.empty())
    engine_.Forget(session_);
  if (!target_id_.empty())
    engine_.Send("Target.closeTarget", {{"targetId", target_id_}}, "");
}

}  // namespace standin

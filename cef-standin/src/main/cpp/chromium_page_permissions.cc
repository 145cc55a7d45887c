// ChromiumPage's permissions: what its documents ask, and how the answer
// reaches them as it reaches a page of CEF's.
#include "chromium_page.h"
#include "hidden_names.h"
#include "log.h"
#include "page_scripts.h"
#include "permission_prompts.h"

namespace standin {
namespace {

// Chromium's names of what a request asks (Browser.setPermission's).
std::vector<std::string> ChromiumPermissionsOf(const PermissionRequest& request) {
  if (request.kind == "media") {
    std::vector<std::string> names;
    if (request.audio)
      names.push_back("microphone");
    if (request.video)
      names.push_back("camera");
    return names;
  }
  if (request.kind == "clipboard")
    return {"clipboard-read"};
  return {request.kind};
}

}  // namespace

std::string ChromiumPage::WatchPermissions() {
  PermissionDecisions::Get().Watch(weak_from_this());
  std::string script = Hidden(kPermissionScript);
  const std::string placeholder = kPermissionDecisionsPlaceholder;
  script.replace(script.find(placeholder), placeholder.size(),
                 PermissionDecisions::Get().ByOrigin().dump());
  return script;
}

void ChromiumPage::OnPermissionAsked(int context_id, const std::string& payload) {
  const Json asked = Json::parse(payload, nullptr, false);
  const auto origin = context_origins_.find(context_id);
  if (!asked.is_object() || !asked.contains("id") || !asked["id"].is_number_integer() ||
      origin == context_origins_.end())
    return;
  PermissionRequest request;
  request.context_id = context_id;
  request.id = asked["id"].get<int64_t>();
  request.kind = asked.value("kind", std::string());
  request.audio = asked.value("audio", false);
  request.video = asked.value("video", false);
  // As CEF hands it over: the origin's URL, ending in "/".
  request.origin = origin->second + "/";
  client_->OnPagePermissionRequest(request);
}

void ChromiumPage::AnswerPermission(const PermissionRequest& request, const std::string& outcome) {
  // The document that asked went: CEF's callback does nothing now, its
  // request went with the frame (media_access_query.cc).
  if (!context_origins_.contains(request.context_id))
    return;
  std::weak_ptr<ChromiumPage> weak = weak_from_this();
  auto answer = [weak, request, outcome](const Json&, const std::string&) {
    if (auto page = weak.lock())
      page->Send("Runtime.evaluate",
                 {{"expression", Hidden(kPermissionAnswer) + "(" + std::to_string(request.id) +
                                     ", " + Json(outcome).dump() + ")"},
                  {"contextId", request.context_id}});
  };
  if (outcome == "default") {
    answer(Json(), "");
    return;
  }
  // Chromium's own state follows (navigator.permissions.query, and the
  // clipboard or camera it then lets the page use), for this permission
  // alone: Browser.grantPermissions would take back the origin's others.
  std::vector<std::string> names = ChromiumPermissionsOf(request);
  if (names.empty()) {
    answer(Json(), "");
    return;
  }
  auto remaining = std::make_shared<size_t>(names.size());
  for (const std::string& name : names) {
    engine_.Send(
        "Browser.setPermission",
        {{"permission", {{"name", name}}}, {"setting", outcome}, {"origin", request.origin}}, "",
        [remaining, answer](const Json& result, const std::string& error) {
          if (!error.empty())
            SLOG_WARNING << "Chromium took no permission: " << error;
          if (--*remaining == 0)
            answer(result, error);
        });
  }
}

void ChromiumPage::PermissionKnown(const std::string& origin,
                                   const std::string& kind,
                                   const std::string& state) {
  const std::string known =
      Hidden(kPermissionKnown) + "(" + Json(kind).dump() + ", " + Json(state).dump() + ")";
  Send("Page.addScriptToEvaluateOnNewDocument",
       {{"source", "if (location.origin === " + Json(origin).dump() + ") " + known}});
  for (const auto& [context_id, context_origin] : context_origins_) {
    if (context_origin == origin)
      Send("Runtime.evaluate", {{"expression", known}, {"contextId", context_id}});
  }
}

}  // namespace standin

#include "PagePermissions.h"

#include <span>
#include <utility>

#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

struct NamedBit {
  uint32_t bit;
  const char* name;
};

// Both desktop bits carry the same name, so a request for screen sound and picture reads "screen"
// once: add() drops the second.
constexpr NamedBit kMediaNames[] = {
    {CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE, "microphone"},
    {CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE, "camera"},
    {CEF_MEDIA_PERMISSION_DESKTOP_AUDIO_CAPTURE, "screen"},
    {CEF_MEDIA_PERMISSION_DESKTOP_VIDEO_CAPTURE, "screen"},
};

constexpr NamedBit kPromptNames[] = {
    {CEF_PERMISSION_TYPE_CAMERA_STREAM, "camera"},
    {CEF_PERMISSION_TYPE_MIC_STREAM, "microphone"},
    {CEF_PERMISSION_TYPE_GEOLOCATION, "geolocation"},
    {CEF_PERMISSION_TYPE_NOTIFICATIONS, "notifications"},
    {CEF_PERMISSION_TYPE_CLIPBOARD, "clipboard-read"},
};

// Appends a name unless it is there. The commas around both sides make only whole names match:
// "screen" is found in ",camera,screen," and is not added again.
void add(std::string& names, const char* name) {
  if ((',' + names + ',').find(std::string(",") + name + ",") != std::string::npos)
    return;
  if (!names.empty())
    names += ',';
  names += name;
}

}  // namespace

std::string permissionNames(bool media, uint32_t requested) {
  std::string names;
  uint32_t named = 0;
  const std::span<const NamedBit> table =
      media ? std::span<const NamedBit>(kMediaNames) : std::span<const NamedBit>(kPromptNames);
  for (const NamedBit& n : table) {
    if (requested & n.bit) {
      add(names, n.name);
      named |= n.bit;
    }
  }
  // Bits without a table entry become a single "other", however many there are; a mask of 0 gives
  // an empty string.
  if (requested & ~named)
    add(names, "other");
  return names;
}

bool PagePermissions::wanted() const {
  auto listener = events->eventListener();
  if (listener && listener->decidesPermissions())
    return true;
  // CEF tells the end of a prompt only to the handler it has then.
  std::lock_guard<std::mutex> guard(lock);
  return !prompts.empty();
}

// Just one of the two callbacks is set, and that tells the kind. Media access is granted with the
// very mask that was asked for, so a part of a request cannot be granted.
void PagePermissions::Waiting::answer(bool allow) {
  if (media) {
    if (allow)
      media->Continue(requested);
    else
      media->Cancel();
  } else {
    prompt->Continue(allow ? CEF_PERMISSION_RESULT_ACCEPT : CEF_PERMISSION_RESULT_DENY);
  }
}

void PagePermissions::Waiting::ignore() {
  if (media)
    media->Cancel();
  else
    prompt->Continue(CEF_PERMISSION_RESULT_IGNORE);
}

bool PagePermissions::answer(int64_t permissionId, bool allow) {
  CefRefPtr<Waiting> asked = waiting.take(permissionId);
  if (!asked)
    return false;
  asked->answer(allow);  // No lock held.
  return true;
}

void PagePermissions::refuseWaiting() {
  // Not denied: a prompt's denial stays with its origin.
  for (auto& [id, asked] : waiting.takeAll())
    asked->ignore();
}

bool PagePermissions::decides() const {
  auto listener = events->eventListener();
  return listener && listener->decidesPermissions();
}

void PagePermissions::answerUnwanted() {
  if (!decides())
    refuseWaiting();
}

void PagePermissions::documentCommitted() {
  CEF_REQUIRE_UI_THREAD();
  auto gone = waiting.takeIf([](const Waiting& asked) { return asked.isMedia(); });
  auto listener = events->eventListener();
  for (auto& [id, asked] : gone) {
    asked->ignore();  // Does nothing now; let go, it would do the same.
    if (listener)
      listener->onPermissionDismissed(id);
  }
}

bool PagePermissions::tell(CefRefPtr<Waiting> asked,
                           const CefString& origin,
                           bool media,
                           uint32_t requestedPermissions,
                           std::optional<uint64_t> promptId) {
  auto listener = events->eventListener();
  if (!listener || !listener->decidesPermissions())
    return false;  // CEF's own handling: refused.
  const int64_t permissionId = waiting.keep(asked);
  if (promptId) {
    std::lock_guard<std::mutex> guard(lock);
    prompts[*promptId] = permissionId;
  }
  // Taken away while it was kept, it is answered as CEF's own handling
  // would: answerUnwanted may have looked before.
  if (!decides()) {
    if (CefRefPtr<Waiting> kept = waiting.take(permissionId))
      kept->ignore();
    return true;
  }
  listener->onPermissionRequest(permissionId, origin.ToString(),
                                permissionNames(media, requestedPermissions));
  return true;
}

bool PagePermissions::OnRequestMediaAccessPermission(CefRefPtr<CefBrowser>,
                                                     CefRefPtr<CefFrame>,
                                                     const CefString& requestingOrigin,
                                                     uint32_t requestedPermissions,
                                                     CefRefPtr<CefMediaAccessCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  return tell(new Waiting(callback, nullptr, requestedPermissions), requestingOrigin, true,
              requestedPermissions, std::nullopt);
}

bool PagePermissions::OnShowPermissionPrompt(CefRefPtr<CefBrowser>,
                                             uint64_t promptId,
                                             const CefString& requestingOrigin,
                                             uint32_t requestedPermissions,
                                             CefRefPtr<CefPermissionPromptCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  return tell(new Waiting(nullptr, callback, requestedPermissions), requestingOrigin, false,
              requestedPermissions, promptId);
}

void PagePermissions::OnDismissPermissionPrompt(CefRefPtr<CefBrowser>,
                                                uint64_t promptId,
                                                cef_permission_request_result_t) {
  CEF_REQUIRE_UI_THREAD();
  // CEF tells the end of every prompt: after an answer, and when it took the
  // prompt away unanswered (libcef/browser/permission_prompt.cc), whose
  // callback then does nothing.
  int64_t permissionId = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    auto found = prompts.find(promptId);
    if (found == prompts.end())
      return;
    permissionId = found->second;
    prompts.erase(found);
  }
  if (!waiting.take(permissionId))
    return;  // Answered.
  if (auto listener = events->eventListener())
    listener->onPermissionDismissed(permissionId);
}

}  // namespace ondrel

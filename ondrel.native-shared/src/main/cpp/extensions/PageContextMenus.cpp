/*
 * Hands CEF's request for a context menu to the embedder's listener and brings its choice back.
 * RunContextMenu copies the click's details and the visible items, keeps CEF's callback under an
 * id and tells the listener that id. The menu then stays pending until answer or cancelWaiting
 * takes the callback out and finishes it.
 */
#include "PageContextMenus.h"

#include <vector>

#include "include/wrapper/cef_helpers.h"

namespace ondrel {

bool PageContextMenus::wanted() const {
  auto listener = events->eventListener();
  return listener && listener->showsContextMenus();
}

bool PageContextMenus::RunContextMenu(CefRefPtr<CefBrowser>,
                                      CefRefPtr<CefFrame>,
                                      CefRefPtr<CefContextMenuParams> params,
                                      CefRefPtr<CefMenuModel> model,
                                      CefRefPtr<CefRunContextMenuCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  auto listener = events->eventListener();
  if (!listener || !listener->showsContextMenus())
    return false;  // CEF's own, which a windowless browser has not.
  ContextMenuTarget target;
  target.x = params->GetXCoord();
  target.y = params->GetYCoord();
  target.typeFlags = params->GetTypeFlags();
  target.mediaType = params->GetMediaType();
  target.mediaFlags = params->GetMediaStateFlags();
  target.editFlags = params->GetEditStateFlags();
  target.linkUrl = params->GetLinkUrl().ToString();
  target.sourceUrl = params->GetSourceUrl().ToString();
  target.pageUrl = params->GetPageUrl().ToString();
  target.frameUrl = params->GetFrameUrl().ToString();
  target.selectionText = params->GetSelectionText().ToString();
  target.titleText = params->GetTitleText().ToString();
  std::vector<ContextMenuItem> items;
  for (size_t i = 0; i < model->GetCount(); ++i) {
    if (!model->IsVisibleAt(i))
      continue;
    items.push_back({model->GetCommandIdAt(i), model->GetTypeAt(i), model->IsEnabledAt(i),
                     model->IsCheckedAt(i), model->GetLabelAt(i).ToString()});
  }
  // Kept before the listener hears of the menu, since it may answer from another thread at once.
  const int64_t menuId = waiting.keep(callback);
  // Taken away while it was kept, it closes: closeUnwanted may have looked before.
  listener = events->eventListener();
  if (!listener || !listener->showsContextMenus()) {
    // Nothing is left to take when another call has already removed the callback and finished it.
    if (CefRefPtr<CefRunContextMenuCallback> kept = waiting.take(menuId))
      kept->Cancel();
    // Still true: the callback was taken over and has been finished, so CEF must not go on with
    // the menu itself.
    return true;
  }
  listener->onContextMenu(menuId, target, items);
  return true;
}

bool PageContextMenus::answer(int64_t menuId, int commandId, uint32_t eventFlags) {
  // Taking the callback out before using it lets a menu be finished only once.
  CefRefPtr<CefRunContextMenuCallback> callback = waiting.take(menuId);
  if (!callback)
    return false;
  if (commandId < 0)
    callback->Cancel();
  else
    callback->Continue(commandId, static_cast<cef_event_flags_t>(eventFlags));
  return true;
}

void PageContextMenus::cancelWaiting() {
  for (auto& [id, callback] : waiting.takeAll())
    callback->Cancel();
}

}  // namespace ondrel

// The page's context menus, shown by the listener when it shows them: what
// was clicked and CEF's own items go to it, and the command it chooses is
// carried out by CEF. Without one no menu shows, as in windowless CEF. CEF
// asks on its UI thread; the embedder answers from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGECONTEXTMENUS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGECONTEXTMENUS_H_

#include <cstdint>

#include "PageEventHandlers.h"
#include "WaitingCallbacks.h"
#include "include/cef_context_menu_handler.h"

namespace ondrel {

class PageContextMenus : public CefContextMenuHandler {
 public:
  explicit PageContextMenus(CefRefPtr<PageEventHandlers> events) : events(std::move(events)) {}

  // Whether CEF needs to ask: the listener shows context menus.
  bool wanted() const;
  // Carries out |commandId| (CEF's, such as MENU_ID_COPY) for menu |menuId|,
  // or closes it with none for a negative one. False when it does not wait.
  bool answer(int64_t menuId, int commandId, uint32_t eventFlags);
  // Closes what is still open; the browser is closing.
  void cancelWaiting();

  // CefContextMenuHandler methods:
  bool RunContextMenu(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefContextMenuParams> params,
                      CefRefPtr<CefMenuModel> model,
                      CefRefPtr<CefRunContextMenuCallback> callback) override;

 private:
  const CefRefPtr<PageEventHandlers> events;
  WaitingCallbacks<CefRunContextMenuCallback> waiting;

  IMPLEMENT_REFCOUNTING(PageContextMenus);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGECONTEXTMENUS_H_

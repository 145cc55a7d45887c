/*
 * Carries the embedder's commands to a CEF browser and takes CEF's life-span and load callbacks
 * for it. OnAfterCreated stores the browser, the commands fetch it through storedBrowser, and
 * closeBrowser or OnBeforeClose takes it out again. Both of these also set closeAsked, which is
 * not cleared afterwards, so a client serves one browser life and cannot be reused for another.
 * Commands that arrive before creation are dropped, not queued, except a close, which closeAsked
 * remembers.
 */
#include "BrowserClient.h"

#include "include/base/cef_callback.h"
#include "include/base/cef_logging.h"
#include "include/wrapper/cef_closure_task.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {

CefMouseEvent BrowserClient::mouseEvent(int x, int y, uint32_t modifiers) {
  CefMouseEvent event;
  event.x = x;
  event.y = y;
  event.modifiers = modifiers;
  return event;
}

// Inside the initializer the name means the parameter, so the caller's reference is moved into the
// const member and stays there for the client's whole life.
BrowserClient::BrowserClient(CefRefPtr<CefRenderHandler> renderHandler)
    : renderHandler(std::move(renderHandler)) {}

BrowserClient::~BrowserClient() {
  VLOG(1) << "destroying BrowserClient";
}

// Callers work on the returned reference, not on the member: closeBrowser may empty the member on
// another thread between the null check and the call, and the reference still keeps the object
// alive.
CefRefPtr<CefBrowser> BrowserClient::storedBrowser() const {
  std::lock_guard<std::mutex> lock(browserLock);
  return browser;
}

bool BrowserClient::OnBeforePopup(CefRefPtr<CefBrowser> opener,
                                  CefRefPtr<CefFrame>,
                                  int,
                                  const CefString& target_url,
                                  const CefString&,
                                  WindowOpenDisposition,
                                  bool,
                                  const CefPopupFeatures&,
                                  CefWindowInfo&,
                                  CefRefPtr<CefClient>&,
                                  CefBrowserSettings&,
                                  CefRefPtr<CefDictionaryValue>&,
                                  bool*) {
  CEF_REQUIRE_UI_THREAD();
  // No window opens unseen: the page asked for loads in this browser.
  if (own.is(opener) && !target_url.empty()) {
    // Posted, so the load starts after this callback has returned. The task holds its own
    // reference to the opener and its own copy of the URL, since the callback's arguments need not
    // outlive it.
    CefPostTask(TID_UI, base::BindOnce([](CefRefPtr<CefBrowser> browser,
                                          CefString url) { browser->GetMainFrame()->LoadURL(url); },
                                       opener, CefString(target_url)));
  }
  // True cancels the popup, whoever the opener is and even when the URL is empty.
  return true;
}

void BrowserClient::OnAfterCreated(CefRefPtr<CefBrowser> created) {
  CEF_REQUIRE_UI_THREAD();
  CefRefPtr<CefBrowser> stored;
  bool closedBeforeCreation = false;
  {
    std::lock_guard<std::mutex> lock(browserLock);
    // A second browser for this client is not taken: the first one stays.
    if (own.is(created) && !browser) {
      // Example: closeBrowser runs before creation, finds no browser and leaves closeAsked true.
      // Here the new browser is then not stored, stored stays null, and the browser is closed
      // below once the lock is released.
      if (closeAsked)
        closedBeforeCreation = true;
      else
        browser = created;
    }
    stored = browser;
  }
  // Closed while CEF was still making it: it must not live on unseen.
  if (closedBeforeCreation)
    created->GetHost()->CloseBrowser(true);
  if (!stored)
    return;  // The first one has been closed already.
  LOG(INFO) << "browser created: " << stored->GetIdentifier();
  // Calls to wasResized before this point found no browser and were lost, so CEF is told once here
  // to ask the render handler for the current view size.
  stored->GetHost()->WasResized();
}

void BrowserClient::OnBeforeClose(CefRefPtr<CefBrowser> closed) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(closed))
    return;
  CefRefPtr<CefBrowser> released;  // Let go of after the lock.
  {
    std::lock_guard<std::mutex> lock(browserLock);
    // Set here too, for a close that did not come through closeBrowser; OnAfterCreated will then
    // store no later browser.
    closeAsked = true;
    released.swap(browser);
  }
}

void BrowserClient::OnLoadingStateChange(CefRefPtr<CefBrowser> changed,
                                         bool isLoading,
                                         bool,
                                         bool) {
  CEF_REQUIRE_UI_THREAD();
  if (!own.is(changed))
    return;
  LOG(INFO) << "OnLoadingStateChange, isLoading = " << (isLoading ? 1 : 0);
}

void BrowserClient::OnLoadStart(CefRefPtr<CefBrowser> loading,
                                CefRefPtr<CefFrame>,
                                TransitionType) {
  CEF_REQUIRE_UI_THREAD();
  if (own.is(loading))
    LOG(INFO) << "OnLoadStart";
}

// The frame is not checked, so subframes are logged as well as the main frame.
void BrowserClient::OnLoadEnd(CefRefPtr<CefBrowser> loaded,
                              CefRefPtr<CefFrame>,
                              int httpStatusCode) {
  CEF_REQUIRE_UI_THREAD();
  if (own.is(loaded))
    LOG(INFO) << "OnLoadEnd, httpStatusCode = " << httpStatusCode;
}

void BrowserClient::OnLoadError(CefRefPtr<CefBrowser> failed,
                                CefRefPtr<CefFrame>,
                                ErrorCode,
                                const CefString& errorText,
                                const CefString&) {
  CEF_REQUIRE_UI_THREAD();
  if (own.is(failed))
    LOG(INFO) << "OnLoadError: " << errorText.ToString();
}

// A snapshot: it turns false as soon as closeBrowser is called, though CEF may still be closing
// the browser.
bool BrowserClient::isBrowserAvailable() const {
  return storedBrowser() != nullptr;
}

void BrowserClient::wasResized() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->WasResized();
}

void BrowserClient::closeBrowser() {
  CefRefPtr<CefBrowser> closing;
  {
    std::lock_guard<std::mutex> lock(browserLock);
    closeAsked = true;
    // The swap hands the browser to one caller, so a second close finds null and does nothing. The
    // true passed to CloseBrowser below forces the close, so the page cannot cancel it.
    closing.swap(browser);
  }
  // CEF finishes the close later; nobody waits for it.
  if (closing)
    closing->GetHost()->CloseBrowser(true);
}

void BrowserClient::sendMouseMoveEvent(int x, int y, bool mouseLeave) {
  sendMouseMove(x, y, mouseLeave, 0);
}

void BrowserClient::sendMouseWheelEvent(int x, int y, int deltaX, int deltaY) {
  sendMouseWheel(x, y, deltaX, deltaY, 0);
}

// The left-button flag is sent for the release as well as the press; mouseUp alone tells them
// apart.
void BrowserClient::sendMouseClickEvent(int x, int y, bool mouseUp, int clickCount) {
  sendMouseClick(x, y, MBT_LEFT, mouseUp, clickCount, EVENTFLAG_LEFT_MOUSE_BUTTON);
}

void BrowserClient::sendMouseMove(int x, int y, bool mouseLeave, uint32_t modifiers) {
  VLOG(1) << "sendMouseMoveEvent";
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SendMouseMoveEvent(mouseEvent(x, y, modifiers), mouseLeave);
}

void BrowserClient::sendMouseWheel(int x, int y, int deltaX, int deltaY, uint32_t modifiers) {
  VLOG(1) << "sendMouseWheelEvent";
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SendMouseWheelEvent(mouseEvent(x, y, modifiers), deltaX, deltaY);
}

void BrowserClient::sendMouseClick(int x,
                                   int y,
                                   cef_mouse_button_type_t button,
                                   bool mouseUp,
                                   int clickCount,
                                   uint32_t modifiers) {
  VLOG(1) << "sendMouseClickEvent";
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SendMouseClickEvent(mouseEvent(x, y, modifiers), button, mouseUp,
                                            clickCount);
}

void BrowserClient::reload(bool ignoreCache) {
  VLOG(1) << "reloading current browser page";
  CefRefPtr<CefBrowser> current = storedBrowser();
  if (!current)
    return;
  if (!ignoreCache) {
    current->Reload();
    return;
  }
  VLOG(1) << "reload ignores cache";
  current->ReloadIgnoreCache();
}

void BrowserClient::loadURL(const CefString& url) {
  VLOG(1) << "navigating to new page: " << url.ToString();
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetMainFrame()->LoadURL(url);
}

}  // namespace ondrel

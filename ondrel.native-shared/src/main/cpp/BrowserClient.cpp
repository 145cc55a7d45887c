#include "BrowserClient.h"

#include "include/base/cef_logging.h"

namespace ondrel {

CefMouseEvent BrowserClient::mouseEvent(int x, int y, uint32_t modifiers) {
  CefMouseEvent event;
  event.x = x;
  event.y = y;
  event.modifiers = modifiers;
  return event;
}

BrowserClient::BrowserClient(CefRefPtr<CefRenderHandler> renderHandler)
    : renderHandler(std::move(renderHandler)) {}

BrowserClient::~BrowserClient() {
  VLOG(1) << "destroying BrowserClient";
}

CefRefPtr<CefBrowser> BrowserClient::storedBrowser() const {
  std::lock_guard<std::mutex> lock(browserLock);
  return browser;
}

void BrowserClient::OnAfterCreated(CefRefPtr<CefBrowser> created) {
  CefRefPtr<CefBrowser> stored;
  {
    std::lock_guard<std::mutex> lock(browserLock);
    // A second browser for this client is not taken: the first one stays.
    if (!browser)
      browser = created;
    stored = browser;
  }
  LOG(INFO) << "browser created: " << stored->GetIdentifier();
  stored->GetHost()->WasResized();
}

void BrowserClient::OnBeforeClose(CefRefPtr<CefBrowser>) {
  // No answer comes for a closed browser.
  endEvaluations("browser closed");
}

void BrowserClient::OnLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading,
                                         bool canGoBack, bool canGoForward) {
  LOG(INFO) << "OnLoadingStateChange, isLoading = " << (isLoading ? 1 : 0);
  if (auto events = eventListener())
    events->onLoadingState(isLoading, canGoBack, canGoForward);
}

void BrowserClient::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                TransitionType transitionType) {
  LOG(INFO) << "OnLoadStart";
  auto events = eventListener();
  if (events && frame && frame->IsMain())
    events->onLoadStart(transitionType);
}

void BrowserClient::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                              int httpStatusCode) {
  LOG(INFO) << "OnLoadEnd, httpStatusCode = " << httpStatusCode;
  auto events = eventListener();
  if (events && frame && frame->IsMain())
    events->onLoadEnd(httpStatusCode);
}

void BrowserClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame,
                                ErrorCode errorCode, const CefString& errorText,
                                const CefString& failedUrl) {
  LOG(INFO) << "OnLoadError: " << errorText.ToString();
  auto events = eventListener();
  if (events && frame && frame->IsMain())
    events->onLoadError(errorCode, errorText.ToString(), failedUrl.ToString());
}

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
    closing.swap(browser);
  }
  // CEF finishes the close later; nobody waits for it.
  if (closing)
    closing->GetHost()->CloseBrowser(true);
}

void BrowserClient::sendMouseMoveEvent(int x, int y, bool mouseLeave) {
  sendMouseMoveEvent(x, y, mouseLeave, 0);
}

void BrowserClient::sendMouseWheelEvent(int x, int y, int deltaX, int deltaY) {
  sendMouseWheelEvent(x, y, deltaX, deltaY, 0);
}

void BrowserClient::sendMouseClickEvent(int x, int y, bool mouseUp,
                                        int clickCount) {
  sendMouseClickEvent(x, y, MBT_LEFT, mouseUp, clickCount, EVENTFLAG_LEFT_MOUSE_BUTTON);
}

// Every mouse event logs here, whichever command sent it.
void BrowserClient::sendMouseMoveEvent(int x, int y, bool mouseLeave, uint32_t modifiers) {
  VLOG(1) << "sendMouseMoveEvent";
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SendMouseMoveEvent(mouseEvent(x, y, modifiers), mouseLeave);
}

void BrowserClient::sendMouseWheelEvent(int x, int y, int deltaX, int deltaY,
                                        uint32_t modifiers) {
  VLOG(1) << "sendMouseWheelEvent";
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SendMouseWheelEvent(mouseEvent(x, y, modifiers), deltaX, deltaY);
}

void BrowserClient::sendMouseClickEvent(int x, int y, cef_mouse_button_type_t button,
                                        bool mouseUp, int clickCount, uint32_t modifiers) {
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

/*
 * Stands between CEF, the embedder and a group of page objects that each keep one kind of page
 * business. CEF's side comes in through handler getters, which answer null while that kind is not
 * wanted, and through creation, close and load callbacks, which run the core's code first. The
 * embedder's side acts on the stored browser, or hands an id and an answer to the page object
 * concerned. Loads, reloads and scripts wait in pageFunctions for the functions exposed before
 * them. Closing the browser, or a listener that wants less, ends what still waits for an answer.
 */
#include "ExtendedBrowserClient.h"

#include "NewWindows.h"
#include "XKeyCodes.h"
#include "include/wrapper/cef_helpers.h"

namespace ondrel {

// The page objects are built by the initializers in the class, in the order they are declared
// there. pageEvents has to stay first, since the others are given it, and pageFileDialogs has to
// stay before pageDownloads, which is given both; moving one down would hand an empty reference to
// those built before it.
ExtendedBrowserClient::ExtendedBrowserClient(CefRefPtr<CefRenderHandler> renderHandler)
    : BrowserClient(std::move(renderHandler)) {}

// Reads the listener at each call and keeps no answer, so a getter built on it follows
// setEventListener from CEF's next question on. pageEvents itself exists with or without a
// listener; only what CEF is handed changes.
CefRefPtr<PageEventHandlers> ExtendedBrowserClient::listening() const {
  return pageEvents->eventListener() ? pageEvents : nullptr;
}

CefRefPtr<CefDisplayHandler> ExtendedBrowserClient::GetDisplayHandler() {
  return listening();
}

CefRefPtr<CefJSDialogHandler> ExtendedBrowserClient::GetJSDialogHandler() {
  return listening();
}

// Asks wanted() and not listening(), because served folders need the request handler even when no
// listener is set; with null, CEF would take their requests to the network.
CefRefPtr<CefRequestHandler> ExtendedBrowserClient::GetRequestHandler() {
  return pageRequests->wanted() ? pageRequests : nullptr;
}

bool ExtendedBrowserClient::OnBeforePopup(CefRefPtr<CefBrowser> opener,
                                          CefRefPtr<CefFrame> frame,
                                          int popupId,
                                          const CefString& targetUrl,
                                          const CefString& targetFrameName,
                                          WindowOpenDisposition targetDisposition,
                                          bool userGesture,
                                          const CefPopupFeatures& popupFeatures,
                                          CefWindowInfo& windowInfo,
                                          CefRefPtr<CefClient>& client,
                                          CefBrowserSettings& settings,
                                          CefRefPtr<CefDictionaryValue>& extraInfo,
                                          bool* noJavascriptAccess) {
  CEF_REQUIRE_UI_THREAD();
  // Fetched once, so that the null check and both questions below concern the same listener even
  // if another thread sets a new one meanwhile.
  auto listener = pageEvents->eventListener();
  // The order matters: onNewWindow comes last, so the listener hears only of popups of this
  // client's own browser, and only when it decides new windows. If it returns false, the popup
  // goes on to the core as if nobody had been asked.
  if (own.is(opener) && listener && listener->decidesNewWindows() &&
      listener->onNewWindow(targetUrl.ToString(), dispositionName(targetDisposition),
                            userGesture)) {
    return true;  // The embedder opens it where it likes, or not at all.
  }
  return BrowserClient::OnBeforePopup(opener, frame, popupId, targetUrl, targetFrameName,
                                      targetDisposition, userGesture, popupFeatures, windowInfo,
                                      client, settings, extraInfo, noJavascriptAccess);
}

std::string ExtendedBrowserClient::serveFolder(const std::string& origin,
                                               const std::string& folder) {
  return pageRequests->serveFolder(origin, folder);
}

void ExtendedBrowserClient::closeBrowser() {
  // First: the close's own before-unload prompt comes after it.
  pageEvents->embedderCloses();
  BrowserClient::closeBrowser();
}

// The captured reference keeps this client alive until the task has run. The task names
// BrowserClient::reload outright, because a plain reload would come back to this override and
// queue itself again. loadURL works the same way.
void ExtendedBrowserClient::reload(bool ignoreCache) {
  pageFunctions->whenApplied([self = CefRefPtr<ExtendedBrowserClient>(this), ignoreCache] {
    self->BrowserClient::reload(ignoreCache);
  });
}

void ExtendedBrowserClient::loadURL(const CefString& url) {
  pageFunctions->whenApplied(
      [self = CefRefPtr<ExtendedBrowserClient>(this), url] { self->BrowserClient::loadURL(url); });
}

void ExtendedBrowserClient::loadURLTold(const std::string& loadId, const CefString& url) {
  // On the UI thread CEF navigates at once (browser_host_base.cc,
  // LoadMainFrameURL): a load it replaces is aborted after the telling, and
  // the page's next events are of this load or of those before it.
  pageFunctions->whenAppliedOnUi([self = CefRefPtr<ExtendedBrowserClient>(this), loadId, url] {
    // The listener is looked up when the task runs, so one set since the call is the one told;
    // with none the load still goes ahead. The core's loadURL follows directly, as this class's
    // own would queue once more and let other events in between the telling and the load.
    if (auto listener = self->pageEvents->eventListener())
      listener->onLoadAsked(loadId);
    self->BrowserClient::loadURL(url);
  });
}

// This and the two body methods work on the same asked() record under the same requestId.
// OnBeforeClose clears that record, so an id does not outlive the browser it came from.
bool ExtendedBrowserClient::answerRequest(int64_t requestId, const RequestAnswer& answer) {
  return pageRequests->asked().answer(requestId, answer);
}

BodyPiece ExtendedBrowserClient::appendRequestBody(int64_t requestId, std::string_view bytes) {
  return pageRequests->asked().appendBody(requestId, bytes);
}

bool ExtendedBrowserClient::endRequestBody(int64_t requestId, bool ok) {
  return pageRequests->asked().endBody(requestId, ok);
}

// The core sees every browser created with this client, but only its own is served with events and
// functions. The core's method runs first, so own has to know the browser by the time it is asked
// here.
void ExtendedBrowserClient::OnAfterCreated(CefRefPtr<CefBrowser> created) {
  BrowserClient::OnAfterCreated(created);
  if (own.is(created)) {
    pageEvents->serve(created);
    pageFunctions->browserCreated(created);
  }
}

void ExtendedBrowserClient::OnBeforeClose(CefRefPtr<CefBrowser> closed) {
  BrowserClient::OnBeforeClose(closed);
  // own must still recognise the browser after the core's method has run, or nothing below would
  // be released. A page object that holds CEF callbacks waiting for an answer needs its line in
  // this block, since the embedder's answer may never come once the browser is gone.
  if (own.is(closed)) {
    pageEvents->browserClosed(closed);
    pageFunctions->browserClosed();
    pageRequests->asked().clear();
    pageRequests->cancelWaiting();
    pagePermissions->refuseWaiting();
    pageDownloads->cancelWaiting();
    pageFileDialogs->cancelWaiting();
    pageContextMenus->cancelWaiting();
    pageFinding->failPrinting();
  }
}

bool ExtendedBrowserClient::answerAuth(int64_t authId,
                                       bool ok,
                                       const CefString& username,
                                       const CefString& password) {
  return pageRequests->answerAuth(authId, ok, username, password);
}

bool ExtendedBrowserClient::answerCertificate(int64_t certificateId, bool allow) {
  return pageRequests->answerCertificate(certificateId, allow);
}

bool ExtendedBrowserClient::answerPermission(int64_t permissionId, bool allow) {
  return pagePermissions->answer(permissionId, allow);
}

CefRefPtr<CefPermissionHandler> ExtendedBrowserClient::GetPermissionHandler() {
  return pagePermissions->wanted() ? pagePermissions : nullptr;
}

CefRefPtr<CefDownloadHandler> ExtendedBrowserClient::GetDownloadHandler() {
  return pageDownloads->wanted() ? pageDownloads : nullptr;
}

// The cancelling handler goes before the embedder's file dialogs: the other way round, the dialog
// of a download already cancelled could reach the embedder as a question. When neither is needed,
// null leaves the dialog to CEF itself.
CefRefPtr<CefDialogHandler> ExtendedBrowserClient::GetDialogHandler() {
  if (CefRefPtr<CefDialogHandler> cancels = pageDownloads->cancelDialogs())
    return cancels;
  return pageFileDialogs->wanted() ? pageFileDialogs : nullptr;
}

CefRefPtr<CefContextMenuHandler> ExtendedBrowserClient::GetContextMenuHandler() {
  return pageContextMenus->wanted() ? pageContextMenus : nullptr;
}

CefRefPtr<CefFindHandler> ExtendedBrowserClient::GetFindHandler() {
  return listening() ? pageFinding : nullptr;
}

void ExtendedBrowserClient::edit(EditCommand command) {
  CefRefPtr<CefBrowser> current = storedBrowser();
  if (!current)
    return;
  // CEF has no focused frame to give when nothing in the page has the focus, so the command then
  // goes to the main frame.
  CefRefPtr<CefFrame> frame = current->GetFocusedFrame();
  if (!frame)
    frame = current->GetMainFrame();
  // Each EditCommand has its case and there is no default, so a compiler that warns of unhandled
  // enumerators points here when a command is added.
  switch (command) {
    case EditCommand::kUndo:
      frame->Undo();
      break;
    case EditCommand::kRedo:
      frame->Redo();
      break;
    case EditCommand::kCut:
      frame->Cut();
      break;
    case EditCommand::kCopy:
      frame->Copy();
      break;
    case EditCommand::kPaste:
      frame->Paste();
      break;
    case EditCommand::kPasteAndMatchStyle:
      frame->PasteAndMatchStyle();
      break;
    case EditCommand::kDelete:
      frame->Delete();
      break;
    case EditCommand::kSelectAll:
      frame->SelectAll();
      break;
  }
}

// The stored browser is passed on unchecked, here and in stopFinding and printToPdf, so it may be
// null before creation; unlike the operations that return early, these leave that case to
// PageFinding, which owes the caller a result.
int ExtendedBrowserClient::find(const CefString& text,
                                bool forward,
                                bool matchCase,
                                bool findNext) {
  return pageFinding->find(storedBrowser(), text, forward, matchCase, findNext);
}

int ExtendedBrowserClient::stopFinding(bool clearSelection) {
  return pageFinding->stopFinding(storedBrowser(), clearSelection);
}

bool ExtendedBrowserClient::printToPdf(const std::string& pdfId,
                                       const CefString& path,
                                       const CefPdfPrintSettings& settings) {
  return pageFinding->printToPdf(storedBrowser(), pdfId, path, settings);
}

bool ExtendedBrowserClient::answerDownload(uint32_t downloadId,
                                           DownloadAnswer answer,
                                           const CefString& path) {
  return pageDownloads->answer(downloadId, answer, path);
}

bool ExtendedBrowserClient::controlDownload(uint32_t downloadId, DownloadControl control) {
  return pageDownloads->control(downloadId, control);
}

std::string ExtendedBrowserClient::answerFileDialog(int64_t dialogId,
                                                    const std::vector<CefString>& files) {
  return pageFileDialogs->answer(dialogId, files);
}

bool ExtendedBrowserClient::answerContextMenu(int64_t menuId, int commandId, uint32_t eventFlags) {
  return pageContextMenus->answer(menuId, commandId, eventFlags);
}

// Passed on for any browser that uses this client, without the own check made in OnAfterCreated;
// the same holds for the telling at the end of the other load callbacks.
void ExtendedBrowserClient::OnLoadingStateChange(CefRefPtr<CefBrowser> changed,
                                                 bool isLoading,
                                                 bool canGoBack,
                                                 bool canGoForward) {
  BrowserClient::OnLoadingStateChange(changed, isLoading, canGoBack, canGoForward);
  pageEvents->OnLoadingStateChange(changed, isLoading, canGoBack, canGoForward);
}

void ExtendedBrowserClient::OnLoadStart(CefRefPtr<CefBrowser> loading,
                                        CefRefPtr<CefFrame> frame,
                                        TransitionType transitionType) {
  BrowserClient::OnLoadStart(loading, frame, transitionType);
  // Only a new document in the main frame ends the earlier questions; a subframe that loads leaves
  // them waiting. It is done before pageEvents hears of the load, so by the time that is told the
  // old document's questions have been dealt with.
  if (own.is(loading) && frame->IsMain()) {
    // What the documents before this one asked goes with them.
    pageRequests->documentCommitted(frame->GetURL().ToString());
    pagePermissions->documentCommitted();
  }
  pageEvents->OnLoadStart(loading, frame, transitionType);
}

void ExtendedBrowserClient::OnLoadEnd(CefRefPtr<CefBrowser> loaded,
                                      CefRefPtr<CefFrame> frame,
                                      int httpStatusCode) {
  BrowserClient::OnLoadEnd(loaded, frame, httpStatusCode);
  pageEvents->OnLoadEnd(loaded, frame, httpStatusCode);
}

void ExtendedBrowserClient::OnLoadError(CefRefPtr<CefBrowser> failed,
                                        CefRefPtr<CefFrame> frame,
                                        ErrorCode errorCode,
                                        const CefString& errorText,
                                        const CefString& failedUrl) {
  BrowserClient::OnLoadError(failed, frame, errorCode, errorText, failedUrl);
  // A failed subframe says nothing about the page's navigation, so pageRequests hears of main
  // frame failures only, and before the event is told.
  if (own.is(failed) && frame->IsMain())
    pageRequests->navigationFailed(failedUrl.ToString());
  pageEvents->OnLoadError(failed, frame, errorCode, errorText, failedUrl);
}

void ExtendedBrowserClient::sendMouseClickEvent(int x,
                                                int y,
                                                cef_mouse_button_type_t button,
                                                bool mouseUp,
                                                int clickCount,
                                                uint32_t modifiers) {
  sendMouseClick(x, y, button, mouseUp, clickCount, modifiers);
}

void ExtendedBrowserClient::sendMouseMoveEvent(int x, int y, bool mouseLeave, uint32_t modifiers) {
  sendMouseMove(x, y, mouseLeave, modifiers);
}

void ExtendedBrowserClient::sendMouseWheelEvent(int x,
                                                int y,
                                                int deltaX,
                                                int deltaY,
                                                uint32_t modifiers) {
  sendMouseWheel(x, y, deltaX, deltaY, modifiers);
}

// A key press that types something usually takes several calls, one for each event type: the key
// going down, the character, the key going up. Without a browser the event is dropped, not kept
// for later.
void ExtendedBrowserClient::sendKeyEvent(cef_key_event_type_t type,
                                         uint32_t modifiers,
                                         int windowsKeyCode,
                                         char16_t character) {
  CefRefPtr<CefBrowser> current = storedBrowser();
  if (!current)
    return;
  CefKeyEvent event;
  event.type = type;
  event.modifiers = modifiers;
  event.windows_key_code = windowsKeyCode;
  // CEF on Linux reads the key's DOM code (KeyboardEvent.code) from it.
  event.native_key_code = xKeyCodeOf(windowsKeyCode);
  event.character = character;
  event.unmodified_character = character;
  current->GetHost()->SendKeyEvent(event);
}

// The text goes in as finished input, with no key events of its own. The invalid range names no
// existing text to replace, and the 0 asks for no shift of the cursor from the end of the text.
void ExtendedBrowserClient::commitText(const CefString& text) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->ImeCommitText(text, CefRange::InvalidRange(), 0);
}

void ExtendedBrowserClient::setFocus(bool focus) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SetFocus(focus);
}

void ExtendedBrowserClient::goBack() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GoBack();
}

void ExtendedBrowserClient::goForward() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GoForward();
}

void ExtendedBrowserClient::stopLoad() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->StopLoad();
}

void ExtendedBrowserClient::executeJavaScript(const CefString& script) {
  // After the functions exposed before it, which the script may call.
  CefRefPtr<CefBrowser> current = storedBrowser();
  if (!current)
    return;
  // The main frame is looked up when the task runs, so the script goes to the document shown then,
  // not the one shown at the call. The frame's URL is the source that script errors are reported
  // under. The browser is the one taken above: a call made before there is one is dropped.
  pageFunctions->whenApplied([current, script] {
    current->GetMainFrame()->ExecuteJavaScript(script, current->GetMainFrame()->GetURL(), 0);
  });
}

// PET_VIEW is the page itself; a popup widget such as an open select list is a separate paint
// element and is not asked for here.
void ExtendedBrowserClient::invalidate() {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->Invalidate(PET_VIEW);
}

void ExtendedBrowserClient::setFrameRate(int framesPerSecond) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SetWindowlessFrameRate(framesPerSecond);
}

// The level is an exponent, not a factor: Chromium scales by 1.2 to the power of the level, so 0
// is 100%, 1 is 120% and 2 is 144%, while negative levels shrink the page.
void ExtendedBrowserClient::setZoomLevel(double zoomLevel) {
  if (CefRefPtr<CefBrowser> current = storedBrowser())
    current->GetHost()->SetZoomLevel(zoomLevel);
}

// This changes who is told, but does not itself settle questions that already wait for an answer.
// closeUnwanted does that, and has to be called after this.
void ExtendedBrowserClient::setEventListener(std::shared_ptr<BrowserEvents> listener) {
  pageEvents->setListener(std::move(listener));
}

void ExtendedBrowserClient::evaluate(const std::string& evalId, const std::string& expression) {
  CefRefPtr<CefBrowser> browser = storedBrowser();
  // This answer comes on the caller's own thread and before evaluate returns, so a listener must
  // be able to take onEvalResult inside the call, for example without needing a lock the caller
  // holds.
  if (!browser) {
    // Answered here: without a browser CEF may not run, and a task posted
    // to its UI thread would be dropped unanswered.
    if (auto events = pageEvents->eventListener())
      events->onEvalResult(evalId, false, "the browser does not exist yet");
    return;
  }
  // After the functions exposed before it, which the expression may call.
  // The browser as it is now: one closing meanwhile fails it as closed.
  pageFunctions->whenAppliedOnUi([events = pageEvents, browser, evalId, expression] {
    events->evaluate(browser, evalId, expression);
  });
}

bool ExtendedBrowserClient::replyToDialog(int dialogId, bool accept, const CefString& userInput) {
  return pageEvents->replyToDialog(dialogId, accept, userInput);
}

void ExtendedBrowserClient::dismissDialogs() {
  pageEvents->dismissDialogs();
}

// Meant to run after the change, since wanted() is read now: called earlier, it would still see
// the old wishes and leave the questions waiting. For menus and file dialogs one check decides
// over all that waits; the other three objects are called unconditionally and choose for
// themselves what to end.
void ExtendedBrowserClient::closeUnwanted() {
  if (!pageContextMenus->wanted())
    pageContextMenus->cancelWaiting();
  if (!pageFileDialogs->wanted())
    pageFileDialogs->cancelWaiting();
  pageRequests->answerUnwanted();
  pagePermissions->answerUnwanted();
  pageDownloads->cancelUnwanted();
}

// Expose first, then load or run: reload, loadURL, executeJavaScript and evaluate wait only for
// functions exposed before them, so a function exposed after a load was asked for may miss that
// document.
std::string ExtendedBrowserClient::exposeFunction(const std::string& name,
                                                  const std::vector<std::string>& origins) {
  return pageFunctions->expose(name, origins);
}

bool ExtendedBrowserClient::replyToCall(int64_t callId, bool ok, const std::string& value) {
  return pageFunctions->reply(callId, ok, value);
}

std::string ExtendedBrowserClient::postToPage(const std::string& type,
                                              const std::string& detailJson) {
  return pageFunctions->post(type, detailJson);
}

}  // namespace ondrel

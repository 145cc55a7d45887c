// The browser client with what the embedders add beyond the core: input of
// every kind, history, script, frame rate and zoom; and what the page does,
// told to an events listener (PageEventHandlers). Without a listener CEF is
// handed no handler beyond the core's, so that it behaves exactly as for
// the core. A new handler for CEF comes here, beside the others.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_EXTENDEDBROWSERCLIENT_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_EXTENDEDBROWSERCLIENT_H_

#include <memory>
#include <string>
#include <vector>

#include "BrowserClient.h"
#include "BrowserEvents.h"
#include "EditCommands.h"
#include "PageContextMenus.h"
#include "PageDownloads.h"
#include "PageEventHandlers.h"
#include "PageFileDialogs.h"
#include "PageFinding.h"
#include "PageFunctions.h"
#include "PagePermissions.h"
#include "PageRequests.h"

namespace ondrel {

class ExtendedBrowserClient : public BrowserClient {
 public:
  explicit ExtendedBrowserClient(CefRefPtr<CefRenderHandler> renderHandler);

  // CefClient methods: the page's events while a listener is set.
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override;
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override;
  // Only while folders are served or a listener is set.
  CefRefPtr<CefRequestHandler> GetRequestHandler() override;
  // Only while the listener decides permissions.
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override;
  // Downloads while a listener is set (PageDownloads); file dialogs while
  // the listener answers them or a download's cancel waits for its dialog;
  // context menus while it shows them; results of finding while it is set.
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override;
  CefRefPtr<CefDialogHandler> GetDialogHandler() override;
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override;
  CefRefPtr<CefFindHandler> GetFindHandler() override;

  // CefLifeSpanHandler method: a popup is cancelled and told to the
  // listener when it decides new windows; else the core's.
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                     CefRefPtr<CefFrame> frame,
                     int popup_id,
                     const CefString& target_url,
                     const CefString& target_frame_name,
                     WindowOpenDisposition target_disposition,
                     bool user_gesture,
                     const CefPopupFeatures& popupFeatures,
                     CefWindowInfo& windowInfo,
                     CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings,
                     CefRefPtr<CefDictionaryValue>& extra_info,
                     bool* no_javascript_access) override;

  // CefLifeSpanHandler and CefLoadHandler methods: the core's, then told.
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser,
                            bool isLoading,
                            bool canGoBack,
                            bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   TransitionType transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser,
                 CefRefPtr<CefFrame> frame,
                 int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   ErrorCode errorCode,
                   const CefString& errorText,
                   const CefString& failedUrl) override;

  // Same threads and rules as the core's operations; the mouse logs as the
  // core's does, the rest logs nothing.
  using BrowserClient::sendMouseClickEvent;
  using BrowserClient::sendMouseMoveEvent;
  using BrowserClient::sendMouseWheelEvent;
  void sendMouseClickEvent(int x,
                           int y,
                           cef_mouse_button_type_t button,
                           bool mouseUp,
                           int clickCount,
                           uint32_t modifiers);
  void sendMouseMoveEvent(int x, int y, bool mouseLeave, uint32_t modifiers);
  void sendMouseWheelEvent(int x, int y, int deltaX, int deltaY, uint32_t modifiers);
  void sendKeyEvent(cef_key_event_type_t type,
                    uint32_t modifiers,
                    int windowsKeyCode,
                    char16_t character);
  void commitText(const CefString& text);
  void setFocus(bool focus);
  // The page's dialogs are answered from here on, as nobody else can
  // answer them: CEF runs the page's before-unload handler even for a
  // forced close, and would otherwise wait on its prompt until CefShutdown.
  void closeBrowser() override;
  // Once the functions exposed so far are in place for the next document.
  void reload(bool ignoreCache) override;
  void loadURL(const CefString& url) override;
  // Loads |url| as loadURL does, telling the listener onLoadAsked(|loadId|)
  // on CEF's UI thread just before CEF is asked for it: in order with the
  // page's events, so that the embedder knows which are of earlier loads.
  void loadURLTold(const std::string& loadId, const CefString& url);
  void goBack();
  void goForward();
  void stopLoad();
  void executeJavaScript(const CefString& script);
  // Paints the whole view again, whether or not it changed.
  void invalidate();
  void setFrameRate(int framesPerSecond);
  void setZoomLevel(double zoomLevel);

  // What the page does: the listener is told on CEF's UI thread; null stops
  // the telling. Any thread, as the rest.
  void setEventListener(std::shared_ptr<BrowserEvents> listener);
  // Evaluates |expression| in the main frame (awaiting a promise); the
  // result comes to the listener's onEvalResult with |evalId|.
  void evaluate(const std::string& evalId, const std::string& expression);
  // See PageEventHandlers.
  bool replyToDialog(int dialogId, bool accept, const CefString& userInput);
  void dismissDialogs();
  // After the listener changed what it is told: what waits for an answer
  // it no longer gives is answered as CEF does without a handler (a
  // context menu or file dialog cancelled, credentials cancelled, a
  // certificate refused, a permission request refused or a prompt ignored,
  // a download cancelled, a request let go to the network), so that the
  // page, and CEF's next question, do not wait on it, and a late answer is
  // refused.
  void closeUnwanted();
  // Functions the page calls (the listener's onPageCall): see PageFunctions.
  std::string exposeFunction(const std::string& name, const std::vector<std::string>& origins);
  bool replyToCall(int64_t callId, bool ok, const std::string& value);
  std::string postToPage(const std::string& type, const std::string& detailJson);
  // Folders served to the pages: see PageRequests.
  std::string serveFolder(const std::string& origin, const std::string& folder);
  // Requests the listener answers: see AskedRequests.
  bool answerRequest(int64_t requestId, const RequestAnswer& answer);
  BodyPiece appendRequestBody(int64_t requestId, std::string_view bytes);
  bool endRequestBody(int64_t requestId, bool ok);
  // Credentials the listener was asked for (onAuthRequest) and bad
  // certificates it decides (onCertificateError): see PageRequests.
  bool answerAuth(int64_t authId, bool ok, const CefString& username, const CefString& password);
  bool answerCertificate(int64_t certificateId, bool allow);
  // Permissions the listener decides (onPermissionRequest): see PagePermissions.
  bool answerPermission(int64_t permissionId, bool allow);
  // Editing where the page's focus is.
  void edit(EditCommand command);
  // Finding in the page (the listener's onFindResult): the find's number,
  // or 0 for an empty text, which stops.
  int find(const CefString& text, bool forward, bool matchCase, bool findNext);
  // The number of the last find it stops (PageFinding::stopFinding).
  int stopFinding(bool clearSelection);
  // The page as a PDF: see PageFinding.
  bool printToPdf(const std::string& pdfId,
                  const CefString& path,
                  const CefPdfPrintSettings& settings);
  // Downloads (onDownloadStart, onDownloadUpdated): see PageDownloads.
  bool answerDownload(uint32_t downloadId, DownloadAnswer answer, const CefString& path);
  bool controlDownload(uint32_t downloadId, DownloadControl control);
  // File dialogs (onFileDialog): see PageFileDialogs.
  std::string answerFileDialog(int64_t dialogId, const std::vector<CefString>& files);
  // Context menus (onContextMenu): see PageContextMenus.
  bool answerContextMenu(int64_t menuId, int commandId, uint32_t eventFlags);

 private:
  // Null while no listener is set.
  CefRefPtr<PageEventHandlers> listening() const;

  const CefRefPtr<PageEventHandlers> pageEvents = new PageEventHandlers();
  const CefRefPtr<PageFunctions> pageFunctions = new PageFunctions(pageEvents);
  const CefRefPtr<PageRequests> pageRequests = new PageRequests(pageEvents);
  const CefRefPtr<PagePermissions> pagePermissions = new PagePermissions(pageEvents);
  const CefRefPtr<PageFileDialogs> pageFileDialogs = new PageFileDialogs(pageEvents);
  const CefRefPtr<PageDownloads> pageDownloads = new PageDownloads(pageEvents, pageFileDialogs);
  const CefRefPtr<PageContextMenus> pageContextMenus = new PageContextMenus(pageEvents);
  const CefRefPtr<PageFinding> pageFinding = new PageFinding(pageEvents);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_EXTENDEDBROWSERCLIENT_H_

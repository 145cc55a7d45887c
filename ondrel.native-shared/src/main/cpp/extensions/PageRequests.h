// What the browser's pages ask of the network, where the embedder answers:
// folders served under an origin of the program's own (no request for that
// origin leaves the machine), and links that ask for another tab or window
// (OnOpenURLFromTab), told to the listener when it decides new windows;
// every other request goes to the listener when it answers requests; and
// the renderer process ending, when the listener watches it.
// CEF asks on its IO and UI threads; the embedder changes the folders from
// any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEREQUESTS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEREQUESTS_H_

#include <map>
#include <mutex>
#include <string>

#include "AskedRequests.h"
#include "AuthAttempts.h"
#include "PageEventHandlers.h"
#include "WaitingCallbacks.h"
#include "include/cef_auth_callback.h"
#include "include/cef_callback.h"
#include "include/cef_request_handler.h"

namespace ondrel {

// "scheme://host[:port]" of |url| in lower case, without a default port;
// empty for a URL without a host.
std::string originOf(const std::string& url);

class PageRequests : public CefRequestHandler {
 public:
  explicit PageRequests(CefRefPtr<PageEventHandlers> events);

  // Serves |folder| under |origin| ("https://app.local"): an error's text,
  // or empty. An empty |folder| stops serving |origin|.
  std::string serveFolder(const std::string& origin, const std::string& folder);
  // Whether CEF needs to ask: folders are served, or a listener is set
  // (which hears of the renderer's end, and whose evaluations need it).
  bool wanted() const;
  // See AskedRequests.
  AskedRequests& asked() { return *askedRequests; }
  // Answers a request for credentials the listener was told of: continues
  // it with them, or cancels it when not |ok|. False when none waits.
  bool answerAuth(int64_t authId, bool ok, const CefString& username, const CefString& password);
  // Answers a bad certificate the listener was told of: the request goes
  // on, or fails. False when none waits.
  bool answerCertificate(int64_t certificateId, bool allow);
  // Cancels what still waits for the listener; the browser is closing.
  void cancelWaiting();
  // What waits for a listener that no longer answers it is answered as CEF
  // does without a handler: credentials cancelled, certificates refused,
  // requests let go to the network. Any thread.
  void answerUnwanted();
  // A new document committed in the main frame at |url| (CEF's UI thread):
  // the credentials and certificates still waiting belong to those before
  // it, whose callbacks do nothing now (libcef/browser/net_service/
  // login_delegate.cc, certificate_query.cc). They are let go, and the
  // listener is told.
  void documentCommitted(const std::string& url);
  // The main frame's navigation to |url| failed (CEF's UI thread): a
  // certificate it waited on goes with it.
  void navigationFailed(const std::string& url);

  // CefRequestHandler methods:
  bool OnOpenURLFromTab(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        const CefString& targetUrl,
                        WindowOpenDisposition targetDisposition,
                        bool userGesture) override;
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      CefRefPtr<CefRequest> request,
      bool isNavigation,
      bool isDownload,
      const CefString& requestInitiator,
      bool& disableDefaultHandling) override;
  bool OnCertificateError(CefRefPtr<CefBrowser> browser,
                          cef_errorcode_t certError,
                          const CefString& requestUrl,
                          CefRefPtr<CefSSLInfo> sslInfo,
                          CefRefPtr<CefCallback> callback) override;
  bool GetAuthCredentials(CefRefPtr<CefBrowser> browser,
                          const CefString& originUrl,
                          bool isProxy,
                          const CefString& host,
                          int port,
                          const CefString& realm,
                          const CefString& scheme,
                          CefRefPtr<CefAuthCallback> callback) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                 TerminationStatus status,
                                 int errorCode,
                                 const CefString& errorString) override;

 private:
  // The folder served for |url|'s origin, or empty.
  std::string folderFor(const std::string& url) const;

  const CefRefPtr<PageEventHandlers> events;
  mutable std::mutex lock;
  std::map<std::string, std::string> folders;  // By origin; guarded by |lock|.
  // Whether the listener answers requests, credentials, certificates.
  bool asks() const;
  bool answersAuth() const;
  bool decidesCertificates() const;
  // Lets the credentials |waiting| go, cancelled; |dismissed| tells the
  // listener of each.
  void cancelCredentials(std::map<int64_t, CefRefPtr<CefAuthCallback>> waiting, bool dismissed);
  void refuseCertificates(std::map<int64_t, CefRefPtr<CefCallback>> waiting, bool dismissed);

  const std::shared_ptr<AskedRequests> askedRequests;
  WaitingCallbacks<CefAuthCallback> askedCredentials;
  AuthAttempts authAttempts;
  WaitingCallbacks<CefCallback> askedCertificates;
  std::map<int64_t, std::string> certificateUrls;  // Of those asked; guarded by |lock|.

  IMPLEMENT_REFCOUNTING(PageRequests);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEREQUESTS_H_

// The one filter of events by subscription: tells an embedder's writer of
// events (an event line, a Java call) only the groups subscribed, and the
// results of evaluations always. Without the dialog group a dialog is not
// taken, so CEF dismisses it at once, as windowless CEF does without a
// dialog handler. Called as BrowserEvents is.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_SUBSCRIBEDEVENTS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_SUBSCRIBEDEVENTS_H_

#include <memory>
#include <string>
#include <string_view>

#include "BrowserEvents.h"
#include "EventGroups.h"

namespace ondrel {

// Stands in front of the embedder's writer and passes each call on unchanged or drops it. Plain
// notices, such as those of loads and the address, are dropped while their group is off. Where a
// decision is wanted, a question such as asksRequests or answersAuth tells whether the group is
// on, and the event that goes with it is mostly forwarded unchecked, so the question has to come
// first. Results and dismissals that follow something asked or told pass whatever the groups. The
// groups are looked up at the time of each call; no event is stored or delayed.
class SubscribedEvents : public BrowserEvents {
 public:
  // Neither pointer may be null: both are used without a check. Sharing them keeps writer and
  // groups alive as long as this filter.
  SubscribedEvents(std::shared_ptr<BrowserEvents> writer, std::shared_ptr<const EventGroups> groups)
      : writer(std::move(writer)), groups(std::move(groups)) {}

  // The loading state and the start, end and error of a load hang on the same group, so an
  // embedder gets these four together or not at all while the group stays as it is.
  void onLoadingState(bool isLoading, bool canGoBack, bool canGoForward) override {
    if (groups->has(EventGroup::kLoad))
      writer->onLoadingState(isLoading, canGoBack, canGoForward);
  }
  // Told whatever the groups: the embedder asked for the load this way.
  void onLoadAsked(const std::string& loadId) override { writer->onLoadAsked(loadId); }
  void onLoadStart(int transitionType) override {
    if (groups->has(EventGroup::kLoad))
      writer->onLoadStart(transitionType);
  }
  void onLoadEnd(int httpStatusCode) override {
    if (groups->has(EventGroup::kLoad))
      writer->onLoadEnd(httpStatusCode);
  }
  // Without the load group a failure is not told here, even for a load whose id onLoadAsked passed
  // on.
  void onLoadError(int errorCode,
                   const std::string& errorText,
                   const std::string& failedUrl) override {
    if (groups->has(EventGroup::kLoad))
      writer->onLoadError(errorCode, errorText, failedUrl);
  }
  void onAddress(const std::string& url) override {
    if (groups->has(EventGroup::kNav))
      writer->onAddress(url);
  }
  // The title belongs to the navigation group, like the address, and not to the load group.
  void onTitle(const std::string& title) override {
    if (groups->has(EventGroup::kNav))
      writer->onTitle(title);
  }
  void onCursor(int cursorType) override {
    if (groups->has(EventGroup::kCursor))
      writer->onCursor(cursorType);
  }
  // A page may log a great deal; with the group off the writer is not called, so no line is
  // written for it.
  void onConsole(int level,
                 const std::string& source,
                 int line,
                 const std::string& message) override {
    if (groups->has(EventGroup::kConsole))
      writer->onConsole(level, source, line, message);
  }
  // True only when the group is on and the writer takes the dialog. With the group off the writer
  // is not even called, so it does not learn of a dialog it cannot answer.
  bool onJsDialog(int dialogId,
                  JsDialogType type,
                  const std::string& defaultPromptText,
                  const std::string& message) override {
    return groups->has(EventGroup::kDialog) &&
           writer->onJsDialog(dialogId, type, defaultPromptText, message);
  }
  // Goes by the group as it is at the closing, not as it was when the dialog opened.
  void onJsDialogClosed(int dialogId) override {
    if (groups->has(EventGroup::kDialog))
      writer->onJsDialogClosed(dialogId);
  }
  // A failed evaluation is passed on as well: ok is handed over and not tested, so whoever waits
  // for evalId hears of either outcome.
  void onEvalResult(const std::string& evalId, bool ok, std::string_view value) override {
    writer->onEvalResult(evalId, ok, value);
  }
  // Exposing a function asked for its calls.
  void onPageCall(int64_t callId,
                  const std::string& name,
                  const std::string& origin,
                  const std::string& argsJson) override {
    writer->onPageCall(callId, name, origin, argsJson);
  }
  // Reads the group anew at each call, so a change of subscription counts from the next question
  // on.
  bool asksRequests() const override { return groups->has(EventGroup::kRequest); }
  void onRequest(int64_t requestId,
                 const std::string& method,
                 const std::string& url,
                 const std::string& headers) override {
    // Not checked again: if the group went off after asksRequests said yes, a check here would
    // swallow a request the embedder was to answer.
    writer->onRequest(requestId, method, url, headers);
  }
  // Follows a request already told, so it passes without a look at the group.
  void onRequestBodyWanted(int64_t requestId) override { writer->onRequestBodyWanted(requestId); }
  bool decidesNewWindows() const override { return groups->has(EventGroup::kWindow); }
  bool onNewWindow(const std::string& url, const char* disposition, bool userGesture) override {
    // Checked here too, unlike onRequest, because the result is itself an answer: with the group
    // off it is false and the writer is not asked.
    return groups->has(EventGroup::kWindow) && writer->onNewWindow(url, disposition, userGesture);
  }
  // The gate for onAuthRequest, which forwards without a check of its own.
  bool answersAuth() const override { return groups->has(EventGroup::kAuth); }
  void onAuthRequest(int64_t authId,
                     bool isProxy,
                     const std::string& host,
                     int port,
                     const std::string& scheme,
                     const std::string& realm,
                     int attempt,
                     const std::string& originUrl) override {
    // The same authId comes back in onAuthDismissed, so it must be passed on as it is for the
    // embedder to match the two.
    writer->onAuthRequest(authId, isProxy, host, port, scheme, realm, attempt, originUrl);
  }
  // Told whether the group is on or not, as the two below: the request was
  // told with it.
  void onAuthDismissed(int64_t authId) override { writer->onAuthDismissed(authId); }
  // To be asked before onCertificateError, which does not look at the group.
  bool decidesCertificates() const override { return groups->has(EventGroup::kCertificate); }
  void onCertificateError(int64_t certificateId,
                          int error,
                          const std::string& url,
                          const std::string& subject,
                          const std::string& issuer) override {
    writer->onCertificateError(certificateId, error, url, subject, issuer);
  }
  void onCertificateDismissed(int64_t certificateId) override {
    writer->onCertificateDismissed(certificateId);
  }
  // The gate for onPermissionRequest. Its dismissal needs none, since it concerns a request told
  // before.
  bool decidesPermissions() const override { return groups->has(EventGroup::kPermission); }
  void onPermissionRequest(int64_t permissionId,
                           const std::string& origin,
                           const std::string& permissions) override {
    writer->onPermissionRequest(permissionId, origin, permissions);
  }
  void onPermissionDismissed(int64_t permissionId) override {
    writer->onPermissionDismissed(permissionId);
  }
  // Decides about new downloads only; one already begun goes on reporting through
  // onDownloadUpdated.
  bool decidesDownloads() const override { return groups->has(EventGroup::kDownload); }
  void onDownloadStart(uint32_t downloadId,
                       const std::string& url,
                       const std::string& suggestedName,
                       const std::string& mimeType,
                       int64_t totalBytes) override {
    // Unchecked, as decidesDownloads comes first; dropping the start here would leave later
    // progress without a beginning.
    writer->onDownloadStart(downloadId, url, suggestedName, mimeType, totalBytes);
  }
  // Told while the download runs, the group switched off or not: it began with it.
  void onDownloadUpdated(const DownloadProgress& progress) override {
    writer->onDownloadUpdated(progress);
  }
  // Asked before onFileDialog, which has no result with which to decline a dialog.
  bool answersFileDialogs() const override { return groups->has(EventGroup::kFileDialog); }
  void onFileDialog(int64_t dialogId,
                    int mode,
                    const std::string& title,
                    const std::string& defaultPath,
                    const std::vector<AcceptedType>& accepted) override {
    writer->onFileDialog(dialogId, mode, title, defaultPath, accepted);
  }
  // Asked before onContextMenu, which returns nothing either: a menu that is not wanted has to be
  // held back here.
  bool showsContextMenus() const override { return groups->has(EventGroup::kContextMenu); }
  void onContextMenu(int64_t menuId,
                     const ContextMenuTarget& target,
                     const std::vector<ContextMenuItem>& items) override {
    writer->onContextMenu(menuId, target, items);
  }
  // Finding and printing asked for their results.
  void onFindResult(int identifier,
                    int count,
                    int activeOrdinal,
                    int x,
                    int y,
                    int width,
                    int height,
                    bool finalUpdate,
                    int find) override {
    writer->onFindResult(identifier, count, activeOrdinal, x, y, width, height, finalUpdate, find);
  }
  // A failure is passed on too, with ok false, so that the request behind pdfId gets its outcome.
  void onPdfResult(const std::string& pdfId, bool ok, const std::string& path) override {
    writer->onPdfResult(pdfId, ok, path);
  }
  // Unlike most of the questions above, this one is backed by a second check in the event itself.
  bool watchesRenderProcess() const override { return groups->has(EventGroup::kProcess); }
  void onRenderProcessTerminated(int status, int errorCode, const std::string& errorText) override {
    // The end of a render process is a notice that expects no answer, so dropping it when the
    // group has gone off leaves nothing waiting.
    if (groups->has(EventGroup::kProcess))
      writer->onRenderProcessTerminated(status, errorCode, errorText);
  }

 private:
  // Set once and not replaced. Only the pointer is const, as the writer's own methods change it.
  const std::shared_ptr<BrowserEvents> writer;
  // Read-only from here: subscriptions are changed through another owner of the same object, and
  // the filter sees the change at its next lookup.
  const std::shared_ptr<const EventGroups> groups;
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_SUBSCRIBEDEVENTS_H_

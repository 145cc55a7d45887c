#include "BrowserEventWriter.h"

#include "EventLines.h"
#include "FreeText.h"

namespace ondrel {
namespace {

const char* flag(bool value) {
  return value ? "t" : "f";
}

}  // namespace

BrowserEventWriter::BrowserEventWriter(IPCHandler& channel, const std::string& browserId)
    : channel(channel), browserId(browserId) {}

// Every event leaves through here, so the id is added in one place. The payload is sent as given:
// escaping has to be done by the caller.
void BrowserEventWriter::write(const char* prefix, const std::string& payload) {
  channel.sendEvent(prefix + browserId, payload);
}

void BrowserEventWriter::onLoadingState(bool isLoading, bool canGoBack, bool canGoForward) {
  // The first flag is wrapped in a std::string because two plain char pointers cannot be added.
  // Loading with only a way back gives "t,t,f".
  write("browser_onLoadingState_",
        std::string(flag(isLoading)) + "," + flag(canGoBack) + "," + flag(canGoForward));
}

void BrowserEventWriter::onLoadAsked(const std::string& loadId) {
  write("browser_onLoadAsked_", loadId);
}

void BrowserEventWriter::onLoadStart(int transitionType) {
  write("browser_onLoadStart_", std::to_string(transitionType));
}

void BrowserEventWriter::onLoadEnd(int httpStatusCode) {
  write("browser_onLoadEnd_", std::to_string(httpStatusCode));
}

void BrowserEventWriter::onLoadError(int errorCode,
                                     const std::string& errorText,
                                     const std::string& failedUrl) {
  // The URL stands last, so moving it or adding a field behind it would also mean changing its
  // escaping to escapeFreeTextField.
  write("browser_onLoadError_", std::to_string(errorCode) + "|" + escapeFreeTextField(errorText) +
                                    "|" + escapeFreeText(failedUrl));
}

void BrowserEventWriter::onAddress(const std::string& url) {
  write("browser_onAddress_", escapeFreeText(url));
}

void BrowserEventWriter::onTitle(const std::string& title) {
  write("browser_onTitle_", escapeFreeText(title));
}

void BrowserEventWriter::onCursor(int cursorType) {
  write("browser_onCursor_", std::to_string(cursorType));
}

void BrowserEventWriter::onConsole(int level,
                                   const std::string& source,
                                   int line,
                                   const std::string& message) {
  // The line number sits between the two texts, so source needs the field escaping and only
  // message, at the end, the plain one.
  write("browser_onConsole_", std::to_string(level) + "|" + escapeFreeTextField(source) + "|" +
                                  std::to_string(line) + "|" + escapeFreeText(message));
}

bool BrowserEventWriter::onJsDialog(int dialogId,
                                    JsDialogType type,
                                    const std::string& defaultPromptText,
                                    const std::string& message) {
  // The prompt's default text comes before the message, whichever kind of dialog it is, so the
  // number of fields stays the same.
  write("browser_onJsDialog_", std::to_string(dialogId) + "|" + nameOf(type) + "|" +
                                   escapeFreeTextField(defaultPromptText) + "|" +
                                   escapeFreeText(message));
  // True whatever became of the event, as the channel's call gives nothing back to judge by here.
  return true;
}

void BrowserEventWriter::onJsDialogClosed(int dialogId) {
  write("browser_onJsDialogClosed_", std::to_string(dialogId));
}

void BrowserEventWriter::onEvalResult(const std::string& evalId, bool ok, std::string_view value) {
  // A value may be large: escaped once, straight into its payload.
  std::string payload = evalId + "|" + flag(ok) + "|";
  // evalId goes in front unescaped, so it must not contain the separator itself.
  appendFreeText(payload, value);
  write("browser_onEvalResult_", payload);
}

void BrowserEventWriter::onPageCall(int64_t callId,
                                    const std::string& name,
                                    const std::string& origin,
                                    const std::string& argsJson) {
  // A name is an identifier and an origin has no "|": only the arguments are free text.
  std::string payload = std::to_string(callId) + "|" + name + "|" + origin + "|";
  // The arguments are appended in place, which spares a second, escaped copy of what may be a long
  // JSON text.
  appendFreeText(payload, argsJson);
  write("browser_onPageCall_", payload);
}

void BrowserEventWriter::onRequest(int64_t requestId,
                                   const std::string& method,
                                   const std::string& url,
                                   const std::string& headers) {
  // The headers come last as one block of free text; method and URL are escaped as fields because
  // more follows them.
  std::string payload = std::to_string(requestId) + "|" + escapeFreeTextField(method) + "|" +
                        escapeFreeTextField(url) + "|";
  appendFreeText(payload, headers);
  write("browser_onRequest_", payload);
}

void BrowserEventWriter::onRequestBodyWanted(int64_t requestId) {
  write("browser_onRequestBodyWanted_", std::to_string(requestId));
}

bool BrowserEventWriter::onNewWindow(const std::string& url,
                                     const char* disposition,
                                     bool userGesture) {
  // The disposition is written as it stands, so callers must pass a plain word without "|". The
  // URL goes last although it is the first parameter.
  std::string payload = std::string(disposition) + "|" + (userGesture ? "t" : "f") + "|";
  appendFreeText(payload, url);
  write("browser_onNewWindow_", payload);
  return true;
}

void BrowserEventWriter::onPermissionRequest(int64_t permissionId,
                                             const std::string& origin,
                                             const std::string& permissions) {
  // Permissions precede the origin, the reverse of the parameters, and are not escaped: the caller
  // has to supply a list free of "|". The origin takes the last place and the free text escaping.
  std::string payload = std::to_string(permissionId) + "|" + permissions + "|";
  appendFreeText(payload, origin);
  write("browser_onPermissionRequest_", payload);
}

void BrowserEventWriter::onPermissionDismissed(int64_t permissionId) {
  write("browser_onPermissionDismissed_", std::to_string(permissionId));
}

void BrowserEventWriter::onCertificateDismissed(int64_t certificateId) {
  write("browser_onCertificateDismissed_", std::to_string(certificateId));
}

void BrowserEventWriter::onAuthDismissed(int64_t authId) {
  write("browser_onAuthDismissed_", std::to_string(authId));
}

void BrowserEventWriter::onCertificateError(int64_t certificateId,
                                            int error,
                                            const std::string& url,
                                            const std::string& subject,
                                            const std::string& issuer) {
  // The wire order differs from the parameters: id, error, subject, issuer, then the URL. Subject
  // and issuer are text taken from a certificate and may hold any character, hence the field
  // escaping.
  std::string payload = std::to_string(certificateId) + "|" + std::to_string(error) + "|" +
                        escapeFreeTextField(subject) + "|" + escapeFreeTextField(issuer) + "|";
  appendFreeText(payload, url);
  write("browser_onCertificateError_", payload);
}

void BrowserEventWriter::onAuthRequest(int64_t authId,
                                       bool isProxy,
                                       const std::string& host,
                                       int port,
                                       const std::string& scheme,
                                       const std::string& realm,
                                       int attempt,
                                       const std::string& originUrl) {
  std::string payload = std::to_string(authId) + "|" + (isProxy ? "t" : "f") + "|" +
                        escapeFreeTextField(host) + "|" + std::to_string(port) + "|" +
                        escapeFreeTextField(scheme) + "|" + escapeFreeTextField(realm) + "|" +
                        std::to_string(attempt) + "|";
  appendFreeText(payload, originUrl);
  write("browser_onAuthRequest_", payload);
}

void BrowserEventWriter::onRenderProcessTerminated(int status,
                                                   int errorCode,
                                                   const std::string& errorText) {
  // Indexed by status, so the order of the names is part of the mapping: 2 gives "crashed", 4
  // "launch-failed". Anything outside 0 to 5, such as -1 or 6, is sent as "abnormal" instead of
  // reading past the table. A name added here needs the bound in the check below raised with it.
  static const char* const kStatuses[] = {"abnormal", "killed",        "crashed",
                                          "oom",      "launch-failed", "integrity-failure"};
  std::string payload = std::string(status >= 0 && status < 6 ? kStatuses[status] : "abnormal") +
                        "|" + std::to_string(errorCode) + "|";
  appendFreeText(payload, errorText);
  write("browser_onRenderProcessTerminated_", payload);
}

void BrowserEventWriter::onDownloadStart(uint32_t downloadId,
                                         const std::string& url,
                                         const std::string& suggestedName,
                                         const std::string& mimeType,
                                         int64_t totalBytes) {
  std::string payload = std::to_string(downloadId) + "|" + std::to_string(totalBytes) + "|" +
                        escapeFreeTextField(mimeType) + "|" + escapeFreeTextField(suggestedName) +
                        "|";
  appendFreeText(payload, url);
  write("browser_onDownloadStart_", payload);
}

void BrowserEventWriter::onDownloadUpdated(const DownloadProgress& progress) {
  std::string payload =
      std::to_string(progress.downloadId) + "|" + nameOf(progress.state) + "|" +
      std::to_string(progress.receivedBytes) + "|" + std::to_string(progress.totalBytes) + "|" +
      std::to_string(progress.bytesPerSecond) + "|" + std::to_string(progress.percentComplete) +
      "|" + std::to_string(progress.interruptReason) + "|";
  appendFreeText(payload, progress.fullPath);
  write("browser_onDownloadUpdated_", payload);
}

void BrowserEventWriter::onFileDialog(int64_t dialogId,
                                      int mode,
                                      const std::string& title,
                                      const std::string& defaultPath,
                                      const std::vector<AcceptedType>& accepted) {
  std::string payload = std::to_string(dialogId) + "|" + fileDialogModeName(mode) + "|" +
                        escapeFreeTextField(title) + "|" + escapeFreeTextField(defaultPath) + "|";
  appendFreeText(payload, acceptedTypeLines(accepted));
  write("browser_onFileDialog_", payload);
}

void BrowserEventWriter::onContextMenu(int64_t menuId,
                                       const ContextMenuTarget& target,
                                       const std::vector<ContextMenuItem>& items) {
  std::string payload = std::to_string(menuId) + "|" + std::to_string(target.x) + "," +
                        std::to_string(target.y) + "|" + std::to_string(target.typeFlags) + "," +
                        std::to_string(target.mediaType) + "," + std::to_string(target.mediaFlags) +
                        "," + std::to_string(target.editFlags) + "|";
  for (const std::string* text : {&target.linkUrl, &target.sourceUrl, &target.pageUrl,
                                  &target.frameUrl, &target.titleText, &target.selectionText})
    payload += escapeFreeTextField(*text) + "|";
  appendFreeText(payload, menuItemLines(items));
  write("browser_onContextMenu_", payload);
}

void BrowserEventWriter::onFindResult(int identifier,
                                      int count,
                                      int activeOrdinal,
                                      int x,
                                      int y,
                                      int width,
                                      int height,
                                      bool finalUpdate,
                                      int find) {
  write("browser_onFindResult_", std::to_string(identifier) + "|" + std::to_string(count) + "|" +
                                     std::to_string(activeOrdinal) + "|" + std::to_string(x) + "," +
                                     std::to_string(y) + "," + std::to_string(width) + "," +
                                     std::to_string(height) + "|" + flag(finalUpdate) + "|" +
                                     std::to_string(find));
}

void BrowserEventWriter::onPdfResult(const std::string& pdfId, bool ok, const std::string& path) {
  std::string payload = pdfId + "|" + flag(ok) + "|";
  appendFreeText(payload, path);
  write("browser_onPdfResult_", payload);
}

}  // namespace ondrel

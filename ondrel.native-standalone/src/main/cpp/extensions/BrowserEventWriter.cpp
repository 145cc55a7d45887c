#include "BrowserEventWriter.h"

#include "FreeText.h"

namespace ondrel {
namespace {

const char* flag(bool value) {
  return value ? "t" : "f";
}

}  // namespace

BrowserEventWriter::BrowserEventWriter(IPCHandler& channel, const std::string& browserId,
                                       std::shared_ptr<const EventGroups> groups)
    : channel(channel), browserId(browserId), groups(std::move(groups)) {}

void BrowserEventWriter::write(EventGroup group, const char* prefix,
                               const std::string& payload) {
  if (groups->has(group))
    channel.sendEvent(prefix + browserId, payload);
}

void BrowserEventWriter::onLoadingState(bool isLoading, bool canGoBack, bool canGoForward) {
  write(EventGroup::kLoad, "browser_onLoadingState_",
        std::string(flag(isLoading)) + "," + flag(canGoBack) + "," + flag(canGoForward));
}

void BrowserEventWriter::onLoadStart(int transitionType) {
  write(EventGroup::kLoad, "browser_onLoadStart_", std::to_string(transitionType));
}

void BrowserEventWriter::onLoadEnd(int httpStatusCode) {
  write(EventGroup::kLoad, "browser_onLoadEnd_", std::to_string(httpStatusCode));
}

void BrowserEventWriter::onLoadError(int errorCode, const std::string& errorText,
                                     const std::string& failedUrl) {
  write(EventGroup::kLoad, "browser_onLoadError_",
        std::to_string(errorCode) + "|" + escapeFreeTextField(errorText) + "|" +
            escapeFreeText(failedUrl));
}

void BrowserEventWriter::onAddress(const std::string& url) {
  write(EventGroup::kNav, "browser_onAddress_", escapeFreeText(url));
}

void BrowserEventWriter::onTitle(const std::string& title) {
  write(EventGroup::kNav, "browser_onTitle_", escapeFreeText(title));
}

void BrowserEventWriter::onCursor(int cursorType) {
  write(EventGroup::kCursor, "browser_onCursor_", std::to_string(cursorType));
}

void BrowserEventWriter::onConsole(int level, const std::string& source, int line,
                                   const std::string& message) {
  write(EventGroup::kConsole, "browser_onConsole_",
        std::to_string(level) + "|" + escapeFreeTextField(source) + "|" + std::to_string(line) + "|" +
            escapeFreeText(message));
}

bool BrowserEventWriter::onJsDialog(int dialogId, const std::string& type,
                                    const std::string& defaultPromptText,
                                    const std::string& message) {
  if (!groups->has(EventGroup::kDialog))
    return false;  // Dismissed at once, as windowless CEF does.
  channel.sendEvent("browser_onJsDialog_" + browserId,
                    std::to_string(dialogId) + "|" + type + "|" +
                        escapeFreeTextField(defaultPromptText) + "|" + escapeFreeText(message));
  return true;
}

void BrowserEventWriter::onJsDialogClosed(int dialogId) {
  write(EventGroup::kDialog, "browser_onJsDialogClosed_", std::to_string(dialogId));
}

void BrowserEventWriter::onEvalResult(const std::string& evalId, bool ok,
                                      std::string_view value) {
  // A value may be large: escaped once, straight into its payload.
  std::string payload = evalId + "|" + flag(ok) + "|";
  appendFreeText(payload, value);
  channel.sendEvent("browser_onEvalResult_" + browserId, payload);
}

}  // namespace ondrel

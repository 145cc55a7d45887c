/*
 * Hands each file dialog that CEF asks for to the listener under an id, and keeps CEF's callback
 * in |waiting| until an answer comes, the browser closes or the listener turns out to be gone.
 * Whoever takes the entry out runs its callback, so two threads answering at once cannot both run
 * it.
 */
#include "PageFileDialogs.h"

#include "include/wrapper/cef_helpers.h"

namespace ondrel {
namespace {

std::string textAt(const std::vector<CefString>& texts, size_t index) {
  // The extension and description lists may be shorter than the filters: with three filters and
  // one description, the second and third types get an empty one.
  return index < texts.size() ? texts[index].ToString() : std::string();
}

}  // namespace

bool PageFileDialogs::wanted() const {
  auto listener = events->eventListener();
  return listener && listener->answersFileDialogs();
}

bool PageFileDialogs::OnFileDialog(CefRefPtr<CefBrowser>,
                                   FileDialogMode mode,
                                   const CefString& title,
                                   const CefString& defaultFilePath,
                                   const std::vector<CefString>& acceptFilters,
                                   const std::vector<CefString>& acceptExtensions,
                                   const std::vector<CefString>& acceptDescriptions,
                                   CefRefPtr<CefFileDialogCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  auto listener = events->eventListener();
  if (!listener || !listener->answersFileDialogs())
    return false;
  std::vector<AcceptedType> accepted;
  for (size_t i = 0; i < acceptFilters.size(); ++i)
    accepted.push_back(
        {textAt(acceptFilters, i), textAt(acceptExtensions, i), textAt(acceptDescriptions, i)});
  const int64_t dialogId = waiting.keep(new Waiting(callback, mode));
  // Taken away while it was kept, it is cancelled: closeUnwanted may have looked before.
  listener = events->eventListener();
  if (!listener || !listener->answersFileDialogs()) {
    if (CefRefPtr<Waiting> kept = waiting.take(dialogId))
      kept->callback->Cancel();
    // True, as the callback is used up: false would have CEF handle the dialog as well.
    return true;
  }
  listener->onFileDialog(dialogId, mode, title.ToString(), defaultFilePath.ToString(), accepted);
  return true;
}

std::string PageFileDialogs::answer(int64_t dialogId, const std::vector<CefString>& files) {
  const std::string none = "no file dialog " + std::to_string(dialogId) + " waiting";
  CefRefPtr<Waiting> asked = waiting.find(dialogId);
  if (!asked)
    return none;
  // Refused, it waits on for an answer that fits.
  if (files.size() > 1 && asked->mode != FILE_DIALOG_OPEN_MULTIPLE)
    return "file dialog " + std::to_string(dialogId) + " takes one file";
  // Two threads may both have found the dialog above; only the one whose take succeeds may touch
  // the callback.
  if (!waiting.take(dialogId))
    return none;  // Answered meanwhile.
  if (files.empty())
    asked->callback->Cancel();
  else
    asked->callback->Continue(files);
  return {};
}

void PageFileDialogs::cancelWaiting() {
  // Taken out before any is cancelled, so an answer that comes later finds no dialog.
  for (auto& [id, asked] : waiting.takeAll())
    asked->callback->Cancel();
}

}  // namespace ondrel

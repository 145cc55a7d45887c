// The file dialogs the browser needs (a page's file input, a download's
// "Save as"), answered by the listener when it answers them; cancelled
// otherwise, as a windowless CEF without a dialog handler does. CEF asks on
// its UI thread; the embedder answers from any thread.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFILEDIALOGS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFILEDIALOGS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "PageEventHandlers.h"
#include "WaitingCallbacks.h"
#include "include/cef_dialog_handler.h"

namespace ondrel {

class PageFileDialogs : public CefDialogHandler {
 public:
  explicit PageFileDialogs(CefRefPtr<PageEventHandlers> events) : events(std::move(events)) {}

  // Whether CEF needs to ask: the listener answers file dialogs.
  bool wanted() const;
  // Answers dialog |dialogId| with |files| (absolute paths), or cancels it
  // with none. Empty when answered; else why not: it does not wait, or the
  // files do not fit its mode.
  std::string answer(int64_t dialogId, const std::vector<CefString>& files);
  // Cancels what still waits; the browser is closing.
  void cancelWaiting();

  // CefDialogHandler methods:
  bool OnFileDialog(CefRefPtr<CefBrowser> browser,
                    FileDialogMode mode,
                    const CefString& title,
                    const CefString& default_file_path,
                    const std::vector<CefString>& accept_filters,
                    const std::vector<CefString>& accept_extensions,
                    const std::vector<CefString>& accept_descriptions,
                    CefRefPtr<CefFileDialogCallback> callback) override;

 private:
  class Waiting : public CefBaseRefCounted {
   public:
    Waiting(CefRefPtr<CefFileDialogCallback> callback, FileDialogMode mode)
        : callback(std::move(callback)), mode(mode) {}
    const CefRefPtr<CefFileDialogCallback> callback;
    const FileDialogMode mode;

    IMPLEMENT_REFCOUNTING(Waiting);
  };

  const CefRefPtr<PageEventHandlers> events;
  WaitingCallbacks<Waiting> waiting;

  IMPLEMENT_REFCOUNTING(PageFileDialogs);
};

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_PAGEFILEDIALOGS_H_

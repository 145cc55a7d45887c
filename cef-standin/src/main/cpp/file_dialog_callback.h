// A file dialog's answer through CEF's callback, from any thread: the first
// goes to |answer| on the UI thread, later ones are ignored, and a callback
// let go unanswered cancels (CefFileDialogCallbackImpl, file_dialog_manager.cc).
#ifndef CEF_STANDIN_SRC_FILE_DIALOG_CALLBACK_H_
#define CEF_STANDIN_SRC_FILE_DIALOG_CALLBACK_H_

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "include/cef_dialog_handler.h"

namespace standin {

class FileDialogCallback : public CefFileDialogCallback {
 public:
  // |answer| hears the files chosen; none for a cancel.
  using Answer = std::function<void(std::vector<std::string> files)>;

  explicit FileDialogCallback(Answer answer) : answer_(std::move(answer)) {}
  ~FileDialogCallback() override { Give({}); }

  // CefFileDialogCallback methods:
  void Continue(const std::vector<CefString>& file_paths) override {
    std::vector<std::string> files;
    for (const CefString& path : file_paths)
      files.push_back(path.ToString());
    Give(std::move(files));
  }
  void Cancel() override { Give({}); }

  // A handler that declined its dialog has no say in it any more (CEF's
  // CefFileDialogCallbackImpl::Disconnect).
  void Disconnect() { answered_ = true; }

 private:
  void Give(std::vector<std::string> files);

  const Answer answer_;
  std::atomic<bool> answered_{false};

  IMPLEMENT_REFCOUNTING(FileDialogCallback);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_FILE_DIALOG_CALLBACK_H_

// The file dialogs a browser needs: a page's file input, a download's "Save
// as". Called on the UI thread; the callback may be used on any thread.
#ifndef CEF_INCLUDE_CEF_DIALOG_HANDLER_H_
#define CEF_INCLUDE_CEF_DIALOG_HANDLER_H_

#include <vector>

#include "include/cef_base.h"
#include "include/cef_browser.h"

class CefFileDialogCallback : public virtual CefBaseRefCounted {
 public:
  // Once: the files chosen (one for every mode but FILE_DIALOG_OPEN_MULTIPLE);
  // none cancels.
  virtual void Continue(const std::vector<CefString>& file_paths) = 0;
  virtual void Cancel() = 0;
};

class CefDialogHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_file_dialog_mode_t FileDialogMode;

  // True, and |callback| answers now or later; false shows CEF's default
  // dialog, which a windowless browser cancels. The filters are MIME types
  // ("image/*") or extensions (".txt"); |accept_extensions| and
  // |accept_descriptions| stand beside them, each extension list joined by ";".
  virtual bool OnFileDialog(CefRefPtr<CefBrowser> browser,
                            FileDialogMode mode,
                            const CefString& title,
                            const CefString& default_file_path,
                            const std::vector<CefString>& accept_filters,
                            const std::vector<CefString>& accept_extensions,
                            const std::vector<CefString>& accept_descriptions,
                            CefRefPtr<CefFileDialogCallback> callback) {
    return false;
  }
};

#endif  // CEF_INCLUDE_CEF_DIALOG_HANDLER_H_

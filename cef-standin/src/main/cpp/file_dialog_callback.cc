/*
 * An atomic exchange settles which answer counts; it runs directly when already on the UI thread
 * and is posted there otherwise.
 */
#include "file_dialog_callback.h"

#include "runtime.h"

namespace standin {

void FileDialogCallback::Give(std::vector<std::string> files) {
  if (answered_.exchange(true))
    return;
  if (Runtime::Get().CurrentlyOn(TID_UI)) {
    answer_(std::move(files));
    return;
  }
  // The task copies |answer_| because it may run after this object is gone: the destructor calls
  // Give() too.
  Runtime::Get().PostUi(
      [answer = answer_, files = std::move(files)]() mutable { answer(std::move(files)); });
}

}  // namespace standin

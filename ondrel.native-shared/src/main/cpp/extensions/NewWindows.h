// How the embedders name CEF's window dispositions.
#ifndef ONDREL_NATIVE_SHARED_EXTENSIONS_NEWWINDOWS_H_
#define ONDREL_NATIVE_SHARED_EXTENSIONS_NEWWINDOWS_H_

#include "include/internal/cef_types.h"

namespace ondrel {

// "foreground-tab", "background-tab", "popup", "window", or "other".
inline const char* dispositionName(cef_window_open_disposition_t disposition) {
  switch (disposition) {
    case CEF_WOD_NEW_FOREGROUND_TAB:
      return "foreground-tab";
    case CEF_WOD_NEW_BACKGROUND_TAB:
      return "background-tab";
    case CEF_WOD_NEW_POPUP:
      return "popup";
    case CEF_WOD_NEW_WINDOW:
      return "window";
    default:
      return "other";
  }
}

}  // namespace ondrel

#endif  // ONDREL_NATIVE_SHARED_EXTENSIONS_NEWWINDOWS_H_

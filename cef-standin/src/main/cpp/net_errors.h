// Chromium's net errors by name and number.
#ifndef CEF_STANDIN_SRC_NET_ERRORS_H_
#define CEF_STANDIN_SRC_NET_ERRORS_H_

#include <string>

#include "include/internal/cef_types.h"

namespace standin {

// "ERR_..." as CEF names the error (Chromium's ErrorToShortString);
// "ERR_FAILED" for one this table lacks.
std::string NetErrorText(cef_errorcode_t error);

// The number of a name with or without "net::"; ERR_FAILED when unknown.
cef_errorcode_t NetErrorByName(const std::string& name);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_NET_ERRORS_H_

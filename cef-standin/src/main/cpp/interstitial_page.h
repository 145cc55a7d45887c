// Chrome's warning page for a certificate it refused (its SSL
// interstitial), as the stand-in draws it. In CEF 134 a main frame's
// document whose certificate error is denied, by the handler's Cancel or by
// Chrome's own handling when no handler decides
// (libcef/browser/certificate_query.cc,
// libcef/browser/chrome/chrome_content_browser_client_cef.cc), fails with
// that error, and Chrome commits this page at the failing URL.
#ifndef CEF_STANDIN_SRC_INTERSTITIAL_PAGE_H_
#define CEF_STANDIN_SRC_INTERSTITIAL_PAGE_H_

#include <string>

#include "include/internal/cef_types.h"

namespace standin {

// Whether Chrome lets the user go on past |error|: it offers no "Proceed"
// for the errors it treats as fatal.
bool CertificateErrorOverridable(cef_errorcode_t error);

// The page for |url| failing with |error| (named |error_name|, such as
// "ERR_CERT_AUTHORITY_INVALID"). Its "Proceed" link and "Back to safety"
// button call the page's function |binding| with "proceed" or "back".
std::string InterstitialHtml(const std::string& url,
                             cef_errorcode_t error,
                             const std::string& error_name,
                             const char* binding);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_INTERSTITIAL_PAGE_H_

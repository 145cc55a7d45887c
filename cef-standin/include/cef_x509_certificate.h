// A certificate's subject and issuer, as the embedder reads them (CEF's
// CefX509Certificate; the stand-in fills in the names it reads from the
// certificate).
#ifndef CEF_INCLUDE_CEF_X509_CERTIFICATE_H_
#define CEF_INCLUDE_CEF_X509_CERTIFICATE_H_

#include <vector>

#include "include/cef_base.h"

class CefX509CertPrincipal : public virtual CefBaseRefCounted {
 public:
  // The common name, else the first organization or unit.
  virtual CefString GetDisplayName() = 0;
  virtual CefString GetCommonName() = 0;
  virtual void GetOrganizationNames(std::vector<CefString>& names) = 0;
};

class CefX509Certificate : public virtual CefBaseRefCounted {
 public:
  virtual CefRefPtr<CefX509CertPrincipal> GetSubject() = 0;
  virtual CefRefPtr<CefX509CertPrincipal> GetIssuer() = 0;
};

#endif  // CEF_INCLUDE_CEF_X509_CERTIFICATE_H_

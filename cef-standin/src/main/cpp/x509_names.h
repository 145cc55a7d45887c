// The names in a DER certificate's subject and issuer: what CEF's
// CefX509CertPrincipal tells of them.
#ifndef CEF_STANDIN_SRC_X509_NAMES_H_
#define CEF_STANDIN_SRC_X509_NAMES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct X509Name {
  std::string common_name;
  std::vector<std::string> organizations;
  std::vector<std::string> units;

  // The common name, else the first organization, else the first unit.
  std::string DisplayName() const;
};

// False, leaving both empty, for bytes that are no certificate.
bool ReadX509Names(const std::vector<uint8_t>& der, X509Name& subject, X509Name& issuer);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_X509_NAMES_H_

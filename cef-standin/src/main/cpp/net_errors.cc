/*
 * Translates net error codes to names and back by scanning one constant table from the top. Both
 * directions fall back to the generic failure, so a code without a row does not survive a round
 * trip: -999 becomes "ERR_FAILED", which reads back as -2. No state changes at run time, so calls
 * may come in any order.
 */
#include "net_errors.h"

namespace standin {
namespace {

struct NetError {
  // Negative, and unique in the table: the scans stop at the first match, so a second row with the
  // same code would never give its name.
  int code;
  // Stored without the "net::" prefix, since lookups by name strip it before comparing.
  const char* name;
};

// Chromium's numbers (net/base/net_error_list.h) for the errors a page load
// commonly ends with.
constexpr NetError kNetErrors[] = {
    {-2, "ERR_FAILED"},
    {-3, "ERR_ABORTED"},
    {-4, "ERR_INVALID_ARGUMENT"},
    {-6, "ERR_FILE_NOT_FOUND"},
    {-7, "ERR_TIMED_OUT"},
    {-10, "ERR_ACCESS_DENIED"},
    {-20, "ERR_BLOCKED_BY_CLIENT"},
    {-21, "ERR_NETWORK_CHANGED"},
    {-27, "ERR_BLOCKED_BY_RESPONSE"},
    {-100, "ERR_CONNECTION_CLOSED"},
    {-101, "ERR_CONNECTION_RESET"},
    {-102, "ERR_CONNECTION_REFUSED"},
    {-103, "ERR_CONNECTION_ABORTED"},
    {-104, "ERR_CONNECTION_FAILED"},
    {-105, "ERR_NAME_NOT_RESOLVED"},
    {-106, "ERR_INTERNET_DISCONNECTED"},
    {-107, "ERR_SSL_PROTOCOL_ERROR"},
    {-109, "ERR_ADDRESS_UNREACHABLE"},
    {-118, "ERR_CONNECTION_TIMED_OUT"},
    {-137, "ERR_NAME_RESOLUTION_FAILED"},
    {-150, "ERR_SSL_PINNED_KEY_NOT_IN_CERT_CHAIN"},
    {-200, "ERR_CERT_COMMON_NAME_INVALID"},
    {-201, "ERR_CERT_DATE_INVALID"},
    {-202, "ERR_CERT_AUTHORITY_INVALID"},
    {-203, "ERR_CERT_CONTAINS_ERRORS"},
    {-204, "ERR_CERT_NO_REVOCATION_MECHANISM"},
    {-205, "ERR_CERT_UNABLE_TO_CHECK_REVOCATION"},
    {-206, "ERR_CERT_REVOKED"},
    {-207, "ERR_CERT_INVALID"},
    {-208, "ERR_CERT_WEAK_SIGNATURE_ALGORITHM"},
    {-210, "ERR_CERT_NON_UNIQUE_NAME"},
    {-211, "ERR_CERT_WEAK_KEY"},
    {-212, "ERR_CERT_NAME_CONSTRAINT_VIOLATION"},
    {-213, "ERR_CERT_VALIDITY_TOO_LONG"},
    {-214, "ERR_CERTIFICATE_TRANSPARENCY_REQUIRED"},
    {-215, "ERR_CERT_SYMANTEC_LEGACY"},
    {-217, "ERR_CERT_KNOWN_INTERCEPTION_BLOCKED"},
    {-300, "ERR_INVALID_URL"},
    {-301, "ERR_DISALLOWED_URL_SCHEME"},
    {-302, "ERR_UNKNOWN_URL_SCHEME"},
    {-310, "ERR_TOO_MANY_REDIRECTS"},
    {-312, "ERR_UNSAFE_PORT"},
    {-320, "ERR_INVALID_RESPONSE"},
    {-324, "ERR_EMPTY_RESPONSE"},
    {-328, "ERR_REQUEST_RANGE_NOT_SATISFIABLE"},
    // A request whose credentials are refused again and again: Chromium
    // restarts it at most 32 times (its HttpNetworkTransaction).
    {-375, "ERR_TOO_MANY_RETRIES"},
};

}  // namespace

std::string NetErrorText(cef_errorcode_t error) {
  for (const auto& known : kNetErrors) {
    if (known.code == error)
      return known.name;
  }
  // 0 has no row either, so a caller passing ERR_NONE gets this text too.
  return "ERR_FAILED";
}

cef_errorcode_t NetErrorByName(const std::string& name) {
  // rfind with position 0 tests only the start of the string, so "net::" further in stays.
  // "net::ERR_ABORTED" loses its first 5 characters and gives -3, as "ERR_ABORTED" does.
  const std::string bare = name.rfind("net::", 0) == 0 ? name.substr(5) : name;
  for (const auto& known : kNetErrors) {
    // Compares the characters, not the pointers, because bare is a std::string; case and
    // surrounding spaces count.
    if (bare == known.name)
      return static_cast<cef_errorcode_t>(known.code);
  }
  // An empty name ends here as well, so this result does not tell an unknown name from a real
  // "ERR_FAILED".
  return ERR_FAILED;
}

}  // namespace standin

// The certificate a TLS server presents, read from a handshake of the
// stand-in's own: Chromium tells DevTools of a bad certificate only by its
// error, and CEF hands the embedder the certificate itself.
#ifndef CEF_STANDIN_SRC_TLS_CERTIFICATE_H_
#define CEF_STANDIN_SRC_TLS_CERTIFICATE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The server's own certificate (DER), offering TLS 1.2, whose handshake
// shows it; empty when the server cannot be reached in a few seconds or
// speaks only TLS 1.3. Blocks: call it off the UI thread.
std::vector<uint8_t> FetchServerCertificate(const std::string& host, int port);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_TLS_CERTIFICATE_H_

// Bodies too large for one DevTools message reach Chromium over HTTP on the
// loopback address, as a real CEF streams a resource handler's body through
// a data pipe: the paused request continues to a one-time URL of this
// server (Fetch.continueRequest changes the URL unseen by the page), which
// sends the body as the handler reads it.
#ifndef CEF_STANDIN_SRC_BODY_SERVER_H_
#define CEF_STANDIN_SRC_BODY_SERVER_H_

#include <memory>
#include <string>

namespace standin {

class BodySource {
 public:
  virtual ~BodySource() = default;
  // The response's status line and headers, each ended by CRLF, without the
  // blank line that ends them.
  virtual std::string Head() = 0;
  // The origin of the URL the page asked for: only a request of that origin
  // itself is let through as it would have been there.
  virtual std::string Origin() = 0;
  // Blocks the connection's thread for the next piece: false at the end,
  // with |failed| set when the body broke off.
  virtual bool Next(std::string& piece, bool& failed) = 0;
  // Nobody reads the rest: the connection went, or never came.
  virtual void Abandon() = 0;
};

// The server's port, listening from now on; 0 when it cannot run. Any thread.
int BodyServerPort();

// A URL that serves |source| once; empty when the server cannot run. Any
// thread.
std::string OfferBody(std::shared_ptr<BodySource> source);

}  // namespace standin

#endif  // CEF_STANDIN_SRC_BODY_SERVER_H_

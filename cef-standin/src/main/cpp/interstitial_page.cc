/*
 * Builds the certificate warning as one self-contained HTML string, with its styles and script
 * inline. The error code picks the explanation and decides whether the page has a link to proceed
 * or a paragraph saying that the site cannot be visited. Host and error name are escaped before
 * they go into the markup. The page's script reports the user's choice through the function named
 * by the caller, and does nothing else with it.
 */
#include "interstitial_page.h"

#include "page.h"

namespace standin {
namespace {

// Each input character is looked at once, so the '&' of an entity just written is not escaped
// again: "a<b&c" becomes "a&lt;b&amp;c". With both kinds of quotes covered, the result also fits
// inside a quoted attribute.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Chrome's explanation of |error| in its details, after "This server could
// not prove that it is HOST; ".
const char* WhyOf(cef_errorcode_t error) {
  // The fatal errors -150, -203 and -207 have no text of their own here and get the general one.
  switch (static_cast<int>(error)) {
    case -200:  // ERR_CERT_COMMON_NAME_INVALID
      return "its security certificate is from another domain.";
    case -201:  // ERR_CERT_DATE_INVALID
      return "its security certificate is expired or not yet valid.";
    case -202:  // ERR_CERT_AUTHORITY_INVALID
      return "its security certificate is not trusted by your computer's operating system.";
    case -206:  // ERR_CERT_REVOKED
      return "its security certificate has been revoked.";
    default:
      return "its security certificate has errors.";
  }
}

}  // namespace

// Lists the exceptions: a code that is not named here counts as overridable, so another fatal
// error has to be added to this list to lose its link.
bool CertificateErrorOverridable(cef_errorcode_t error) {
  switch (static_cast<int>(error)) {
    case -150:  // ERR_SSL_PINNED_KEY_NOT_IN_CERT_CHAIN
    case -203:  // ERR_CERT_CONTAINS_ERRORS
    case -206:  // ERR_CERT_REVOKED
    case -207:  // ERR_CERT_INVALID
      return false;
    default:
      return true;
  }
}

// |error_name| comes without the "NET::" that the page puts before it. |binding| goes into the
// script unescaped, so it has to be a plain JavaScript name from the caller's own code and never
// text from a page.
std::string InterstitialHtml(const std::string& url,
                             cef_errorcode_t error,
                             const std::string& error_name,
                             const char* binding) {
  const std::string host = EscapeHtml(HostOf(url));
  const std::string call = std::string(binding);
  std::string html =
      "<!doctype html><html><head><meta charset=utf-8>"
      "<meta name=viewport content=\"width=device-width\"><title>Privacy error</title><style>"
      "body{margin:0;background:#fff;color:#202124;font:15px sans-serif}"
      "main{margin:40px 32px;max-width:600px}"
      "#icon{width:48px;height:48px;border-radius:50%;background:#d93025}"
      "h1{font-size:1.6em;font-weight:normal;margin:24px 0 16px}"
      "#error-code{color:#5f6368;font-size:.85em;margin:16px 0}"
      "button{font:inherit;padding:8px 16px;border-radius:4px;border:1px solid #dadce0;"
      "background:#fff;color:#1a73e8;margin-right:8px}"
      "#primary-button{background:#1a73e8;color:#fff;border-color:#1a73e8}"
      "#details{margin-top:24px}"
      "#proceed-link{color:#5f6368}"
      "</style></head><body><main>"
      "<div id=icon></div>"
      "<h1>Your connection is not private</h1>"
      "<p>Attackers might be trying to steal your information from <strong>" +
      host +
      "</strong> (for example, passwords, messages, or credit cards).</p>"
      "<div id=error-code>NET::" +
      EscapeHtml(error_name) +
      "</div>"
      "<button id=details-button>Advanced</button>"
      "<button id=primary-button>Back to safety</button>"
      "<div id=details hidden><p>This server could not prove that it is <strong>" +
      host + "</strong>; " + WhyOf(error) +
      " This may be caused by a misconfiguration or an attacker intercepting your "
      "connection.</p>";
  // Just one branch creates the proceed-link element, which is why the script below checks that it
  // found one before setting a click handler.
  if (CertificateErrorOverridable(error)) {
    html += "<p><a id=proceed-link href=\"#\">Proceed to " + host + " (unsafe)</a></p>";
  } else {
    html += "<p>You cannot visit <strong>" + host +
            "</strong> right now because its certificate cannot be trusted. Network errors "
            "and attacks are usually temporary, so this page will probably work later.</p>";
  }
  // The function is looked up once, as the script runs, and kept in |send|. It must exist by then:
  // an undefined name would throw on that first statement and leave every button without a
  // handler. preventDefault() keeps the link's "#" from navigating while the choice is sent.
  html +=
      "</div></main><script>(() => {"
      "const send = " +
      call +
      ";"
      "const details = document.getElementById('details');"
      "const button = document.getElementById('details-button');"
      "button.onclick = () => {"
      "details.hidden = !details.hidden;"
      "button.textContent = details.hidden ? 'Advanced' : 'Hide advanced';"
      "};"
      "document.getElementById('primary-button').onclick = () => send('back');"
      "const proceed = document.getElementById('proceed-link');"
      "if (proceed) proceed.onclick = e => { e.preventDefault(); send('proceed'); };"
      "})()</script></body></html>";
  return html;
}

}  // namespace standin

// Answers one request in the browser process: headers, then the body.
// Open, Skip and Read run on a background thread; GetResponseHeaders and
// Cancel on the IO thread. Cancel comes once the request is over, however
// it ended.
#ifndef CEF_INCLUDE_CEF_RESOURCE_HANDLER_H_
#define CEF_INCLUDE_CEF_RESOURCE_HANDLER_H_

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_request.h"
#include "include/cef_response.h"

class CefResourceSkipCallback : public virtual CefBaseRefCounted {
 public:
  // > 0: that many bytes skipped; otherwise an error. Any thread.
  virtual void Continue(int64_t bytes_skipped) = 0;
};

class CefResourceReadCallback : public virtual CefBaseRefCounted {
 public:
  // > 0: that many bytes written to the buffer Read was given; 0: the
  // body is complete; < 0: an error. Any thread.
  virtual void Continue(int bytes_read) = 0;
};

class CefResourceHandler : public virtual CefBaseRefCounted {
 public:
  // true with |handle_request| true: go on now; true without: go on when
  // |callback| continues; false with |handle_request| true: cancel; false
  // without: ProcessRequest is asked instead.
  virtual bool Open(CefRefPtr<CefRequest> request,
                    bool& handle_request,
                    CefRefPtr<CefCallback> callback) {
    handle_request = false;
    return false;
  }
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request,
                              CefRefPtr<CefCallback> callback) {
    return false;
  }
  // An error set on |response| fails the request; |response_length| -1
  // when unknown; a non-empty |redirectUrl| redirects.
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response,
                                  int64_t& response_length,
                                  CefString& redirectUrl) = 0;
  // For a range: true with |bytes_skipped| > 0 now, or 0 and |callback|
  // later; false fails the request.
  virtual bool Skip(int64_t bytes_to_skip,
                    int64_t& bytes_skipped,
                    CefRefPtr<CefResourceSkipCallback> callback) {
    bytes_skipped = -2;
    return false;
  }
  // true with |bytes_read| > 0 now, or 0 and |callback| later (|data_out|
  // stays valid until then); false with 0: complete; false with < 0: an
  // error.
  virtual bool Read(void* data_out,
                    int bytes_to_read,
                    int& bytes_read,
                    CefRefPtr<CefResourceReadCallback> callback) {
    bytes_read = -1;
    return false;
  }
  virtual void Cancel() = 0;
};

#endif  // CEF_INCLUDE_CEF_RESOURCE_HANDLER_H_

// A request as CEF hands it to the request handlers: read-only there but in
// OnBeforeResourceLoad.
#ifndef CEF_INCLUDE_CEF_REQUEST_H_
#define CEF_INCLUDE_CEF_REQUEST_H_

#include <map>

#include "include/cef_base.h"

class CefRequest : public virtual CefBaseRefCounted {
 public:
  using HeaderMap = std::multimap<CefString, CefString>;

  virtual bool IsReadOnly() = 0;
  virtual CefString GetURL() = 0;
  virtual CefString GetMethod() = 0;
  // The headers but Referer, which CEF keeps apart as the referrer.
  virtual void GetHeaderMap(HeaderMap& headerMap) = 0;
  // Replaces the headers, Referer aside. Only while
  // the request may be changed: in OnBeforeResourceLoad, until its callback
  // goes on (libcef/common/request_impl.cc).
  virtual void SetHeaderMap(const HeaderMap& headerMap) = 0;
  // The first value of the header |name| (any case), or empty.
  virtual CefString GetHeaderByName(const CefString& name) = 0;
  virtual uint64_t GetIdentifier() = 0;
};

#endif  // CEF_INCLUDE_CEF_REQUEST_H_

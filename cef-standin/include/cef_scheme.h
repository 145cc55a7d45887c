// Declared so CefApp compiles; the stand-in registers no schemes.
#ifndef CEF_INCLUDE_CEF_SCHEME_H_
#define CEF_INCLUDE_CEF_SCHEME_H_

class CefSchemeRegistrar {
 public:
  virtual ~CefSchemeRegistrar() = default;
};

#endif  // CEF_INCLUDE_CEF_SCHEME_H_

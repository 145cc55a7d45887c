// CefString: a UTF-16 string that either owns its storage or writes through
// to a cef_string_t member of a C structure.
#ifndef CEF_INCLUDE_INTERNAL_CEF_STRING_H_
#define CEF_INCLUDE_INTERNAL_CEF_STRING_H_

#include <string>

#include "include/internal/cef_string_types.h"

// string_ is where each operation reads and writes: own_ for an owning string, a foreign structure
// member for a view. Every constructor but the view's starts from the default one, which aims
// string_ at this object's own_.
class CefStringUTF16 {
 public:
  using char_type = char16_t;
  using struct_type = cef_string_utf16_t;

  CefStringUTF16() : string_(&own_) {}
  CefStringUTF16(const std::string& utf8) : CefStringUTF16() {
    FromString(utf8);
  }
  // Null gives an empty string.
  CefStringUTF16(const char* utf8) : CefStringUTF16() {
    if (utf8)
      FromString(std::string(utf8));
  }
  CefStringUTF16(const std::u16string& utf16) : CefStringUTF16() {
    cef_string_utf16_set(utf16.data(), utf16.size(), string_, 1);
  }
  // A view on a structure member: reads and assignments go straight to it.
  CefStringUTF16(const struct_type* src)
      : string_(const_cast<struct_type*>(src)) {}

  // The copy owns its text even when the source is a view. A memberwise copy would leave string_
  // pointing into the other object.
  CefStringUTF16(const CefStringUTF16& other) : CefStringUTF16() {
    cef_string_utf16_set(other.c_str(), other.length(), string_, 1);
  }
  CefStringUTF16& operator=(const CefStringUTF16& other) {
    // Two views can share one member; assigning between them would pass the same storage as source
    // and output.
    if (this != &other && string_ != other.string_)
      cef_string_utf16_set(other.c_str(), other.length(), string_, 1);
    return *this;
  }
  CefStringUTF16& operator=(const std::string& utf8) {
    FromString(utf8);
    return *this;
  }
  CefStringUTF16& operator=(const char* utf8) {
    FromString(utf8 ? std::string(utf8) : std::string());
    return *this;
  }

  // Clears own_ and not string_: a viewed member's text belongs to its structure and outlives the
  // view.
  ~CefStringUTF16() { cef_string_utf16_clear(&own_); }

  // Never null: an unset buffer reads as the empty literal.
  const char16_t* c_str() const { return string_->str ? string_->str : u""; }
  size_t length() const { return string_->length; }
  size_t size() const { return string_->length; }
  bool empty() const { return string_->length == 0; }
  void clear() { cef_string_utf16_clear(string_); }

  const struct_type* GetStruct() const { return string_; }
  struct_type* GetWritableStruct() { return string_; }

  std::string ToString() const {
    cef_string_utf8_t out{};
    cef_string_utf16_to_utf8(c_str(), length(), &out);
    // Uses the converted length, as UTF-8 may need more units than UTF-16: one "é" is one unit
    // there and two bytes here.
    std::string result(out.str ? out.str : "", out.length);
    cef_string_utf8_clear(&out);
    return result;
  }
  std::u16string ToString16() const { return std::u16string(c_str(), length()); }

  // Drops the old text first, so it is gone even if the conversion reports failure by returning 0.
  bool FromString(const std::string& utf8) {
    cef_string_utf16_clear(string_);
    return cef_string_utf8_to_utf16(utf8.data(), utf8.size(), string_) != 0;
  }

  // Orders by UTF-16 code unit and minds case: "Accept" and "accept" are different keys in a map.
  int compare(const CefStringUTF16& other) const {
    return std::u16string_view(c_str(), length())
        .compare(std::u16string_view(other.c_str(), other.length()));
  }

 private:
  struct_type own_{};
  // For a view, the member pointed to must be non-null and outlive this object.
  struct_type* string_;
};

inline bool operator==(const CefStringUTF16& a, const CefStringUTF16& b) {
  return a.compare(b) == 0;
}
inline bool operator<(const CefStringUTF16& a, const CefStringUTF16& b) {
  return a.compare(b) < 0;
}
inline bool operator!=(const CefStringUTF16& a, const CefStringUTF16& b) {
  return a.compare(b) != 0;
}

using CefString = CefStringUTF16;

#endif  // CEF_INCLUDE_INTERNAL_CEF_STRING_H_

// Intrusive reference-counted pointers, as CEF's public API defines them.
#ifndef CEF_INCLUDE_INTERNAL_CEF_PTR_H_
#define CEF_INCLUDE_INTERNAL_CEF_PTR_H_

#include <cstddef>
#include <type_traits>
#include <utility>

template <class T>
using CefRawPtr = T*;

template <class T>
class CefRefPtr {
 public:
  using element_type = T;

  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  // Takes a reference of its own, also in implicit conversions. A pointer obtained from release()
  // already carries one, so wrapping it here counts it twice.
  CefRefPtr(T* p) : ptr_(p) {
    if (ptr_)
      ptr_->AddRef();
  }
  CefRefPtr(const CefRefPtr& r) : CefRefPtr(r.ptr_) {}
  // The reference moves over with the pointer: the count stays the same and the source is left
  // null.
  CefRefPtr(CefRefPtr&& r) noexcept : ptr_(std::exchange(r.ptr_, nullptr)) {}
  // The condition removes this overload unless U* converts to T*, as from derived to base.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  CefRefPtr(const CefRefPtr<U>& r) : CefRefPtr(r.get()) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  CefRefPtr(CefRefPtr<U>&& r) noexcept : ptr_(r.release()) {}

  ~CefRefPtr() {
    if (ptr_)
      ptr_->Release();
  }

  // The by-value parameter has already copied or moved the source; after the swap it releases the
  // old object on return, so self-assignment works too.
  CefRefPtr& operator=(CefRefPtr r) noexcept {
    swap(r);
    return *this;
  }

  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // The temporary releases the old object when ptr_ is already null.
  void reset() { CefRefPtr().swap(*this); }
  void swap(CefRefPtr& r) noexcept { std::swap(ptr_, r.ptr_); }

  // Gives up ownership without releasing; the caller takes the reference.
  [[nodiscard]] T* release() { return std::exchange(ptr_, nullptr); }

 private:
  T* ptr_ = nullptr;
};

template <class T, class U>
bool operator==(const CefRefPtr<T>& a, const CefRefPtr<U>& b) {
  return a.get() == b.get();
}
template <class T, class U>
bool operator==(const CefRefPtr<T>& a, const U* b) {
  return a.get() == b;
}
// A nullptr argument cannot deduce U* in the overload above, hence this one.
template <class T>
bool operator==(const CefRefPtr<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}

#endif  // CEF_INCLUDE_INTERNAL_CEF_PTR_H_

// Reference counting shared by every CEF interface.
#ifndef CEF_INCLUDE_CEF_BASE_H_
#define CEF_INCLUDE_CEF_BASE_H_

#include <atomic>

#include "include/internal/cef_ptr.h"
#include "include/internal/cef_string.h"
#include "include/internal/cef_types.h"
#include "include/internal/cef_types_wrappers.h"

// Gives interfaces an intrusive reference count. Interfaces inherit this base virtually, so a
// class that implements several of them has one set of counting methods, which
// IMPLEMENT_REFCOUNTING supplies on top of a CefRefCount. The first holder takes the count from 0
// to 1, and the Release that brings it back to 0 deletes the object, which must therefore come
// from new.
class CefBaseRefCounted {
 public:
  virtual void AddRef() const = 0;
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  // Protected, so that outside code cannot delete through an interface pointer and bypass the
  // count.
  virtual ~CefBaseRefCounted() = default;
};

// The count behind IMPLEMENT_REFCOUNTING; starts at 0.
class CefRefCount {
 public:
  CefRefCount() = default;
  CefRefCount(const CefRefCount&) = delete;
  CefRefCount& operator=(const CefRefCount&) = delete;

  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // True when this was the last reference.
  bool Release() const {
    // fetch_sub returns the old value: 2 gives false, 1 gives true. acq_rel makes other threads'
    // writes before their Release visible to the thread that deletes.
    return count_.fetch_sub(1, std::memory_order_acq_rel) == 1;
  }
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const {
    return count_.load(std::memory_order_acquire) > 0;
  }

 private:
  mutable std::atomic<int> count_{0};
};

// Place it last in the class, since it leaves the access private; the semicolon after its use ends
// the ref_count_ declaration.
#define IMPLEMENT_REFCOUNTING(ClassName)                              \
 public:                                                              \
  void AddRef() const override { ref_count_.AddRef(); }               \
  bool Release() const override {                                     \
    if (ref_count_.Release()) {                                       \
      delete static_cast<const ClassName*>(this);                     \
      return true;                                                    \
    }                                                                 \
    return false;                                                     \
  }                                                                   \
  bool HasOneRef() const override { return ref_count_.HasOneRef(); }  \
  bool HasAtLeastOneRef() const override {                            \
    return ref_count_.HasAtLeastOneRef();                             \
  }                                                                   \
                                                                      \
 private:                                                             \
  CefRefCount ref_count_

#endif  // CEF_INCLUDE_CEF_BASE_H_

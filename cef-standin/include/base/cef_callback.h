// Move-only callbacks that run once, and BindOnce to make them.
#ifndef CEF_INCLUDE_BASE_CEF_CALLBACK_H_
#define CEF_INCLUDE_BASE_CEF_CALLBACK_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "include/base/cef_callback_forward.h"

namespace base {

// Hides a callable of whatever type behind one virtual Run, so callbacks made from different
// functors share a type and can be moved but not copied. The unique_ptr is the whole state: null
// means empty, and moving from, Reset and Run leave it null. BindOnce packs a functor with its
// arguments into a mutable lambda and stores that as a OnceCallback<Result()>, so Run passes
// through Impl to the lambda and from there to the functor.
template <typename R, typename... Args>
class OnceCallback<R(Args...)> {
 public:
  OnceCallback() = default;
  OnceCallback(std::nullptr_t) {}
  // The first condition keeps this template from competing with the move constructor.
  template <typename F,
            typename = std::enable_if_t<
                !std::is_same_v<std::decay_t<F>, OnceCallback> &&
                std::is_invocable_r_v<R, std::decay_t<F>&&, Args...>>>
  explicit OnceCallback(F&& f)
      : impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(f))) {}

  OnceCallback(OnceCallback&&) noexcept = default;
  OnceCallback& operator=(OnceCallback&&) noexcept = default;
  OnceCallback(const OnceCallback&) = delete;
  OnceCallback& operator=(const OnceCallback&) = delete;

  bool is_null() const { return !impl_; }
  explicit operator bool() const { return static_cast<bool>(impl_); }
  void Reset() { impl_.reset(); }

  // Consumes the callback: std::move(callback).Run(...).
  R Run(Args... args) && {
    // Emptied before the call, so the functor may reset or destroy this callback while it runs.
    // Run needs a non-null callback, as impl is used unchecked.
    std::unique_ptr<Base> impl = std::move(impl_);
    return impl->Run(std::forward<Args>(args)...);
  }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual R Run(Args... args) = 0;
  };
  template <typename F>
  struct Impl final : Base {
    explicit Impl(F&& f) : f_(std::move(f)) {}
    // The body is instantiated only if used, so move-only functors still fit Impl.
    explicit Impl(const F& f) : f_(f) {}
    R Run(Args... args) override {
      return std::invoke(std::move(f_), std::forward<Args>(args)...);
    }
    F f_;
  };

  std::unique_ptr<Base> impl_;
};


// Binds every argument: the result takes none. Arguments are stored by value
// (a CefRefPtr keeps its object alive until the callback has run or died).
template <typename Functor, typename... BoundArgs>
auto BindOnce(Functor&& functor, BoundArgs&&... args) {
  using Result = std::invoke_result_t<std::decay_t<Functor>,
                                      std::decay_t<BoundArgs>...>;
  return OnceCallback<Result()>(
      [f = std::forward<Functor>(functor),
       bound = std::make_tuple(std::forward<BoundArgs>(args)...)]() mutable {
        return std::apply(
            [&f](auto&&... a) {
              return std::invoke(std::move(f),
                                 std::forward<decltype(a)>(a)...);
            },
            std::move(bound));
      });
}

}  // namespace base

#endif  // CEF_INCLUDE_BASE_CEF_CALLBACK_H_

// The move-only callable that commands, observers, systems and run conditions
// are held in. It is `std::move_only_function` wherever the standard library's
// one accepts a parameter of a type that is still incomplete where the
// callable is declared (`World&` inside the world's own header). libstdc++ 12
// measures such a parameter's size, which clang rejects; there a small
// heap-held stand-in with the same calling surface takes its place.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

#if defined(__clang__) && defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE < 13

template <class Sig>
class MoveOnlyFunction;

/// A move-only owner of one callable with the signature `R(Args...)`.
template <class R, class... Args>
class MoveOnlyFunction<R(Args...)> {
  struct Callable {
    virtual ~Callable() = default;
    virtual R call(Args... args) = 0;
  };
  template <class F>
  struct Holder final : Callable {
    F fn;
    explicit Holder(F&& f) : fn(std::move(f)) {}
    explicit Holder(const F& f) : fn(f) {}
    R call(Args... args) override { return std::invoke(fn, std::forward<Args>(args)...); }
  };
  std::unique_ptr<Callable> callable_;

 public:
  MoveOnlyFunction() noexcept = default;
  MoveOnlyFunction(std::nullptr_t) noexcept {}
  template <class F>
  requires(!std::is_same_v<std::remove_cvref_t<F>, MoveOnlyFunction> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>) MoveOnlyFunction(F&& fn)
      : callable_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(fn))) {}
  MoveOnlyFunction(MoveOnlyFunction&&) noexcept = default;
  MoveOnlyFunction& operator=(MoveOnlyFunction&&) noexcept = default;

  explicit operator bool() const noexcept { return callable_ != nullptr; }
  R operator()(Args... args) { return callable_->call(std::forward<Args>(args)...); }
};

#else

template <class Sig>
using MoveOnlyFunction = std::move_only_function<Sig>;

#endif

}  // namespace engine

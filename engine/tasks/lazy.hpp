// A value built on first use, exactly once, even when several threads ask for
// it at the same moment. Built for process-wide values (`constinit` globals
// with a capture-free initialiser): after the first build every access is a
// single atomic load, and the value is read-only from then on.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace engine {

/// A read-only `T` made by `Init` on the first `get`.
///
/// Concurrent first callers wait while one of them builds the value. If the
/// initialiser throws, the exception reaches that caller and nothing is
/// stored: the next `get` tries again.
template <class T, class Init = T (*)()>
class Lazy {
 public:
  constexpr explicit Lazy(Init init) : init_(std::move(init)) {}
  Lazy(const Lazy&) = delete;
  Lazy& operator=(const Lazy&) = delete;

  /// The value, built now if this is the first use.
  const T& get() const {
    if (!ready_.load(std::memory_order_acquire)) {
      std::lock_guard lock(mutex_);
      if (!ready_.load(std::memory_order_relaxed)) {
        value_.emplace(std::invoke(init_));
        ready_.store(true, std::memory_order_release);
      }
    }
    return *value_;
  }
  const T& operator*() const { return get(); }
  const T* operator->() const { return &get(); }

 private:
  Init init_;
  mutable std::mutex mutex_;
  mutable std::atomic<bool> ready_{false};
  mutable std::optional<T> value_;
};

template <class Init>
Lazy(Init) -> Lazy<std::remove_cvref_t<std::invoke_result_t<const Init&>>, Init>;

}  // namespace engine

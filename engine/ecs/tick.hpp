// Change ticks and the write handle `Mut<T>`. Every system run gets a fresh
// tick; a value counts as added or changed for a system when its tick is newer
// than that system's previous run. Writes are explicit: reading through a
// `Mut` never marks, `edit()`, `set_changed()` and a differing `set_if_neq()`
// do, and `bypass()` writes without marking.
#pragma once

#include <cstdint>
#include <utility>

namespace engine {

using Tick = std::uint64_t;

/// When a component or resource was added and last marked changed.
struct ComponentTicks {
  Tick added = 0;
  Tick changed = 0;
};

/// Write access to one component or resource value. Null when it names none.
template <class T>
class Mut {
 public:
  Mut() = default;
  Mut(T* value, ComponentTicks* ticks, Tick last_run, Tick this_run)
      : value_(value), ticks_(ticks), last_run_(last_run), this_run_(this_run) {}

  explicit operator bool() const { return value_ != nullptr; }

  /// Read access; never marks.
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_; }
  const T& get() const { return *value_; }

  /// Mutable access that marks the value changed.
  T& edit() {
    ticks_->changed = this_run_;
    return *value_;
  }
  /// Marks the value changed without writing it.
  void set_changed() { ticks_->changed = this_run_; }
  /// Writes and marks only when `v` differs from the current value.
  /// Returns whether it wrote.
  template <class U>
  bool set_if_neq(U&& v) {
    if (*value_ == v) return false;
    *value_ = std::forward<U>(v);
    ticks_->changed = this_run_;
    return true;
  }
  /// Mutable access that does not mark (for bookkeeping that no reader
  /// should react to).
  T& bypass() { return *value_; }

  /// Added since the running system's previous run.
  bool is_added() const { return ticks_->added > last_run_; }
  /// Added or marked changed since the running system's previous run.
  bool is_changed() const { return ticks_->changed > last_run_; }

 private:
  T* value_ = nullptr;
  ComponentTicks* ticks_ = nullptr;
  Tick last_run_ = 0;
  Tick this_run_ = 0;
};

}  // namespace engine

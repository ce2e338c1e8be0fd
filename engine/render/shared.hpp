// Shared render data made at run time (materials, storage buffers of records):
// a handle whose copies all refer to one value, with a generation that grows
// with every write. The renderer keeps a GPU copy per value, rebuilds it when
// the generation differs from the one it copied, and drops it once the last
// handle is gone. Written and read on the frame loop's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <engine/fatal.hpp>

namespace engine::render {

namespace detail {
/// A process-unique identity, never 0, never reused.
std::uint64_t next_shared_id();
}  // namespace detail

template <class T>
class Shared {
 public:
  /// A handle to nothing.
  Shared() = default;
  /// A new value; this is its first handle.
  explicit Shared(T value)
      : slot_(std::make_shared<Slot>(detail::next_shared_id(), std::move(value))) {}

  explicit operator bool() const { return slot_ != nullptr; }
  /// Identity of the value (0 for an empty handle).
  std::uint64_t id() const { return slot_ ? slot_->id : 0; }
  /// Starts at 1, grows with every `edit`.
  std::uint64_t generation() const { return slot_ ? slot_->generation : 0; }

  /// The value, or null for an empty handle.
  const T* get() const { return slot_ ? &slot_->value : nullptr; }
  /// The value for writing; counts as a change the renderer picks up.
  T& edit() {
    if (!slot_) fatal("an empty render handle was edited");
    ++slot_->generation;
    return slot_->value;
  }

  /// Expires when the last handle goes (for GPU caches).
  std::weak_ptr<const void> watch() const { return slot_; }

  friend bool operator==(const Shared& a, const Shared& b) { return a.id() == b.id(); }

 private:
  struct Slot {
    Slot(std::uint64_t id, T value) : id(id), value(std::move(value)) {}
    const std::uint64_t id;
    std::uint64_t generation = 1;
    T value;
  };
  std::shared_ptr<Slot> slot_;
};

}  // namespace engine::render

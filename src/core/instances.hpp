// Slots in an array of per-instance GPU records (effects, creatures, map
// items): handing out and reusing slots, keeping the records on the CPU side
// and knowing when the GPU copy is stale. Each slot names the manager that
// handed it out, so a slot of a manager that was since replaced (a new game
// session) can never release or write a record of the new one.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

namespace core::instances {

/// A slot as the manager handed it out. `index` is the record's position in
/// the GPU buffer (the renderer's per-mesh tag); `owner` names the manager.
struct InstanceSlot {
  std::uint32_t index = 0;
  std::uint64_t owner = 0;

  friend bool operator==(const InstanceSlot&, const InstanceSlot&) = default;
};

namespace detail {
inline std::uint64_t next_owner() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}
}  // namespace detail

/// The records of one kind of drawn thing. `T` is a plain record whose
/// default value is all zero bytes, compared field by field.
template <class T>
class InstanceManager {
  static_assert(std::is_trivially_copyable_v<T>,
                "records are copied into GPU buffers byte for byte");

 public:
  InstanceManager() : owner_(detail::next_owner()) {}
  InstanceManager(const InstanceManager&) = delete;
  InstanceManager& operator=(const InstanceManager&) = delete;
  // A session reset assigns a fresh manager; the moved-in one brings its own identity.
  InstanceManager(InstanceManager&&) noexcept = default;
  InstanceManager& operator=(InstanceManager&&) noexcept = default;

  /// A slot with a zeroed record: the most recently freed one, else a new one
  /// at the end. Marks the records dirty.
  InstanceSlot allocate() {
    dirty_ = true;
    if (!free_.empty()) {
      const auto index = free_.back();
      free_.pop_back();
      records_[index] = T{};
      held_[index] = true;
      return {index, owner_};
    }
    records_.push_back(T{});
    held_.push_back(true);
    return {static_cast<std::uint32_t>(records_.size() - 1), owner_};
  }

  /// The record of a slot this manager holds, or null for a released slot or
  /// one from another (earlier) manager. Writing through it does not mark
  /// the records dirty; `update` does.
  T* get(InstanceSlot slot) { return holds(slot) ? &records_[slot.index] : nullptr; }
  const T* get(InstanceSlot slot) const { return holds(slot) ? &records_[slot.index] : nullptr; }

  /// Writes a record; marks dirty only when it differs from before (a record
  /// holding a NaN never equals itself, so it always counts as changed).
  /// Ignored for a slot this manager does not hold.
  void update(InstanceSlot slot, const T& value) {
    T* record = get(slot);
    if (record == nullptr) return;
    if (!(*record == value)) {
      *record = value;
      dirty_ = true;
    }
  }

  /// Gives a slot back for reuse; the record stays as it was and the dirty
  /// flag is untouched. A slot this manager does not hold (released twice,
  /// or from an earlier manager) is ignored.
  void release(InstanceSlot slot) {
    if (!holds(slot)) return;
    held_[slot.index] = false;
    free_.push_back(slot.index);
  }

  /// Whether the slot was handed out by this manager and not released since.
  bool holds(InstanceSlot slot) const {
    return slot.owner == owner_ && slot.index < held_.size() && held_[slot.index];
  }

  bool dirty() const { return dirty_; }
  /// Called by the upload once the GPU copy is current.
  void clear_dirty() { dirty_ = false; }

  /// Every record ever handed out, slot n at position n.
  std::span<const T> records() const { return records_; }

  /// The bytes of the GPU buffer: max(n, 1) entries of `Stride` bytes, all
  /// zero, with record i copied to the start of entry i. Never empty.
  template <std::size_t Stride>
  std::vector<std::byte> pack() const {
    static_assert(sizeof(T) <= Stride, "a record must fit in one buffer entry");
    std::vector<std::byte> bytes(std::max<std::size_t>(records_.size(), 1) * Stride);
    for (std::size_t i = 0; i < records_.size(); ++i) {
      std::memcpy(bytes.data() + i * Stride, &records_[i], sizeof(T));
    }
    return bytes;
  }

 private:
  std::uint64_t owner_;
  std::vector<std::uint32_t> free_;
  std::vector<T> records_;
  std::vector<bool> held_;
  bool dirty_ = false;
};

}  // namespace core::instances

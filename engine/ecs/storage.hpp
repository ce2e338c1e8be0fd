// Component storage: one sparse set per component type. Values live in
// fixed-size pages and never move while present, so references handed out
// stay valid until that component is removed. Iteration follows `SpawnOrder`:
// entities in the order they were spawned, whatever the order in which the
// component was added or other components removed.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <engine/ecs/entity.hpp>
#include <engine/ecs/tick.hpp>

namespace engine {

/// A list of entity indices kept sorted by spawn sequence number. Removal
/// leaves a hole that is compacted lazily, so removing many entries is
/// amortised O(1) and iteration order never depends on removal history.
class SpawnOrder {
 public:
  struct Entry {
    std::uint64_t seq;
    std::uint32_t index;  // UINT32_MAX marks a hole
  };

  /// Adds `index`; returns its position. `pos_of` is updated for every entry
  /// that moves.
  template <class OnMove>
  std::uint32_t insert(std::uint64_t seq, std::uint32_t index, OnMove&& on_move) {
    if (entries_.empty() || entries_.back().seq < seq) {
      entries_.push_back({seq, index});
      return static_cast<std::uint32_t>(entries_.size() - 1);
    }
    // Rare: a component added to an entity older than the newest holder.
    std::size_t lo = 0, hi = entries_.size();
    while (lo < hi) {
      std::size_t mid = (lo + hi) / 2;
      if (entries_[mid].seq < seq) lo = mid + 1;
      else hi = mid;
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(lo), Entry{seq, index});
    for (std::size_t i = lo + 1; i < entries_.size(); ++i)
      if (entries_[i].index != UINT32_MAX)
        on_move(entries_[i].index, static_cast<std::uint32_t>(i));
    return static_cast<std::uint32_t>(lo);
  }

  void erase(std::uint32_t pos) {
    entries_[pos].index = UINT32_MAX;
    ++holes_;
  }

  /// Drops the holes when they make up a quarter of the list and nobody is
  /// iterating. `on_move` learns each entry's new position.
  template <class OnMove>
  void maybe_compact(bool iterating, OnMove&& on_move) {
    if (iterating || holes_ * 4 < entries_.size() || holes_ == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].index == UINT32_MAX) continue;
      if (out != i) {
        entries_[out] = entries_[i];
        on_move(entries_[out].index, static_cast<std::uint32_t>(out));
      }
      ++out;
    }
    entries_.resize(out);
    holes_ = 0;
  }

  const std::vector<Entry>& entries() const { return entries_; }
  std::size_t live() const { return entries_.size() - holes_; }

 private:
  std::vector<Entry> entries_;
  std::size_t holes_ = 0;
};

/// Type-erased face of a component storage, used by despawn and queries.
class ErasedStorage {
 public:
  virtual ~ErasedStorage() = default;
  virtual bool contains(std::uint32_t index) const = 0;
  /// Destroys the value of `index` if present.
  virtual void erase(std::uint32_t index, bool iterating) = 0;
  virtual std::size_t size() const = 0;
  virtual const SpawnOrder& order() const = 0;
  virtual ComponentTicks* ticks(std::uint32_t index) = 0;
};

template <class T>
class Storage final : public ErasedStorage {
  static constexpr std::uint32_t kPage = 256;
  struct Slot {
    alignas(T) unsigned char bytes[sizeof(T)];
    ComponentTicks ticks;
    std::uint32_t order_pos;
    std::uint32_t owner;
  };
  struct Page {
    Slot slots[kPage];
  };

 public:
  ~Storage() override {
    for (std::uint32_t i = 0; i < sparse_.size(); ++i)
      if (sparse_[i]) std::launder(reinterpret_cast<T*>(slot(sparse_[i] - 1).bytes))->~T();
  }

  bool contains(std::uint32_t index) const override {
    return index < sparse_.size() && sparse_[index] != 0;
  }
  std::size_t size() const override { return order_.live(); }
  const SpawnOrder& order() const override { return order_; }

  T* get(std::uint32_t index) {
    if (!contains(index)) return nullptr;
    return std::launder(reinterpret_cast<T*>(slot(sparse_[index] - 1).bytes));
  }
  /// The value and its ticks with one look-up; both null when absent.
  std::pair<T*, ComponentTicks*> lookup(std::uint32_t index) {
    if (index >= sparse_.size() || sparse_[index] == 0) return {nullptr, nullptr};
    Slot& sl = slot(sparse_[index] - 1);
    return {std::launder(reinterpret_cast<T*>(sl.bytes)), &sl.ticks};
  }

  ComponentTicks* ticks(std::uint32_t index) override {
    if (!contains(index)) return nullptr;
    return &slot(sparse_[index] - 1).ticks;
  }

  /// Stores a new value for an index that holds none.
  T& emplace(std::uint32_t index, std::uint64_t seq, T&& value, Tick tick) {
    std::uint32_t s = alloc_slot();
    Slot& sl = slot(s);
    T* p = new (sl.bytes) T(std::move(value));
    sl.ticks = {tick, tick};
    sl.owner = index;
    if (sparse_.size() <= index) sparse_.resize(index + 1, 0);
    sparse_[index] = s + 1;
    sl.order_pos = order_.insert(seq, index, [this](std::uint32_t idx, std::uint32_t pos) {
      slot(sparse_[idx] - 1).order_pos = pos;
    });
    return *p;
  }

  void erase(std::uint32_t index, bool iterating) override {
    if (!contains(index)) return;
    std::uint32_t s = sparse_[index] - 1;
    Slot& sl = slot(s);
    std::launder(reinterpret_cast<T*>(sl.bytes))->~T();
    order_.erase(sl.order_pos);
    sparse_[index] = 0;
    free_.push_back(s);
    order_.maybe_compact(iterating, [this](std::uint32_t idx, std::uint32_t pos) {
      slot(sparse_[idx] - 1).order_pos = pos;
    });
  }

 private:
  Slot& slot(std::uint32_t s) { return pages_[s / kPage]->slots[s % kPage]; }
  const Slot& slot(std::uint32_t s) const { return pages_[s / kPage]->slots[s % kPage]; }

  std::uint32_t alloc_slot() {
    if (!free_.empty()) {
      std::uint32_t s = free_.back();
      free_.pop_back();
      return s;
    }
    if (next_ == pages_.size() * kPage) pages_.push_back(std::make_unique<Page>());
    return next_++;
  }

  std::vector<std::uint32_t> sparse_;  // index -> slot + 1, 0 = absent
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<std::uint32_t> free_;
  std::uint32_t next_ = 0;
  SpawnOrder order_;
};

}  // namespace engine

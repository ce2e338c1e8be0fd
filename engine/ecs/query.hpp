// Queries over the world. A query names the items it yields and filters
// passed as arguments:
//
//   for (auto [e, pos, vel] : world.query<Entity, Position, const Velocity>(
//            With<Player>{}, Without<Frozen>{}, Changed<Velocity>{})) { ... }
//
// Iteration is in spawn order (the order entities were spawned), driven by the
// smallest storage among the required components. While a query is being
// iterated, structural changes through the world are unsafe; use commands.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>

#include <engine/ecs/world.hpp>

namespace engine {

/// Optional component: the item is null when the entity lacks it.
template <class T>
struct Opt {};
/// Filters.
template <class T>
struct With {};
template <class T>
struct Without {};
/// Added since the running system's previous run.
template <class T>
struct Added {};
/// Added or marked changed since the running system's previous run.
template <class T>
struct Changed {};
/// Passes when either filter passes.
template <class A, class B>
struct Or {};

namespace detail {

// Fetch<T>: how a query item of type T is read.
template <class T>
struct Fetch {  // T: mutable component -> Mut<T>
  using Item = Mut<T>;
  static constexpr bool required = true;
  using Component = T;
  static Item get(World& w, Storage<T>* s, std::uint32_t index) {
    auto [value, ticks] = s->lookup(index);
    return Item(value, ticks, w.last_run(), w.this_run());
  }
};
template <class T>
struct Fetch<const T> {
  using Item = const T&;
  static constexpr bool required = true;
  using Component = T;
  static Item get(World&, Storage<T>* s, std::uint32_t index) { return *s->get(index); }
};
template <>
struct Fetch<Entity> {
  using Item = Entity;
  static constexpr bool required = false;
  using Component = void;
};
template <class T>
struct Fetch<Opt<T>> {
  using Item = Mut<T>;
  static constexpr bool required = false;
  using Component = T;
  static Item get(World& w, Storage<T>* s, std::uint32_t index) {
    if (!s) return {};
    auto [value, ticks] = s->lookup(index);
    if (!value) return {};
    return Item(value, ticks, w.last_run(), w.this_run());
  }
};
template <class T>
struct Fetch<Opt<const T>> {
  using Item = const T*;
  static constexpr bool required = false;
  using Component = T;
  static Item get(World&, Storage<T>* s, std::uint32_t index) {
    return s ? s->get(index) : nullptr;
  }
};

template <class T>
struct StorageOf {
  using type = Storage<std::remove_cv_t<typename Fetch<T>::Component>>*;
};
template <>
struct StorageOf<Entity> {
  using type = std::nullptr_t;
};

// Filter<F>: whether one entity passes, plus the storage a filter requires.
template <class F>
struct Filter;
template <class T>
struct Filter<With<T>> {
  static ErasedStorage* required(const World& w) { return w.storage_if<T>(); }
  static constexpr bool needs = true;
  static bool pass(const World& w, std::uint32_t i) {
    auto* s = w.storage_if<T>();
    return s && s->contains(i);
  }
};
template <class T>
struct Filter<Without<T>> {
  static ErasedStorage* required(const World&) { return nullptr; }
  static constexpr bool needs = false;
  static bool pass(const World& w, std::uint32_t i) {
    auto* s = w.storage_if<T>();
    return !s || !s->contains(i);
  }
};
template <class T>
struct Filter<Added<T>> {
  static ErasedStorage* required(const World& w) { return w.storage_if<T>(); }
  static constexpr bool needs = true;
  static bool pass(const World& w, std::uint32_t i) {
    auto* s = w.storage_if<T>();
    auto* t = s ? s->ticks(i) : nullptr;
    return t && t->added > w.last_run();
  }
};
template <class T>
struct Filter<Changed<T>> {
  static ErasedStorage* required(const World& w) { return w.storage_if<T>(); }
  static constexpr bool needs = true;
  static bool pass(const World& w, std::uint32_t i) {
    auto* s = w.storage_if<T>();
    auto* t = s ? s->ticks(i) : nullptr;
    return t && t->changed > w.last_run();
  }
};
template <class A, class B>
struct Filter<Or<A, B>> {
  static ErasedStorage* required(const World&) { return nullptr; }
  static constexpr bool needs = false;
  static bool pass(const World& w, std::uint32_t i) {
    return Filter<A>::pass(w, i) || Filter<B>::pass(w, i);
  }
};

}  // namespace detail

template <class W, class... Ts, class... Fs>
class Query<W, QueryTypes<Ts...>, Fs...> {
  using Items = std::tuple<typename detail::Fetch<Ts>::Item...>;
  using Storages = std::tuple<typename detail::StorageOf<Ts>::type...>;

 public:
  explicit Query(World& world) : world_(&world) {
    storages_ = Storages{lookup<Ts>()...};
    bool missing = false;
    std::size_t best = SIZE_MAX;
    auto consider = [&](const ErasedStorage* s, bool needed) {
      if (!needed) return;
      if (!s) {
        missing = true;
        return;
      }
      if (s->size() < best) {
        best = s->size();
        driver_ = &s->order();
      }
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (consider(erased<Ts, I>(), detail::Fetch<Ts>::required), ...);
    }
    (std::index_sequence_for<Ts...>{});
    (consider(detail::Filter<Fs>::required(world), detail::Filter<Fs>::needs), ...);
    if (missing) {
      empty_ = true;
      return;
    }
    if (!driver_) driver_ = &world.all_entities();
  }
  ~Query() {
    if (iterating_) world_->end_iteration();
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  class iterator {
   public:
    using value_type = Items;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    iterator(Query* q, std::size_t pos, std::size_t end) : q_(q), pos_(pos), end_(end) { skip(); }
    Items operator*() const { return q_->make(q_->driver_->entries()[pos_].index); }
    iterator& operator++() {
      ++pos_;
      skip();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(const iterator& o) const { return pos_ == o.pos_; }

   private:
    void skip() {
      while (pos_ < end_ && !q_->matches(q_->driver_->entries()[pos_].index)) ++pos_;
    }
    Query* q_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
  };

  /// Entities spawned while iterating are not visited.
  iterator begin() {
    if (empty_) return iterator(this, 0, 0);
    if (!iterating_) {
      iterating_ = true;
      world_->begin_iteration();
    }
    end_ = driver_->entries().size();
    return iterator(this, 0, end_);
  }
  iterator end() { return iterator(this, empty_ ? 0 : end_, 0); }

  /// The one match, or nothing for none or several. A query of several
  /// terms gives the tuple of their elements; a query of one term gives the
  /// element itself: an optional `Entity` or `Mut<T>` (for `Opt<T>`, an
  /// optional of its nullable form), and for a read-only `const T` a
  /// pointer, null for none or several.
  auto single() {
    std::optional<Items> found = single_match();
    if constexpr (sizeof...(Ts) != 1) {
      return found;
    } else {
      using Item = std::tuple_element_t<0, Items>;
      if constexpr (std::is_reference_v<Item>) {
        return found ? &std::get<0>(*found) : static_cast<std::remove_reference_t<Item>*>(nullptr);
      } else {
        return found ? std::optional<Item>(std::move(std::get<0>(*found))) : std::optional<Item>{};
      }
    }
  }
  std::size_t count() {
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it) ++n;
    return n;
  }
  bool empty() {
    // begin() sets the end position; the operands of == are unsequenced.
    const iterator first = begin();
    return first == end();
  }
  /// The matching entities, in iteration order.
  std::vector<Entity> entities() {
    std::vector<Entity> out;
    if (empty_) return out;
    const std::size_t n = driver_->entries().size();
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t idx = driver_->entries()[i].index;
      if (matches(idx)) out.push_back(world_->entity_at(idx));
    }
    return out;
  }
  /// Whether `e` matches, and its items.
  std::optional<Items> get(Entity e) {
    if (empty_ || !world_->alive(e) || !matches(e.index)) return std::nullopt;
    return make(e.index);
  }

 private:
  template <class T>
  typename detail::StorageOf<T>::type lookup() {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Entity>) {
      return nullptr;
    } else {
      return world_->template storage_if<std::remove_cv_t<typename detail::Fetch<T>::Component>>();
    }
  }
  template <class T, std::size_t I>
  const ErasedStorage* erased() {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Entity>) {
      return nullptr;
    } else {
      return std::get<I>(storages_);
    }
  }

  bool matches(std::uint32_t index) const {
    if (index == UINT32_MAX) return false;
    return present(index, std::index_sequence_for<Ts...>{}) &&
           (detail::Filter<Fs>::pass(*world_, index) && ...);
  }
  template <std::size_t... I>
  bool present(std::uint32_t index, std::index_sequence<I...>) const {
    return (present_one<Ts, I>(index) && ...);
  }
  template <class T, std::size_t I>
  bool present_one(std::uint32_t index) const {
    if constexpr (!detail::Fetch<T>::required) {
      return true;
    } else {
      return std::get<I>(storages_)->contains(index);
    }
  }

  Items make(std::uint32_t index) const {
    return make_impl(index, std::index_sequence_for<Ts...>{});
  }
  template <std::size_t... I>
  Items make_impl(std::uint32_t index, std::index_sequence<I...>) const {
    return Items{item<Ts, I>(index)...};
  }

  std::optional<Items> single_match() {
    std::optional<Items> found;
    for (auto it = begin(); it != end(); ++it) {
      if (found) return std::nullopt;
      found.emplace(*it);
    }
    return found;
  }

  template <class T, std::size_t I>
  typename detail::Fetch<T>::Item item(std::uint32_t index) const {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Entity>) {
      return world_->entity_at(index);
    } else {
      return detail::Fetch<T>::get(*world_, std::get<I>(storages_), index);
    }
  }

  World* world_;
  Storages storages_;
  const SpawnOrder* driver_ = nullptr;
  std::size_t end_ = 0;
  bool empty_ = false;
  bool iterating_ = false;
};

template <class... Ts, class... Fs>
Query<World, QueryTypes<Ts...>, Fs...> World::query(Fs...) {
  return Query<World, QueryTypes<Ts...>, Fs...>(*this);
}

template <class... Ts, class... Fs>
auto World::single(Fs... filters) {
  return query<Ts...>(filters...).single();
}

}  // namespace engine

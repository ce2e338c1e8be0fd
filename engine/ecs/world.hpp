// The world: entities, their components, resources, observers and the
// command queues. Single-threaded by design: every system and observer gets
// the whole `World&`.
//
// Ordering rules the client relies on:
// - queries yield entities in spawn order (see storage.hpp);
// - commands apply in the order queued; commands and triggers issued inside
//   an observer apply right after that observer returns, depth first, before
//   the rest of the outer queue (unless a query iteration is running, when
//   they join the end of the enclosing queue instead);
// - observers run in registration order unless the global ones of an event
//   were reordered (the app does so for observer sets): global ones first,
//   then those of the target entity, hop by hop for bubbling events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <engine/core/move_only_function.hpp>
#include <engine/core/type_name.hpp>
#include <engine/ecs/entity.hpp>
#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/observer.hpp>
#include <engine/ecs/storage.hpp>
#include <engine/ecs/tick.hpp>
#include <engine/ecs/type_id.hpp>
#include <engine/fatal.hpp>

namespace engine {

class World;

/// Components that imply others: `using Required = std::tuple<A, B>;` inside
/// a component inserts default-constructed A and B when they are absent.
template <class T>
struct RequiredComponents {
  using type = std::tuple<>;
};
template <class T>
requires requires { typename T::Required; }
struct RequiredComponents<T> {
  using type = typename T::Required;
};

/// A deferred change to the world. Queued by systems and observers through
/// `World::commands()`.
class Commands {
 public:
  using Command = MoveOnlyFunction<void(World&)>;

  explicit Commands(World& world) : world_(&world) {}

  /// Queues any change: a callable taking `World&`. Move-only callables
  /// (holding task handles or channel ends) are accepted too.
  template <class F>
  void queue(F&& command) {
    queue_.emplace_back(std::forward<F>(command));
  }

  /// Reserves an entity at once (the id is usable immediately) and queues
  /// the insertion of its components.
  template <class... C>
  Entity spawn(C&&... components);
  template <class... C>
  void insert(Entity entity, C&&... components);
  template <class T>
  void remove(Entity entity);
  /// Despawns the entity and its descendants; a missing entity only warns.
  void despawn(Entity entity);
  void despawn_children(Entity entity);
  void add_child(Entity parent, Entity child);
  void insert_child(Entity parent, std::size_t index, Entity child);
  void remove_parent(Entity child);
  template <class R>
  void insert_resource(R value);
  template <class R>
  void init_resource();
  template <class R>
  void remove_resource();
  template <class E>
  void trigger(E event);
  template <class E>
  void trigger_on(Entity target, E event);
  /// Queues `World::observe<E>(target, fn)`, so a builder can observe an
  /// entity whose components are still queued: the observer is attached in
  /// command order, and not at all (without an error) if `target` is gone.
  template <class E, class F>
  void observe(Entity target, F&& fn);

  bool empty() const { return queue_.empty(); }
  std::vector<Command> take();
  void append(std::vector<Command>&& more);

 private:
  World* world_;
  std::vector<Command> queue_;
};

namespace detail {

struct ResourceBoxBase {
  virtual ~ResourceBoxBase() = default;
  ComponentTicks ticks;
};
template <class R>
struct ResourceBox final : ResourceBoxBase {
  explicit ResourceBox(R&& v) : value(std::move(v)) {}
  R value;
};

// Defined after `World`: its callable's signature needs the complete type.
struct ObserverEntry;

using ObserverVec = std::vector<std::unique_ptr<ObserverEntry>>;

struct ObserverList {
  ObserverVec global;
  std::unordered_map<std::uint64_t, ObserverVec> by_target;

  ObserverVec* list_for(Entity target) {
    if (target.is_null()) return &global;
    auto it = by_target.find(target.bits());
    return it == by_target.end() ? nullptr : &it->second;
  }
  bool empty() const { return global.empty() && by_target.empty(); }
};

}  // namespace detail

template <class... Ts>
class QueryTypes {};
template <class W, class Types, class... Filters>
class Query;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- entities -------------------------------------------------------

  /// A new entity with no components.
  Entity spawn_empty();
  template <class... C>
  Entity spawn(C&&... components) {
    Entity e = spawn_empty();
    if constexpr (sizeof...(C) > 0) insert(e, std::forward<C>(components)...);
    return e;
  }
  bool alive(Entity entity) const {
    return !entity.is_null() && entity.index < entities_.size() && entities_[entity.index].alive &&
           entities_[entity.index].generation == entity.generation;
  }
  /// Despawns the entity and, recursively, its children. Lifecycle observers
  /// of the entity run before its children go. A missing entity only warns.
  void despawn(Entity entity);
  /// Despawns every child (recursively) and leaves an empty `Children`.
  void despawn_children(Entity entity);
  std::size_t entity_count() const { return live_entities_; }

  // ---- components -----------------------------------------------------

  /// Inserts or replaces components; a missing entity only warns.
  template <class... C>
  void insert(Entity entity, C&&... components) {
    if (!alive(entity)) {
      warn_missing("insert components into", entity);
      return;
    }
    (insert_one(entity, std::forward<C>(components)), ...);
  }
  /// Removes a component; returns whether it was there.
  template <class T>
  bool remove(Entity entity);
  /// Removes a component and hands its value back.
  template <class T>
  std::optional<T> take(Entity entity);
  template <class T>
  bool has(Entity entity) const {
    auto* s = storage_if<T>();
    return s && alive(entity) && s->contains(entity.index);
  }
  template <class T>
  const T* get(Entity entity) const {
    auto* s = storage_if<T>();
    return s && alive(entity) ? s->get(entity.index) : nullptr;
  }
  template <class T>
  Mut<T> get_mut(Entity entity) {
    auto* s = storage_if<T>();
    if (!s || !alive(entity)) return {};
    T* v = s->get(entity.index);
    if (!v) return {};
    return Mut<T>(v, s->ticks(entity.index), last_run_, this_run_);
  }
  /// Whether the component was added / changed since the running system's
  /// previous run.
  template <class T>
  bool is_added(Entity entity) const {
    auto* s = storage_if<T>();
    auto* t = s && alive(entity) ? s->ticks(entity.index) : nullptr;
    return t && t->added > last_run_;
  }
  template <class T>
  bool is_changed(Entity entity) const {
    auto* s = storage_if<T>();
    auto* t = s && alive(entity) ? s->ticks(entity.index) : nullptr;
    return t && t->changed > last_run_;
  }
  /// Entities that lost `T` (or were despawned with it) since the running
  /// system's previous run, oldest first.
  template <class T>
  std::vector<Entity> removed() const {
    std::vector<Entity> out;
    TypeId id = type_id<T>();
    if (id < removed_.size())
      for (auto& [e, tick] : removed_[id])
        if (tick > last_run_) out.push_back(e);
    return out;
  }
  /// Forgets removal records older than `tick` (called once per frame).
  void trim_removed(Tick before);

  // ---- hierarchy ------------------------------------------------------

  /// Appends `child` to `parent`'s children, leaving any previous parent.
  void add_child(Entity parent, Entity child);
  /// Puts `child` at `index` among `parent`'s children (clamped to the end).
  void insert_child(Entity parent, std::size_t index, Entity child);
  void remove_parent(Entity child);
  /// The parent, or null.
  Entity parent(Entity entity) const {
    auto* c = get<ChildOf>(entity);
    return c ? c->parent : Entity::null();
  }
  /// The children list, or null when the entity never had one.
  const Children* children(Entity entity) const { return get<Children>(entity); }

  // ---- resources ------------------------------------------------------

  /// Inserts or replaces a resource; both count as a change.
  template <class R>
  void insert_resource(R value) {
    TypeId id = type_id<R>();
    if (resources_.size() <= id) resources_.resize(id + 1);
    auto box = std::make_unique<detail::ResourceBox<R>>(std::move(value));
    box->ticks.changed = this_run_;
    box->ticks.added = resources_[id] ? resources_[id]->ticks.added : this_run_;
    resources_[id] = std::move(box);
  }
  /// Inserts `value` unless the resource exists; returns whether it inserted.
  template <class R>
  bool insert_resource_if_absent(R value) {
    if (has_resource<R>()) return false;
    insert_resource(std::move(value));
    return true;
  }
  /// The resource, default-constructed first when absent.
  template <class R>
  R& init_resource() {
    if (!has_resource<R>()) insert_resource(R{});
    return box<R>()->value;
  }
  template <class R>
  std::optional<R> remove_resource() {
    auto* b = box<R>();
    if (!b) return std::nullopt;
    std::optional<R> out(std::move(b->value));
    resources_[type_id<R>()].reset();
    return out;
  }
  template <class R>
  bool has_resource() const {
    return box<R>() != nullptr;
  }
  /// Optional read access.
  template <class R>
  const R* resource() const {
    auto* b = box<R>();
    return b ? &b->value : nullptr;
  }
  /// Optional write access.
  template <class R>
  Mut<R> resource_mut() {
    auto* b = box<R>();
    if (!b) return {};
    return Mut<R>(&b->value, &b->ticks, last_run_, this_run_);
  }
  /// Read access to a resource that must exist.
  template <class R>
  const R& res() const {
    auto* b = box<R>();
    if (!b) missing_resource(type_name<R>());
    return b->value;
  }
  /// Write access to a resource that must exist.
  template <class R>
  Mut<R> res_mut() {
    auto m = resource_mut<R>();
    if (!m) missing_resource(type_name<R>());
    return m;
  }
  /// Inserted, replaced or marked changed since the running system's previous run.
  template <class R>
  bool resource_changed() const {
    auto* b = box<R>();
    return b && b->ticks.changed > last_run_;
  }
  template <class R>
  bool resource_added() const {
    auto* b = box<R>();
    return b && b->ticks.added > last_run_;
  }

  // ---- queries (query.hpp) ---------------------------------------------

  /// Entities holding every component of `Ts` that passes `filters`, in spawn
  /// order. Item types: `Entity`; `const T` gives `const T&`; `T` gives
  /// `Mut<T>`; `Opt<T>` gives a nullable `Mut<T>` (or `const T*` for const).
  template <class... Ts, class... Fs>
  Query<World, QueryTypes<Ts...>, Fs...> query(Fs... filters);
  /// The one match, or nothing for none or several; for one term the element
  /// itself rather than a tuple (see `Query::single`).
  template <class... Ts, class... Fs>
  auto single(Fs... filters);

  // ---- observers and triggers ----------------------------------------

  /// Registers `fn(World&, On<E>&)` for every trigger of `E`.
  template <class E, class F>
  ObserverId add_observer(F&& fn) {
    return add_observer_impl<E>(Entity::null(), std::forward<F>(fn));
  }
  /// Registers `fn(World&, On<E>&)` for triggers of `E` on `target`; it goes
  /// when the target is despawned.
  template <class E, class F>
  ObserverId observe(Entity target, F&& fn) {
    return add_observer_impl<E>(target, std::forward<F>(fn));
  }
  void remove_observer(ObserverId id);
  /// The global observers of the event type `event`, in the order they run.
  std::vector<ObserverId> global_observers(TypeId event) const;
  /// Makes the global observers of `event` run in the order of `order`, which
  /// names each of them once; not while that event is being dispatched.
  void reorder_global_observers(TypeId event, const std::vector<ObserverId>& order);

  /// Runs the observers of `E` now (global ones).
  template <class E>
  void trigger(E event) {
    dispatch(event, Entity::null());
  }
  /// Runs the observers of `E` for `target` now; bubbles up `ChildOf` when
  /// `E` says so, until an observer stops it.
  template <class E>
  void trigger_on(Entity target, E event) {
    dispatch(event, target);
  }

  // ---- commands -------------------------------------------------------

  /// The queue of the running system or observer.
  Commands& commands() { return *scopes_[depth_]; }
  /// Applies every queued command (called by the scheduler after each system).
  void flush();

  // ---- change ticks ---------------------------------------------------

  /// Starts a system run: a fresh tick becomes "now", `last_run` the
  /// reference for added/changed. Returns the fresh tick.
  Tick begin_run(Tick last_run) {
    last_run_ = last_run;
    this_run_ = ++change_tick_;
    return this_run_;
  }
  /// Ends a system run: outside systems everything counts as new.
  void end_run() {
    last_run_ = 0;
    this_run_ = ++change_tick_;
  }
  Tick change_tick() const { return change_tick_; }
  Tick last_run() const { return last_run_; }
  Tick this_run() const { return this_run_; }

  // ---- internals used by queries ---------------------------------------

  template <class T>
  Storage<T>* storage_if() const {
    TypeId id = type_id<T>();
    return id < storages_.size() ? static_cast<Storage<T>*>(storages_[id].get()) : nullptr;
  }
  const SpawnOrder& all_entities() const { return all_; }
  Entity entity_at(std::uint32_t index) const { return {index, entities_[index].generation}; }
  void begin_iteration() { ++iterating_; }
  void end_iteration();
  bool iterating() const { return iterating_ > 0; }

 private:
  struct Meta {
    std::uint32_t generation = 0;
    bool alive = false;
    std::uint64_t seq = 0;
    std::uint32_t order_pos = 0;
  };
  using RemoveHook = void (*)(World&, Entity);

  [[noreturn]] static void missing_resource(std::string_view name);
  static void warn_missing(std::string_view what, Entity entity);

  template <class R>
  detail::ResourceBox<R>* box() const {
    TypeId id = type_id<R>();
    return id < resources_.size() ? static_cast<detail::ResourceBox<R>*>(resources_[id].get())
                                  : nullptr;
  }

  template <class T>
  Storage<T>& storage() {
    TypeId id = type_id<T>();
    if (storages_.size() <= id) {
      storages_.resize(id + 1);
      remove_hooks_.resize(id + 1, nullptr);
    }
    if (!storages_[id]) {
      storages_[id] = std::make_unique<Storage<T>>();
      remove_hooks_[id] = [](World& w, Entity e) { w.fire_remove_events<T>(e); };
    }
    return *static_cast<Storage<T>*>(storages_[id].get());
  }

  template <class T>
  void insert_one(Entity e, T&& value) {
    using C = std::remove_cvref_t<T>;
    Storage<C>& s = storage<C>();
    if (C* existing = s.get(e.index)) {
      fire<OnReplace<C>>(e);
      existing = s.get(e.index);
      if (!existing) {  // an observer removed it meanwhile
        insert_one(e, std::forward<T>(value));
        return;
      }
      *existing = C(std::forward<T>(value));
      s.ticks(e.index)->changed = this_run_;
      fire<OnInsert<C>>(e);
      return;
    }
    s.emplace(e.index, entities_[e.index].seq, C(std::forward<T>(value)), this_run_);
    insert_required<C>(e, static_cast<typename RequiredComponents<C>::type*>(nullptr));
    fire<OnAdd<C>>(e);
    fire<OnInsert<C>>(e);
  }

  template <class C, class... R>
  void insert_required([[maybe_unused]] Entity e, std::tuple<R...>*) {
    ((has<R>(e) ? void() : insert_one(e, R{})), ...);
  }

  template <class T>
  void fire_remove_events(Entity e) {
    fire<OnReplace<T>>(e);
    fire<OnRemove<T>>(e);
  }

  template <class E>
  void fire(Entity e) {
    TypeId id = type_id<E>();
    if (id >= observers_.size() || observers_[id].empty()) return;
    E event;
    dispatch(event, e);
  }

  void record_removed(TypeId id, Entity e);

  template <class E, class F>
  ObserverId add_observer_impl(Entity target, F&& fn);

  template <class E>
  void dispatch(E& event, Entity target) {
    TypeId id = type_id<E>();
    if (id >= observers_.size()) return;
    ++dispatching_;
    Entity original = target;
    Entity current = target;
    while (true) {
      On<E> on(event, current, original, {});
      run_observers(id, Entity::null(), &on, on.observer_);
      if (!current.is_null()) run_observers(id, current, &on, on.observer_);
      if (!event_bubbles<E>() || current.is_null() || !on.propagating()) break;
      current = parent(current);
      if (current.is_null()) break;
    }
    --dispatching_;
    if (dispatching_ == 0) sweep_observers();
  }

  // Runs the observers of event type `id` for `target` (null: the global
  // ones). Lists are looked up afresh for every observer because observers
  // may register others.
  void run_observers(TypeId id, Entity target, void* on, ObserverId& slot);
  void sweep_observers();
  void apply(std::vector<Commands::Command>&& commands);
  void push_scope();
  // Pops the innermost scope and applies what it queued (or hands it to the
  // enclosing scope while a query is being iterated).
  void pop_scope_and_apply();
  void despawn_recursive(Entity entity);
  void detach_from_parent(Entity child);

  std::vector<Meta> entities_;
  std::vector<std::uint32_t> free_;
  std::uint64_t next_seq_ = 1;
  std::size_t live_entities_ = 0;
  SpawnOrder all_;

  std::vector<std::unique_ptr<ErasedStorage>> storages_;
  std::vector<RemoveHook> remove_hooks_;
  std::vector<std::unique_ptr<detail::ResourceBoxBase>> resources_;
  std::vector<std::vector<std::pair<Entity, Tick>>> removed_;

  std::vector<detail::ObserverList> observers_;
  std::unordered_map<std::uint64_t, std::vector<ObserverId>> entity_observers_;
  std::unordered_map<std::uint64_t, std::pair<TypeId, Entity>> observer_index_;
  std::uint64_t next_observer_ = 0;
  int dispatching_ = 0;

  // Command scopes: [0] is the running system's queue, deeper ones belong to
  // running observers and commands. Kept as a pool to avoid allocation.
  std::vector<std::unique_ptr<Commands>> scopes_;
  std::size_t depth_ = 0;
  int iterating_ = 0;
  bool observers_dead_ = false;

  Tick change_tick_ = 1;
  Tick last_run_ = 0;
  Tick this_run_ = 1;

  friend class Commands;
};

namespace detail {

struct ObserverEntry {
  ObserverId id;
  Entity target;  // null for a global observer
  MoveOnlyFunction<void(World&, void*)> fn;
  bool alive = true;
};

}  // namespace detail

// ---- world templates that need the full class ----------------------------

template <class E, class F>
ObserverId World::add_observer_impl(Entity target, F&& fn) {
  TypeId id = type_id<E>();
  if (observers_.size() <= id) observers_.resize(id + 1);
  auto entry = std::make_unique<detail::ObserverEntry>();
  entry->id = ObserverId{++next_observer_};
  entry->target = target;
  entry->fn = [f = std::forward<F>(fn)](World& w, void* on) mutable {
    f(w, *static_cast<On<E>*>(on));
  };
  ObserverId oid = entry->id;
  auto& list = observers_[id];
  if (target.is_null()) {
    list.global.push_back(std::move(entry));
  } else {
    list.by_target[target.bits()].push_back(std::move(entry));
    entity_observers_[target.bits()].push_back(oid);
  }
  observer_index_[oid.value] = {id, target};
  return oid;
}

template <class T>
bool World::remove(Entity entity) {
  auto* s = storage_if<T>();
  if (!s || !alive(entity) || !s->contains(entity.index)) return false;
  fire<OnReplace<T>>(entity);
  fire<OnRemove<T>>(entity);
  if (!alive(entity) || !s->contains(entity.index)) return true;
  record_removed(type_id<T>(), entity);
  s->erase(entity.index, iterating());
  return true;
}

template <class T>
std::optional<T> World::take(Entity entity) {
  auto* s = storage_if<T>();
  if (!s || !alive(entity) || !s->contains(entity.index)) return std::nullopt;
  fire<OnReplace<T>>(entity);
  fire<OnRemove<T>>(entity);
  if (!alive(entity) || !s->contains(entity.index)) return std::nullopt;
  std::optional<T> out(std::move(*s->get(entity.index)));
  record_removed(type_id<T>(), entity);
  s->erase(entity.index, iterating());
  return out;
}

// ---- commands templates ---------------------------------------------------

template <class... C>
Entity Commands::spawn(C&&... components) {
  Entity e = world_->spawn_empty();
  if constexpr (sizeof...(C) > 0) insert(e, std::forward<C>(components)...);
  return e;
}

template <class... C>
void Commands::insert(Entity entity, C&&... components) {
  queue([entity, ... cs = std::forward<C>(components)](World& w) mutable {
    w.insert(entity, std::move(cs)...);
  });
}

template <class T>
void Commands::remove(Entity entity) {
  queue([entity](World& w) { w.remove<T>(entity); });
}

template <class R>
void Commands::insert_resource(R value) {
  queue([v = std::move(value)](World& w) mutable { w.insert_resource(std::move(v)); });
}

template <class R>
void Commands::init_resource() {
  queue([](World& w) { w.init_resource<R>(); });
}

template <class R>
void Commands::remove_resource() {
  queue([](World& w) { w.remove_resource<R>(); });
}

template <class E>
void Commands::trigger(E event) {
  queue([e = std::move(event)](World& w) mutable { w.trigger(std::move(e)); });
}

template <class E>
void Commands::trigger_on(Entity target, E event) {
  queue([target, e = std::move(event)](World& w) mutable { w.trigger_on(target, std::move(e)); });
}

template <class E, class F>
void Commands::observe(Entity target, F&& fn) {
  queue([target, f = std::forward<F>(fn)](World& w) mutable {
    if (w.alive(target)) w.observe<E>(target, std::move(f));
  });
}

}  // namespace engine

#include <engine/ecs/query.hpp>

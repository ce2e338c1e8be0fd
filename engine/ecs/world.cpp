/*
 * Carries out entity lifetime, parent and child links, observer dispatch and deferred commands.
 * Despawning fires lifecycle observers that may change the world midway, so it checks liveness
 * again between steps. Observers and commands each run in their own scope of `scopes_`; what they
 * queue is applied when that scope is popped, or passed to the enclosing scope during a query
 * iteration. Removed observers are only marked dead while `dispatching_` is nonzero and are swept
 * once it is back at zero.
 */
#include <engine/ecs/world.hpp>

#include <algorithm>

#include <engine/log.hpp>

namespace engine {

World::World() { scopes_.push_back(std::make_unique<Commands>(*this)); }

World::~World() = default;

Entity World::spawn_empty() {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(entities_.size());
    entities_.emplace_back();
  }
  Meta& m = entities_[index];
  m.alive = true;
  // Slots are reused but `seq` only grows, so an entity in a recycled slot still sorts after older
  // ones.
  m.seq = next_seq_++;
  m.order_pos = all_.insert(m.seq, index, [this](std::uint32_t idx, std::uint32_t pos) {
    entities_[idx].order_pos = pos;
  });
  ++live_entities_;
  return {index, m.generation};
}

void World::despawn(Entity entity) {
  if (!alive(entity)) {
    warn_missing("despawn", entity);
    return;
  }
  despawn_recursive(entity);
}

void World::despawn_children(Entity entity) {
  auto* ch = get<Children>(entity);
  if (!ch) return;
  // Copied because each despawn detaches the child, which edits the list being walked.
  auto kids = ch->list;
  for (Entity k : kids) despawn_recursive(k);
}

void World::despawn_recursive(Entity e) {
  if (!alive(e)) return;
  // Lifecycle observers see the entity whole, children included.
  for (TypeId id = 0; id < storages_.size(); ++id) {
    if (storages_[id] && storages_[id]->contains(e.index)) {
      remove_hooks_[id](*this, e);
      // The hook runs observers, and one of them may have despawned `e` already.
      if (!alive(e)) return;
    }
  }
  if (auto* ch = get<Children>(e)) {
    auto kids = ch->list;
    for (Entity k : kids) despawn_recursive(k);
  }
  if (!alive(e)) return;
  detach_from_parent(e);
  for (TypeId id = 0; id < storages_.size(); ++id) {
    if (storages_[id] && storages_[id]->contains(e.index)) {
      // Recorded for `removed()` before the erase; unlike `remove()`, no events fire here because
      // the hooks above already did.
      record_removed(id, e);
      storages_[id]->erase(e.index, iterating());
    }
  }
  // Dropped only now, so the entity's own observers could still hear its removal events. The list
  // may name observers removed earlier; `remove_observer` ignores those.
  if (auto it = entity_observers_.find(e.bits()); it != entity_observers_.end()) {
    auto ids = std::move(it->second);
    entity_observers_.erase(it);
    for (ObserverId id : ids) remove_observer(id);
  }
  Meta& m = entities_[e.index];
  m.alive = false;
  // Invalidates old handles before the slot is reused: after {5, 0} is despawned, the next spawn
  // in slot 5 returns {5, 1}, and `alive({5, 0})` stays false.
  ++m.generation;
  all_.erase(m.order_pos);
  all_.maybe_compact(iterating(), [this](std::uint32_t idx, std::uint32_t pos) {
    entities_[idx].order_pos = pos;
  });
  free_.push_back(e.index);
  --live_entities_;
}

// Edits only the parent's list. The child's `ChildOf` stays, so callers must remove or overwrite
// it, or despawn the child.
void World::detach_from_parent(Entity child) {
  auto* link = get<ChildOf>(child);
  if (!link) return;
  if (auto ch = get_mut<Children>(link->parent)) {
    auto& list = ch.edit().list;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  }
}

// SIZE_MAX is clamped to the list size, which appends.
void World::add_child(Entity parent, Entity child) { insert_child(parent, SIZE_MAX, child); }

void World::insert_child(Entity parent, std::size_t index, Entity child) {
  if (!alive(parent) || !alive(child)) {
    warn_missing("attach a child with", alive(parent) ? child : parent);
    return;
  }
  if (parent == child) return;
  // Attaching an entity below its own descendant would close a loop that
  // recursive despawn and propagation would follow forever.
  for (Entity up = this->parent(parent); !up.is_null(); up = this->parent(up)) {
    if (up == child) {
      logger("engine::ecs")
          ->warn("cannot attach entity {} below its own descendant {}", child, parent);
      return;
    }
  }
  auto* link = get<ChildOf>(child);
  if (!link || link->parent != parent) {
    detach_from_parent(child);
  } else {
    // Same parent, so this is a move: taking the child out first makes `index` count the remaining
    // siblings. With [A, B, C], moving A to 1 gives [B, A, C].
    auto& list = get_mut<Children>(parent).edit().list;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  }
  if (!has<Children>(parent)) insert(parent, Children{});
  auto& list = get_mut<Children>(parent).edit().list;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
  // Reordering under the same parent skips this, so `ChildOf` is not marked changed and its
  // observers stay quiet.
  if (!link || link->parent != parent) insert(child, ChildOf{parent});
}

void World::remove_parent(Entity child) {
  if (!has<ChildOf>(child)) return;
  detach_from_parent(child);
  remove<ChildOf>(child);
}

void World::record_removed(TypeId id, Entity e) {
  if (removed_.size() <= id) removed_.resize(id + 1);
  removed_[id].emplace_back(e, this_run_);
}

void World::trim_removed(Tick before) {
  for (auto& log : removed_) {
    // A record made at `before` itself is kept: trimming at 10 drops 9 and keeps 10.
    std::erase_if(log, [before](const auto& r) { return r.second < before; });
  }
}

// Marks the entry dead instead of freeing it, since its callable may be running right now. Unknown
// or already removed ids do nothing.
void World::remove_observer(ObserverId id) {
  auto it = observer_index_.find(id.value);
  if (it == observer_index_.end()) return;
  auto [type, target] = it->second;
  observer_index_.erase(it);
  if (auto* list = observers_[type].list_for(target)) {
    for (auto& entry : *list)
      if (entry->id == id) entry->alive = false;
  }
  observers_dead_ = true;
  if (dispatching_ == 0) sweep_observers();
}

std::vector<ObserverId> World::global_observers(TypeId event) const {
  std::vector<ObserverId> ids;
  if (event >= observers_.size()) return ids;
  for (const auto& entry : observers_[event].global)
    if (entry->alive) ids.push_back(entry->id);
  return ids;
}

void World::reorder_global_observers(TypeId event, const std::vector<ObserverId>& order) {
  if (event >= observers_.size()) return;
  auto& list = observers_[event].global;
  // An id missing from `order` ranks as `order.size()`, behind all named ones.
  auto rank = [&order](ObserverId id) {
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), id) - order.begin());
  };
  // Observers the order does not name (removed ones) go last, as they were.
  std::stable_sort(list.begin(), list.end(),
                   [&rank](const auto& a, const auto& b) { return rank(a->id) < rank(b->id); });
}

void World::sweep_observers() {
  if (!observers_dead_) return;
  observers_dead_ = false;
  auto dead = [](const std::unique_ptr<detail::ObserverEntry>& e) { return !e->alive; };
  for (auto& list : observers_) {
    std::erase_if(list.global, dead);
    for (auto it = list.by_target.begin(); it != list.by_target.end();) {
      std::erase_if(it->second, dead);
      it = it->second.empty() ? list.by_target.erase(it) : std::next(it);
    }
  }
}

void World::run_observers(TypeId id, Entity target, void* on, ObserverId& slot) {
  auto* list = observers_[id].list_for(target);
  if (!list) return;
  // Observers registered while this event runs wait for the next trigger.
  const std::size_t n = list->size();
  for (std::size_t i = 0; i < n; ++i) {
    // An observer may have added others and moved the list, so the pointer is fetched again.
    // Entries are not erased during dispatch, which keeps index `i` meaningful.
    list = observers_[id].list_for(target);
    if (!list || i >= list->size()) return;
    detail::ObserverEntry* entry = (*list)[i].get();
    if (!entry->alive) continue;
    slot = entry->id;
    push_scope();
    entry->fn(*this, on);
    pop_scope_and_apply();
  }
}

void World::push_scope() {
  ++depth_;
  // Popped scopes stay in the pool, so a new one is made only when this depth is reached for the
  // first time.
  if (scopes_.size() <= depth_) scopes_.push_back(std::make_unique<Commands>(*this));
}

void World::pop_scope_and_apply() {
  auto queued = scopes_[depth_]->take();
  // Lowered before applying, so the queued commands run as children of the enclosing scope.
  --depth_;
  if (queued.empty()) return;
  if (iterating_ > 0) {
    scopes_[depth_]->append(std::move(queued));
  } else {
    apply(std::move(queued));
  }
}

// A scope per command makes nested work run first: if A in [A, B] queues A1, the order is A, A1, B
// outside an iteration.
void World::apply(std::vector<Commands::Command>&& commands) {
  for (auto& command : commands) {
    push_scope();
    command(*this);
    pop_scope_and_apply();
  }
}

void World::flush() {
  while (!scopes_[depth_]->empty()) apply(scopes_[depth_]->take());
}

void World::end_iteration() { --iterating_; }

void World::missing_resource(std::string_view name) {
  fatal(fmt::format("requested resource {} does not exist", name));
}

void World::warn_missing(std::string_view what, Entity entity) {
  logger("engine::ecs")->warn("cannot {} entity {}: it does not exist", what, entity);
}

// ---- commands ---------------------------------------------------------------

std::vector<Commands::Command> Commands::take() { return std::exchange(queue_, {}); }

void Commands::append(std::vector<Command>&& more) {
  for (auto& c : more) queue_.push_back(std::move(c));
}

// The handle is checked when the command runs, not when it is queued, so queuing the same despawn
// twice warns on the second.
void Commands::despawn(Entity entity) {
  queue([entity](World& w) { w.despawn(entity); });
}

void Commands::despawn_children(Entity entity) {
  queue([entity](World& w) { w.despawn_children(entity); });
}

void Commands::add_child(Entity parent, Entity child) {
  queue([parent, child](World& w) { w.add_child(parent, child); });
}

void Commands::insert_child(Entity parent, std::size_t index, Entity child) {
  // `index` is clamped against the children present when the command runs.
  queue([parent, index, child](World& w) { w.insert_child(parent, index, child); });
}

void Commands::remove_parent(Entity child) {
  queue([child](World& w) { w.remove_parent(child); });
}

}  // namespace engine

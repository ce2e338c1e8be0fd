/*
 * Turns statements about sets into one concrete order of observers per event. Sequences form a
 * graph between sets, and join ties each observer id to a set; neither touches the world. Only
 * apply does: it reads the event's observers, sorts them by that graph and hands the list back, so
 * it has to run again after later changes.
 */
#include <engine/app/observer_order.hpp>

#include <algorithm>
#include <optional>
#include <unordered_set>

#include <fmt/format.h>

#include <engine/ecs/world.hpp>
#include <engine/fatal.hpp>

namespace engine {

void ObserverOrder::join(TypeId event, std::string event_name, ObserverId id, SystemSet set) {
  // Joining again with the same id replaces the earlier set, so an observer has at most one.
  Event& e = events_[event];
  e.name = std::move(event_name);
  e.sets.insert_or_assign(id.value, std::move(set));
}

void ObserverOrder::add_sequence(std::vector<SystemSet> sets) {
  // Only neighbours are linked: A, B, C stores A to B and B to C, and reaches finds A to C by
  // following them. A list of fewer than two sets adds nothing.
  for (std::size_t i = 1; i < sets.size(); ++i) next_[sets[i - 1]].push_back(sets[i]);
}

bool ObserverOrder::reaches(const SystemSet& from, const SystemSet& to) const {
  std::vector<const SystemSet*> stack{&from};
  // Keeps the walk finite when the sets form a cycle.
  std::unordered_set<SystemSet> seen;
  while (!stack.empty()) {
    const SystemSet* at = stack.back();
    stack.pop_back();
    auto it = next_.find(*at);
    if (it == next_.end()) continue;
    for (const SystemSet& n : it->second) {
      if (n == to) return true;
      if (seen.insert(n).second) stack.push_back(&n);
    }
  }
  return false;
}

void ObserverOrder::apply(World& world) const {
  for (const auto& [event, _] : events_) apply(world, event);
}

void ObserverOrder::apply(World& world, TypeId event) const {
  auto found = events_.find(event);
  if (found == events_.end()) return;
  const Event& e = found->second;

  // Registration order is the order of the ids.
  std::vector<ObserverId> ids = world.global_observers(event);
  std::sort(ids.begin(), ids.end(), [](ObserverId a, ObserverId b) { return a.value < b.value; });
  const std::size_t n = ids.size();
  std::vector<std::optional<SystemSet>> set_of(n);
  for (std::size_t i = 0; i < n; ++i)
    if (auto it = e.sets.find(ids[i].value); it != e.sets.end()) set_of[i] = it->second;
  auto before = [&](std::size_t a, std::size_t b) {
    return a != b && set_of[a] && set_of[b] && reaches(*set_of[a], *set_of[b]);
  };

  // The earliest registered observer whose predecessors all ran goes next.
  std::vector<bool> placed(n, false);
  std::vector<ObserverId> order;
  order.reserve(n);
  // With A before B and ids 1 in B, 2 in no set and 3 in A, id 1 has to wait for 3, so the order
  // becomes 2, 3, 1.
  while (order.size() < n) {
    std::optional<std::size_t> next;
    for (std::size_t i = 0; i < n && !next; ++i) {
      if (placed[i]) continue;
      bool ready = true;
      for (std::size_t j = 0; j < n && ready; ++j) ready = placed[j] || !before(j, i);
      if (ready) next = i;
    }
    // Nobody is ready, so the observers left wait on each other. A cycle of sets goes unreported
    // while fewer than two observers of the event are in it.
    if (!next) {
      for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b)
          if (!placed[a] && !placed[b] && before(a, b) && before(b, a))
            fatal(
                fmt::format("the observers of {} are ordered in a cycle: set {} runs before set "
                            "{} runs before set {}",
                            e.name, set_of[a]->name(), set_of[b]->name(), set_of[a]->name()));
      fatal(fmt::format("the observers of {} are ordered in a cycle", e.name));
    }
    placed[*next] = true;
    order.push_back(ids[*next]);
  }
  world.reorder_global_observers(event, order);
}

}  // namespace engine

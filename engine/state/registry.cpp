/*
 * Moves the states by one pass: the first loop stores new values and records the changes, and the
 * later loops run schedules from that record alone.
 */
#include <engine/state/registry.hpp>

#include <algorithm>

namespace engine {

bool StateRegistry::contains(TypeId type) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [type](const Entry& e) { return e.type == type; });
}

void StateRegistry::run_pass(World& world, const RunSchedule& run_schedule) {
  struct Change {
    std::size_t entry;
    std::optional<std::int64_t> from;
    std::optional<std::int64_t> to;
  };
  // Settle every value first, sources before dependants, so that exits and
  // enters all see the final states of this pass.
  std::vector<Change> changes;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    // May consume a pending request, so it runs once per entry; storing the result at once lets
    // later entries read it.
    std::optional<std::int64_t> value = entry.next(world);
    entry.store(world, value);
    // `entered` starts empty, so an initial value counts as a change and runs only its enter.
    if (value != entry.entered) {
      changes.push_back({i, entry.entered, value});
      entry.entered = value;
    }
  }
  if (changes.empty()) return;

  auto root_first = [this](const Change& a, const Change& b) {
    const int da = entries_[a.entry].depth, db = entries_[b.entry].depth;
    return da != db ? da < db : a.entry < b.entry;
  };
  std::stable_sort(changes.begin(), changes.end(), root_first);

  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    if (!it->from) continue;
    Entry& entry = entries_[it->entry];
    // Scoped entities go after the exit schedule, which can still use them, though the world
    // already holds the new state.
    run_schedule(entry.on_exit(*it->from));
    entry.despawn_scoped(world, *it->from);
  }
  for (const Change& c : changes)
    if (c.from && c.to) run_schedule(entries_[c.entry].on_transition(*c.from, *c.to));
  for (const Change& c : changes)
    if (c.to) run_schedule(entries_[c.entry].on_enter(*c.to));
}

}  // namespace engine

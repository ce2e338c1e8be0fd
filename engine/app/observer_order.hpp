// The order among the global observers of one event, stated by sets rather
// than left to which plugin registered first. An observer may join one set;
// a sequence of sets says that the observers of each set run before those
// of the sets after it, for every event. Observers that no sequence relates
// keep their registration order, as systems do in a schedule.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <engine/app/system_set.hpp>
#include <engine/ecs/observer.hpp>
#include <engine/ecs/type_id.hpp>

namespace engine {

class World;

class ObserverOrder {
 public:
  /// Records that observer `id` of the event `event` (named `event_name`
  /// in errors) belongs to `set`.
  void join(TypeId event, std::string event_name, ObserverId id, SystemSet set);
  /// Each set's observers run before those of every later set.
  void add_sequence(std::vector<SystemSet> sets);

  /// Puts the global observers of every event with a member of a set in
  /// their stated order. A cycle stops the program, naming both sets.
  void apply(World& world) const;
  /// The same for one event.
  void apply(World& world, TypeId event) const;

 private:
  struct Event {
    std::string name;
    std::unordered_map<std::uint64_t, SystemSet> sets;  // by observer id
  };
  bool reaches(const SystemSet& from, const SystemSet& to) const;

  std::unordered_map<TypeId, Event> events_;
  std::unordered_map<SystemSet, std::vector<SystemSet>> next_;
};

}  // namespace engine

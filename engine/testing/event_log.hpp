// A list of strings that systems, observers and conditions append to, so a
// test can assert the order in which things happened. Kept as a resource of
// the world under test.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <engine/app/condition.hpp>
#include <engine/ecs/world.hpp>

namespace engine::testing {

/// The resource holding what happened, oldest first.
struct EventLog {
  std::vector<std::string> entries;

  void push(std::string entry) { entries.push_back(std::move(entry)); }
  /// The entries so far; the log is left empty.
  std::vector<std::string> take() { return std::exchange(entries, {}); }
};

/// Appends `entry` to the world's log (creating the log when absent).
inline void log_event(World& world, std::string entry) {
  world.init_resource<EventLog>().push(std::move(entry));
}

/// A system that appends `entry` each time it runs.
inline auto log_system(std::string entry) {
  return [entry = std::move(entry)](World& world) { log_event(world, entry); };
}

/// A condition that appends `entry` each time it is evaluated and gives `result`.
inline Condition log_condition(std::string entry, bool result) {
  return [entry = std::move(entry), result](World& world) {
    log_event(world, entry);
    return result;
  };
}

}  // namespace engine::testing

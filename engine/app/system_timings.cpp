/*
 * Accumulates per-system costs in a flat vector, with a hash map from schedule and node to vector
 * position.
 */
#include <engine/app/system_timings.hpp>

#include <ctime>

namespace engine {

void SystemTimings::add(const void* schedule, std::size_t node, const std::string& schedule_name,
                        const std::string& system_name, Nanos wall, Nanos cpu) {
  // The size before the append is the new entry's position; for a known key the map ignores it.
  auto [it, added] = index_.try_emplace(Key{schedule, node}, entries_.size());
  if (added) entries_.push_back(SystemTiming{schedule_name, system_name});
  SystemTiming& entry = entries_[it->second];
  entry.wall += wall;
  entry.cpu += cpu;
  ++entry.runs;
}

Nanos SystemTimings::total_wall() const {
  Nanos sum{0};
  for (const SystemTiming& e : entries_) sum += e.wall;
  return sum;
}

Nanos SystemTimings::total_cpu() const {
  Nanos sum{0};
  for (const SystemTiming& e : entries_) sum += e.cpu;
  return sum;
}

void SystemTimings::clear() {
  // Entries are zeroed in place because index_ still holds their positions.
  for (SystemTiming& e : entries_) {
    e.wall = Nanos{0};
    e.cpu = Nanos{0};
    e.runs = 0;
  }
}

Nanos thread_cpu_time() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + Nanos(now.tv_nsec);
}

}  // namespace engine

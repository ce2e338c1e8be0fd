// Opt-in measurement of where a frame's time goes: while the world holds a
// `SystemTimings` resource, every schedule run adds to it each system's wall
// time and the CPU time of the running thread (its run conditions, the
// system, and the commands it left), one entry per system of each schedule.
// Without the resource nothing is measured and nothing else changes; a
// profiler or a benchmark inserts it, reads it, and clears it between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <engine/time/clock.hpp>

namespace engine {

/// What one system cost since the timings were last cleared.
struct SystemTiming {
  /// "Update", "OnEnter(GameState::InGame)", ...
  std::string schedule;
  std::string system;
  Nanos wall{0};
  /// Time the thread spent on a CPU: waits (for a lock, for the GPU) are
  /// left out.
  Nanos cpu{0};
  std::uint64_t runs = 0;
};

class SystemTimings {
 public:
  /// Adds one run of system `node` of `schedule` (an identity that stays
  /// the same for the schedule's life); the names are copied on its first run.
  void add(const void* schedule, std::size_t node, const std::string& schedule_name,
           const std::string& system_name, Nanos wall, Nanos cpu);

  /// Every system measured, in the order of their first run.
  std::span<const SystemTiming> entries() const { return entries_; }
  Nanos total_wall() const;
  Nanos total_cpu() const;
  /// Sets every figure back to zero; the systems stay listed.
  void clear();

 private:
  struct Key {
    const void* schedule;
    std::size_t node;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<const void*>{}(k.schedule) ^ (k.node * 0x9E3779B97F4A7C15ULL);
    }
  };
  std::vector<SystemTiming> entries_;
  std::unordered_map<Key, std::size_t, KeyHash> index_;
};

/// The running thread's CPU time so far.
Nanos thread_cpu_time();

}  // namespace engine

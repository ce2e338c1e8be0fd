// What a piece of work costs the process in memory: the heap it keeps
// (malloc's own count of bytes in use, mapped blocks included) and how far
// the resident set peaks while it runs (Linux's high-water mark, reset just
// before). Both in bytes; for benchmark counters, not for tests.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace bench_memory {

/// Bytes of heap in use now.
inline std::size_t heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

/// The `field` ("VmRSS", "VmHWM") of /proc/self/status, in bytes.
inline std::size_t status_bytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  while (status >> name) {
    if (name == field + ":") {
      std::size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    std::getline(status, name);
  }
  return 0;
}

/// Starts the resident set's high-water mark again from what is resident now.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

/// What running `work` costs: the heap it keeps and the rise of the resident
/// set's peak over what was resident before.
struct Cost {
  double kept_mb = 0;
  double peak_mb = 0;
};

template <class Work>
Cost cost_of(Work&& work) {
  malloc_trim(0);
  reset_peak();
  const std::size_t heap_before = heap_in_use();
  const std::size_t rss_before = status_bytes("VmRSS");
  work();
  const std::size_t peak = status_bytes("VmHWM");
  const auto mb = [](double bytes) { return bytes / (1024.0 * 1024.0); };
  return {mb(static_cast<double>(heap_in_use()) - static_cast<double>(heap_before)),
          mb(static_cast<double>(peak) - static_cast<double>(rss_before))};
}

}  // namespace bench_memory

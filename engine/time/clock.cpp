/*
 * Reads the standard steady clock and converts the reading to whole nanoseconds.
 */
#include <engine/time/clock.hpp>

namespace engine {

Nanos SteadyClock::now() const {
  return std::chrono::duration_cast<Nanos>(std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace engine

#include <engine/window/frame_pacer.hpp>

namespace engine {
namespace {

int known_or_default(int hz) { return hz > 0 ? hz : FramePacer::kDefaultRate; }

}  // namespace

FramePacer::FramePacer(int hz) : rate_(known_or_default(hz)) {}

FramePacer::TimePoint FramePacer::hold_until(TimePoint now) {
  if (anchor_) {
    // Counted from the anchor in whole seconds' worth of nanoseconds, so a
    // period that is no whole number of nanoseconds adds up to no error.
    const std::uint64_t next = frames_ + 1;
    const auto deadline =
        *anchor_ + std::chrono::nanoseconds{static_cast<std::int64_t>(
                       next * 1'000'000'000ULL / static_cast<std::uint64_t>(rate_))};
    if (now < deadline) {
      frames_ = next;
      return deadline;
    }
  }
  anchor_ = now;
  frames_ = 0;
  return now;
}

void FramePacer::set_rate(int hz) {
  rate_ = known_or_default(hz);
  anchor_.reset();
  frames_ = 0;
}

}  // namespace engine

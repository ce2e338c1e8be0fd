/*
 * Keeps a ring of recent frame times with a running sum, so the mean needs no walk over the
 * history, and folds each frame's rate into the smoothed value as it arrives.
 */
#include <engine/time/frame_diagnostics.hpp>

#include <algorithm>

namespace engine {

namespace {

double rate_of(Nanos frame_time) { return 1e9 / static_cast<double>(frame_time.count()); }

}  // namespace

// A history of 0 becomes 1, which keeps the modulo in `record` defined and makes the smoothing
// factor 2/2 = 1.
FrameTimeDiagnostics::FrameTimeDiagnostics(std::size_t history)
    : history_(std::max<std::size_t>(history, 1)),
      smoothing_factor_(2.0 / (static_cast<double>(history_) + 1.0)) {
  frames_.reserve(history_);
}

void FrameTimeDiagnostics::record(Nanos frame_time) {
  if (frame_time <= Nanos{0}) return;
  if (frames_.size() < history_) {
    frames_.push_back(frame_time);
  } else {
    // The slot holds the oldest frame time, which must leave the sum before it is overwritten.
    sum_ -= frames_[next_];
    frames_[next_] = frame_time;
    next_ = (next_ + 1) % history_;
  }
  sum_ += frame_time;
  latest_ = frame_time;

  const double rate = rate_of(frame_time);
  smoothed_fps_ =
      smoothed_fps_ ? *smoothed_fps_ + smoothing_factor_ * (rate - *smoothed_fps_) : rate;
}

std::optional<double> FrameTimeDiagnostics::fps() const {
  if (frames_.empty()) return std::nullopt;
  return rate_of(latest_);
}

std::optional<Nanos> FrameTimeDiagnostics::average_frame_time() const {
  if (frames_.empty()) return std::nullopt;
  return sum_ / static_cast<std::int64_t>(frames_.size());
}

}  // namespace engine

// Frame-rate measurement over the most recent frames. The history is a ring
// of at most N frame times; the smoothed rate is an exponential moving average
// with factor 2/(N+1), so it settles over roughly the same N frames without
// keeping more than the ring.
#pragma once

#include <engine/time/clock.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace engine {

/// Frames per second and frame time over a history of frames.
class FrameTimeDiagnostics {
 public:
  static constexpr std::size_t default_history = 120;

  /// Keeps the last `history` frame times (at least one).
  explicit FrameTimeDiagnostics(std::size_t history = default_history);

  /// Adds one frame's duration. A frame of zero or negative length carries no
  /// rate (it would be an infinite one) and is not recorded.
  void record(Nanos frame_time);

  /// Rate of the latest frame alone; none before the first measurement.
  std::optional<double> fps() const;
  /// Exponential moving average of the per-frame rates: the first measurement
  /// seeds it, each later one moves it by `smoothing_factor()` of the gap.
  std::optional<double> smoothed_fps() const { return smoothed_fps_; }
  /// Mean frame time over the history; none before the first measurement.
  std::optional<Nanos> average_frame_time() const;

  /// 2 / (history + 1).
  double smoothing_factor() const { return smoothing_factor_; }
  /// Frame times currently held, at most the history length.
  std::size_t measurement_count() const { return frames_.size(); }
  std::size_t history() const { return history_; }

 private:
  std::size_t history_;
  double smoothing_factor_;
  std::vector<Nanos> frames_;  // ring once full
  std::size_t next_ = 0;       // slot of the next write once full
  Nanos sum_{0};
  Nanos latest_{0};
  std::optional<double> smoothed_fps_;
};

}  // namespace engine

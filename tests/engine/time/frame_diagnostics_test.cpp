#include <engine/time/frame_diagnostics.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using engine::FrameTimeDiagnostics;
using engine::Nanos;
using namespace std::chrono_literals;

TEST(FrameTimeDiagnostics, NothingBeforeTheFirstFrame) {
  FrameTimeDiagnostics diagnostics;
  EXPECT_FALSE(diagnostics.fps());
  EXPECT_FALSE(diagnostics.smoothed_fps());
  EXPECT_FALSE(diagnostics.average_frame_time());
  EXPECT_DOUBLE_EQ(diagnostics.smoothing_factor(), 2.0 / 121.0);
}

// Each row records `frames` into a history of `history` frames.
struct DiagnosticsCase {
  const char* name;
  std::size_t history;
  std::vector<Nanos> frames;
  double fps;
  double smoothed_fps;
  Nanos average;
  std::size_t count;
};

void PrintTo(const DiagnosticsCase& c, std::ostream* os) { *os << c.name; }

class FrameRates : public testing::TestWithParam<DiagnosticsCase> {};

TEST_P(FrameRates, RawSmoothedAndAverage) {
  const auto& c = GetParam();
  FrameTimeDiagnostics diagnostics{c.history};
  for (auto frame : c.frames) diagnostics.record(frame);
  EXPECT_DOUBLE_EQ(diagnostics.fps().value(), c.fps);
  EXPECT_NEAR(diagnostics.smoothed_fps().value(), c.smoothed_fps, 1e-9);
  EXPECT_EQ(diagnostics.average_frame_time().value(), c.average);
  EXPECT_EQ(diagnostics.measurement_count(), c.count);
}

INSTANTIATE_TEST_SUITE_P(
    FrameTimeDiagnostics, FrameRates,
    testing::Values(
        // The first measurement seeds the average.
        DiagnosticsCase{"OneFrame", 120, {16ms}, 62.5, 62.5, 16ms, 1},
        // History 3: factor 0.5, so 100 then 50 fps smooth to 75.
        DiagnosticsCase{"HalfwaySmoothing", 3, {10ms, 20ms}, 50.0, 75.0, 15ms, 2},
        // 100, 50, then 25 fps with factor 0.5: 75, then 50.
        DiagnosticsCase{"ThreeFrames", 3, {10ms, 20ms, 40ms}, 25.0, 50.0, Nanos{23'333'333}, 3},
        // The ring forgets the oldest frame; the smoothed rate does not:
        // factor 2/3 over 100, 50 and 100/3 fps gives 200/3, then 400/9.
        DiagnosticsCase{
            "RingKeepsTheLatest", 2, {10ms, 20ms, 30ms}, 100.0 / 3.0, 400.0 / 9.0, 25ms, 2},
        // A history of 0 keeps one frame and does not smooth.
        DiagnosticsCase{"ZeroHistoryMeansOne", 0, {10ms, 20ms}, 50.0, 50.0, 20ms, 1},
        // A zero-length frame has no rate and is skipped.
        DiagnosticsCase{"ZeroFrameSkipped", 120, {10ms, 0ns, -1ms}, 100.0, 100.0, 10ms, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameTimeDiagnostics, SmoothedRateSettlesOnASteadyRate) {
  FrameTimeDiagnostics diagnostics;
  diagnostics.record(100ms);  // a slow first frame (10 fps)
  for (int i = 0; i < 1000; ++i) diagnostics.record(Nanos{16'666'667});
  EXPECT_NEAR(diagnostics.smoothed_fps().value(), 60.0, 0.01);
  EXPECT_EQ(diagnostics.average_frame_time().value(), Nanos{16'666'667});
}

}  // namespace

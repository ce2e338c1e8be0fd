// The deadlines of paced frames: one refresh period apart on a grid that
// neither late wake-ups nor the rounding of the period move, a late frame not
// held and starting a new grid, and the rate the display does not know.
#include <engine/window/frame_pacer.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using engine::FramePacer;
using std::chrono::nanoseconds;
using namespace std::chrono_literals;

FramePacer::TimePoint at(nanoseconds since_start) {
  // Far from the clock's origin, as a running program's clock is.
  return FramePacer::TimePoint{nanoseconds{1'000'000'000'000} + since_start};
}

TEST(FramePacer, HoldsEachFrameUntilTheNextPointOfItsGrid) {
  struct Step {
    const char* what;
    nanoseconds presented;
    nanoseconds held_until;
  };
  // 100 Hz: a period of 10 ms.
  const Step steps[] = {
      {"the first frame anchors the grid", 0ms, 0ms},
      {"an early frame waits for its deadline", 3ms, 10ms},
      {"a frame woken late keeps the grid", 14ms, 20ms},
      {"a frame presented at the last deadline waits a whole period", 20ms, 30ms},
      {"a frame past its deadline is not held", 45ms, 45ms},
      {"the late frame anchored a new grid", 47ms, 55ms},
      {"a frame exactly at its deadline is not held", 65ms, 65ms},
      {"and the grid goes on from there", 66ms, 75ms},
  };
  FramePacer pacer(100);
  for (const Step& s : steps) {
    EXPECT_EQ(pacer.hold_until(at(s.presented)), at(s.held_until)) << s.what;
  }
}

TEST(FramePacer, DeadlinesDoNotDriftWhateverThePeriodRoundsTo) {
  // 60 Hz has no whole number of nanoseconds per period; each frame wakes a
  // little late and takes a few milliseconds.
  FramePacer pacer(60);
  FramePacer::TimePoint held = pacer.hold_until(at(0ns));
  for (int frame = 1; frame <= 600; ++frame) {
    held = pacer.hold_until(held + 300us + 4ms);
  }
  EXPECT_EQ(held, at(10s)) << "600 frames at 60 Hz end exactly 10 s after the first";
}

TEST(FramePacer, UnknownRatesPaceToSixtyAndANewRateStartsANewGrid) {
  for (int unknown : {0, -1}) {
    FramePacer pacer(unknown);
    EXPECT_EQ(pacer.rate(), 60) << unknown;
    (void)pacer.hold_until(at(0ns));
    EXPECT_EQ(pacer.hold_until(at(1ms)), at(16'666'666ns)) << unknown;
  }

  FramePacer pacer(100);
  (void)pacer.hold_until(at(0ns));
  (void)pacer.hold_until(at(2ms));
  pacer.set_rate(50);
  EXPECT_EQ(pacer.rate(), 50);
  EXPECT_EQ(pacer.hold_until(at(13ms)), at(13ms)) << "the first frame at the new rate anchors";
  EXPECT_EQ(pacer.hold_until(at(15ms)), at(33ms));
}

}  // namespace

/*
 * Drives the frame clock with hand-picked instants, so no test depends on real time. Each update()
 * turns an instant into a delta and adds it to a fixed-step accumulator, which expend_fixed() then
 * drains one step per call until it returns false.
 */
#include <engine/time/time.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

using engine::Nanos;
using namespace std::chrono_literals;

// The clock starts at 5 s, yet elapsed time ends at 16 + 20 = 36 ms: it counts from the start
// instant, not from zero.
TEST(Time, DeltasFollowTheClockFromTheStartInstant) {
  engine::ManualClock clock{5s};
  engine::Time time{clock.now()};
  EXPECT_EQ(time.delta(), 0ns);

  clock.advance(16ms);
  time.update(clock.now());
  EXPECT_EQ(time.delta(), 16ms);

  clock.advance(20ms);
  time.update(clock.now());
  EXPECT_EQ(time.delta(), 20ms);
  EXPECT_EQ(time.elapsed(), 36ms);
  EXPECT_EQ(time.real_elapsed(), 36ms);
}

TEST(Time, InstantsGoingBackwardsCountAsZeroDelta) {
  engine::Time time{1s};
  time.update(2s);
  time.update(1500ms);
  EXPECT_EQ(time.delta(), 0ns);
  EXPECT_EQ(time.elapsed(), 1s);
  // Nothing has called expend_fixed(), so the full second is still waiting in the accumulator.
  EXPECT_EQ(time.fixed_overstep(), 1s);
  time.update(2100ms);
  // The instant of 1.5 s did not replace the latest one, 2 s. Had it done so, the delta here would
  // be 600 ms.
  EXPECT_EQ(time.delta(), 100ms);

  engine::ManualClock clock{1s};
  clock.advance(-1s);
  EXPECT_EQ(clock.now(), 1s);
}

TEST(Time, DefaultFixedStepIsExactlyOneSixtyFourth) {
  engine::Time time;
  // A 64th of a second is 15,625,000 ns, a whole number, so fixed time does not drift from
  // rounding.
  EXPECT_EQ(time.fixed_step() * 64, 1s);
}

// Each row: frame lengths, then how many fixed steps each frame runs.
struct FixedCase {
  const char* name;
  std::vector<Nanos> frames;
  std::vector<int> steps;
  Nanos overstep_after;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.name; }

class FixedSteps : public testing::TestWithParam<FixedCase> {};

TEST_P(FixedSteps, AccumulatorRunsWholeStepsAndCarriesTheRest) {
  const auto& c = GetParam();
  engine::Time time;
  Nanos now{0};
  for (std::size_t i = 0; i < c.frames.size(); ++i) {
    now += c.frames[i];
    time.update(now);
    int steps = 0;
    while (time.expend_fixed()) ++steps;
    EXPECT_EQ(steps, c.steps[i]) << "frame " << i;
  }
  EXPECT_EQ(time.fixed_overstep(), c.overstep_after);
  int total = 0;
  for (int s : c.steps) total += s;
  EXPECT_EQ(time.fixed_elapsed(), time.fixed_step() * total);
}

// Two frames of 10 ms make 20 ms, which pays for one step of 15.625 ms and leaves 4.375 ms. One
// frame of 40 ms pays for two steps and leaves 8.75 ms.
INSTANTIATE_TEST_SUITE_P(
    Time, FixedSteps,
    testing::Values(FixedCase{"ShortFramesAccumulate", {10ms, 10ms}, {0, 1}, 20ms - 15'625us},
                    FixedCase{"LongFrameRunsSeveral", {40ms}, {2}, 40ms - 31'250us},
                    FixedCase{"ExactStep", {15'625us, 15'625us}, {1, 1}, 0ns},
                    FixedCase{"ZeroFrame", {0ns, 15'625us}, {0, 1}, 0ns},
                    FixedCase{"TwoSecondsIs128Steps", {1s, 1s}, {64, 64}, 0ns}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Time, RefusesANonPositiveFixedStep) {
  engine::Time time;
  EXPECT_FALSE(time.set_fixed_step(0ns));
  EXPECT_FALSE(time.set_fixed_step(-1ms));
  EXPECT_EQ(time.fixed_step(), engine::Time::default_fixed_step);
  EXPECT_TRUE(time.set_fixed_step(10ms));
  // 25 ms holds two steps of 10 ms, and the 5 ms left over are too short for a third.
  time.update(25ms);
  EXPECT_TRUE(time.expend_fixed());
  EXPECT_TRUE(time.expend_fixed());
  EXPECT_FALSE(time.expend_fixed());
}

}  // namespace

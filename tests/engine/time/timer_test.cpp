/*
 * Exercises the timer in its two modes by feeding it chosen deltas, with no clock involved. Each
 * tick() adds time and works out afresh how many periods ended in that tick, so the completion
 * queries describe the latest tick and have to be read before the next one. A Once timer stops at
 * its duration and stays finished, while a Repeating one carries the remainder into its next
 * period.
 */
#include <engine/time/timer.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace {

using engine::Nanos;
using engine::Timer;
using engine::TimerMode;
using namespace std::chrono_literals;

// Each row ticks a fresh timer through `ticks`, checking the completions and
// the finished flag after every tick, then the time left in the period.
struct TickCase {
  const char* name;
  Nanos duration;
  TimerMode mode;
  std::vector<Nanos> ticks;
  std::vector<std::uint32_t> completions;
  // For a Once timer this stays true after completion. For a Repeating one it holds just for a
  // tick in which a period ended.
  std::vector<bool> finished;
  // Time spent in the current period after the last tick: three ticks of 600 ms on a repeating 1 s
  // timer end at 1800 - 1000 = 800 ms.
  Nanos elapsed_after;
};

void PrintTo(const TickCase& c, std::ostream* os) { *os << c.name; }

class TimerTicks : public testing::TestWithParam<TickCase> {};

TEST_P(TimerTicks, CountsCompletionsPerTick) {
  const auto& c = GetParam();
  Timer timer{c.duration, c.mode};
  ASSERT_EQ(c.ticks.size(), c.completions.size());
  for (std::size_t i = 0; i < c.ticks.size(); ++i) {
    timer.tick(c.ticks[i]);
    EXPECT_EQ(timer.times_finished_this_tick(), c.completions[i]) << "tick " << i;
    EXPECT_EQ(timer.just_finished(), c.completions[i] > 0) << "tick " << i;
    EXPECT_EQ(timer.finished(), c.finished[i]) << "tick " << i;
  }
  EXPECT_EQ(timer.elapsed(), c.elapsed_after);
}

constexpr auto Once = TimerMode::Once;
constexpr auto Repeating = TimerMode::Repeating;

// A Once timer is clamped, so a 10 s tick on a 1 s duration counts one completion and leaves
// elapsed at 1 s. A duration of zero has no period to divide by, so a Repeating timer completes
// once per tick. A negative delta changes nothing: 500 ms, -5 s and 500 ms reach exactly 1 s.
INSTANTIATE_TEST_SUITE_P(
    Timer, TimerTicks,
    testing::Values(
        TickCase{"OnceFinishesThenStaysFinished",
                 1s,
                 Once,
                 {400ms, 400ms, 400ms, 400ms},
                 {0, 0, 1, 0},
                 {false, false, true, true},
                 1s},
        TickCase{"OnceFinishesOnTheExactDuration", 1s, Once, {1s}, {1}, {true}, 1s},
        TickCase{"OnceCountsALongTickOnce", 1s, Once, {10s}, {1}, {true}, 1s},
        TickCase{"RepeatingCarriesTheRemainder",
                 1s,
                 Repeating,
                 {600ms, 600ms, 600ms},
                 {0, 1, 0},
                 {false, true, false},
                 800ms},
        TickCase{
            "RepeatingCountsSeveralPeriodsInOneTick", 100ms, Repeating, {350ms}, {3}, {true}, 50ms},
        TickCase{"RepeatingExactMultipleLeavesNothing",
                 100ms,
                 Repeating,
                 {300ms, 99ms},
                 {3, 0},
                 {true, false},
                 99ms},
        TickCase{"ZeroDurationOnceFinishesOnFirstTick",
                 0ns,
                 Once,
                 {0ns, 5ms},
                 {1, 0},
                 {true, true},
                 0ns},
        TickCase{"ZeroDurationRepeatingFiresOncePerTick",
                 0ns,
                 Repeating,
                 {0ns, 5ms},
                 {1, 1},
                 {true, true},
                 0ns},
        TickCase{"NegativeDeltaDoesNotRunBackwards",
                 1s,
                 Repeating,
                 {500ms, -5s, 500ms},
                 {0, 0, 1},
                 {false, false, true},
                 0ns}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Timer, CompletionCountSaturates) {
  Timer timer{1ns, TimerMode::Repeating};
  // With a period of 1 ns this tick holds about 4.6e18 periods, far more than 32 bits can count,
  // so the count stops at its maximum instead of wrapping. Elapsed still comes out as the true
  // remainder, zero.
  timer.tick(Nanos{std::numeric_limits<std::int64_t>::max() / 2});
  EXPECT_EQ(timer.times_finished_this_tick(), std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(timer.elapsed(), 0ns);
}

TEST(Timer, PausedTimerNeitherAdvancesNorCompletes) {
  Timer timer{1s, TimerMode::Repeating};
  timer.tick(1200ms);
  ASSERT_TRUE(timer.just_finished());

  timer.pause();
  // A tick while paused adds no time, but it still clears the completion of the tick before.
  // Otherwise code polling just_finished() would see the same completion again on every paused
  // frame.
  timer.tick(5s);
  EXPECT_TRUE(timer.paused());
  EXPECT_FALSE(timer.just_finished());
  EXPECT_FALSE(timer.finished());
  EXPECT_EQ(timer.elapsed(), 200ms);

  timer.unpause();
  // The 200 ms carried over from before the pause plus these 800 ms make exactly one period.
  timer.tick(800ms);
  EXPECT_EQ(timer.times_finished_this_tick(), 1u);
}

TEST(Timer, PausingAFinishedOnceTimerKeepsItFinished) {
  Timer timer{1s, TimerMode::Once};
  timer.tick(1s);
  timer.pause();
  timer.tick(1s);
  // finished() is lasting state for a Once timer and survives the pause, whereas just_finished()
  // belongs to a single tick.
  EXPECT_TRUE(timer.finished());
  EXPECT_FALSE(timer.just_finished());
}

TEST(Timer, ResetStartsAgainAndKeepsPause) {
  Timer timer{1s, TimerMode::Once};
  timer.tick(2s);
  timer.pause();
  timer.reset();
  EXPECT_FALSE(timer.finished());
  EXPECT_FALSE(timer.just_finished());
  EXPECT_EQ(timer.elapsed(), 0ns);
  EXPECT_TRUE(timer.paused());
  // reset() leaves the pause in place, so without this call the next tick would add no time.
  timer.unpause();
  timer.tick(1s);
  EXPECT_TRUE(timer.just_finished());
}

struct ProgressCase {
  Nanos duration;
  Nanos ticked;
  double fraction;
  Nanos remaining;
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.ticked.count() << "ns of " << c.duration.count() << "ns";
}

class TimerProgress : public testing::TestWithParam<ProgressCase> {};

TEST_P(TimerProgress, FractionAndRemainingStayInRange) {
  const auto& c = GetParam();
  Timer timer{c.duration, TimerMode::Once};
  timer.tick(c.ticked);
  EXPECT_DOUBLE_EQ(timer.fraction(), c.fraction);
  EXPECT_EQ(timer.remaining(), c.remaining);
}

// 500 ms of 2 s is 0.25 with 1500 ms remaining, and 3 s of 2 s is clamped to 1.0 with nothing
// remaining. Zero and negative durations count as complete from the start, which keeps the
// fraction clear of a division by zero.
INSTANTIATE_TEST_SUITE_P(Timer, TimerProgress,
                         testing::Values(ProgressCase{2s, 0ns, 0.0, 2s},
                                         ProgressCase{2s, 500ms, 0.25, 1500ms},
                                         ProgressCase{2s, 3s, 1.0, 0ns},
                                         ProgressCase{0ns, 0ns, 1.0, 0ns},
                                         ProgressCase{-1s, 0ns, 1.0, 0ns}));

TEST(Timer, ShorterDurationKeepsElapsedTime) {
  // An animation phase ends; the next phase is shorter than the time already
  // carried into it, so it completes on the next tick and still carries over.
  Timer repeating{1s, TimerMode::Repeating};
  repeating.tick(700ms);
  repeating.set_duration(300ms);
  // 700 ms are already spent against a period of 300 ms. The remaining time is held at zero rather
  // than going to -400 ms.
  EXPECT_EQ(repeating.remaining(), 0ns);
  EXPECT_DOUBLE_EQ(repeating.fraction(), 1.0);
  // Changing the duration completes nothing by itself; an empty tick is enough to settle it. 700
  // ms holds two periods of 300 ms and leaves 100 ms.
  repeating.tick(0ns);
  EXPECT_EQ(repeating.times_finished_this_tick(), 2u);
  EXPECT_EQ(repeating.elapsed(), 100ms);

  Timer once{1s, TimerMode::Once};
  once.tick(700ms);
  once.set_duration(300ms);
  once.tick(0ns);
  EXPECT_TRUE(once.just_finished());
  // The Once timer drops the surplus 400 ms, so elapsed is pulled back to the new duration.
  EXPECT_EQ(once.elapsed(), 300ms);
}

}  // namespace

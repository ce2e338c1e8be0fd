/*
 * Drives sprite animations with fixed time steps and checks the phase, the sprite ids and the time
 * carried over. A configuration built by the helpers goes into a SpriteAnimator; its tick feeds a
 * phase timer, and when that fires the animator moves to the next timed phase and its layer ids
 * follow. The last test runs the same logic as a system in a world, where change detection must
 * report an animator only in frames that moved its phase.
 */
#include "core/animation.hpp"

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>
#include <engine/testing/run_system.hpp>
#include <engine/time/time.hpp>

namespace {

using core::animation::PhaseTimer;
using core::animation::SpriteAnimator;
using core::sprite::LoopType;
using core::sprite::PhasedAnimation;
using core::sprite::PhaseRange;
using core::sprite::SpriteAnimation;
using core::sprite::SpriteConfig;
using core::sprite::UniformAnimation;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using Kind = LoopType::Kind;

// One layer, one pattern, sprite i at phase i, so layer_ids[0] shows the phase.
core::sprite::SpriteConfigHandle config_of(SpriteAnimation animation, std::uint32_t phases) {
  SpriteConfig c;
  // With one pattern and one layer, the index into the sprite list is simply the phase.
  c.pattern_x = c.pattern_y = c.pattern_z = c.layers = 1;
  for (std::uint32_t i = 0; i < phases; ++i) c.sprite_ids.push_back(100 + i);
  c.animation = std::move(animation);
  return std::make_shared<const SpriteConfig>(std::move(c));
}

// A loop type left at its default repeats without end, as the infinite row of the sequence table
// shows.
SpriteAnimation uniform(std::uint32_t count, int ms, LoopType loop = {}) {
  return SpriteAnimation{UniformAnimation{count, milliseconds{ms}, loop}};
}

// Each range is the shortest and longest duration in milliseconds; {0, 0} makes an untimed phase,
// which is never shown for a while of its own.
SpriteAnimation ranges(std::vector<PhaseRange> phases, LoopType loop = {}) {
  return SpriteAnimation{PhasedAnimation{loop, std::move(phases)}};
}

// The phase after each of `frames` ticks of `frame_ms`.
std::vector<std::uint32_t> run(SpriteAnimator& a, int frames, int frame_ms) {
  std::vector<std::uint32_t> out;
  for (int i = 0; i < frames; ++i) {
    a.tick(milliseconds{frame_ms});
    out.push_back(a.phase);
  }
  return out;
}

TEST(PhaseTimer, FiresOnceAndKeepsTheRemainder) {
  PhaseTimer t{milliseconds{100}, {}};
  // The timer fires on reaching its duration, not on passing it: 99 + 1 = 100 is enough.
  EXPECT_FALSE(t.tick(milliseconds{99}));
  EXPECT_TRUE(t.tick(milliseconds{1}));
  EXPECT_EQ(t.elapsed, nanoseconds{0});
  // 350 ms holds three full durations, yet the timer fires once and keeps 350 mod 100 = 50 ms.
  EXPECT_TRUE(t.tick(milliseconds{350}));
  EXPECT_EQ(t.elapsed, milliseconds{50});
  // A timer with zero duration never fires, however much time is added.
  PhaseTimer never{};
  EXPECT_FALSE(never.tick(milliseconds{1000}));
}

TEST(SpriteAnimator, PhaseSequences) {
  struct Case {
    const char* name;
    SpriteAnimation animation;
    std::uint32_t start;
    std::vector<std::uint32_t> phases;  // after each 100 ms frame
    bool finished;
  };
  // An untimed first phase is skipped at construction, which is why some rows start at 1.
  // Ping-pong doesn't repeat its ends: 0, 1, 2, 1, 0. Counted twice over three phases runs 0, 1,
  // 2, 0, 1, 2 and then rests on 2. A counted run whose remaining phases are all untimed ends on
  // the last timed one, so it stays at 1 instead of moving to 2.
  const Case cases[] = {
      {"no animation", SpriteAnimation{}, 0, {0, 0, 0}, false},
      {"uniform infinite", uniform(4, 100), 0, {1, 2, 3, 0, 1}, false},
      {"uniform without phases", uniform(0, 100), 0, {0, 0}, false},
      {"uniform without duration", uniform(4, 0), 0, {0, 0}, false},
      {"ping-pong", uniform(3, 100, {Kind::PingPong, 0}), 0, {1, 2, 1, 0, 1, 2}, false},
      {"counted twice", uniform(3, 100, {Kind::Counted, 2}), 0, {1, 2, 0, 1, 2, 2, 2}, true},
      {"counted single phase", uniform(1, 100, {Kind::Counted, 2}), 0, {0, 0, 0}, true},
      {"untimed phases skipped",
       ranges({{0, 0}, {100, 100}, {0, 0}, {100, 100}}),
       1,
       {3, 1, 3, 1},
       false},
      {"all untimed", ranges({{0, 0}, {0, 0}}), 0, {0, 0}, false},
      {"counted ending on an untimed phase",
       ranges({{100, 100}, {100, 100}, {0, 0}}, {Kind::Counted, 1}),
       0,
       {1, 1, 1},
       true},
      {"counted ending on untimed phases only before it",
       ranges({{0, 0}, {100, 100}, {0, 0}, {0, 0}}, {Kind::Counted, 1}),
       1,
       {1, 1},
       true},
      // Passing an untimed end is the turn, so the phase beside it shows twice.
      {"ping-pong over untimed ends",
       ranges({{0, 0}, {100, 100}, {100, 100}, {0, 0}}, {Kind::PingPong, 0}),
       1,
       {2, 2, 1, 1, 2, 2},
       false},
  };
  for (const auto& c : cases) {
    // The sprite list has four entries even where the animation has fewer phases, so the id check
    // below works for each row.
    SpriteAnimator a(config_of(c.animation, 4), 0, 0, 0);
    EXPECT_EQ(a.phase, c.start) << c.name;
    EXPECT_EQ(run(a, static_cast<int>(c.phases.size()), 100), c.phases) << c.name;
    EXPECT_EQ(a.finished, c.finished) << c.name;
    EXPECT_EQ(a.layer_ids[0], 100 + a.phase) << c.name;
  }
}

TEST(SpriteAnimator, StillAnimatorsNeverStartTheirTimer) {
  for (const auto& anim :
       {SpriteAnimation{}, uniform(0, 100), uniform(4, 0), ranges({{0, 0}, {0, 0}})}) {
    SpriteAnimator a(config_of(anim, 4), 0, 0, 0);
    // A zero duration is what keeps these still, as such a timer can't fire.
    EXPECT_EQ(a.timer.duration, nanoseconds{0});
    EXPECT_FALSE(a.tick(milliseconds{1000}));
  }
}

TEST(SpriteAnimator, LongFrameAdvancesOnePhaseAndCarriesTheRest) {
  SpriteAnimator a(config_of(uniform(4, 100), 4), 0, 0, 0);
  // 250 ms moves one phase and leaves 50 ms; the second whole duration is dropped, not made up for
  // later. Adding 40 gives 90, and 10 more reaches 100.
  EXPECT_TRUE(a.tick(milliseconds{250}));
  EXPECT_EQ(a.phase, 1U);
  EXPECT_FALSE(a.tick(milliseconds{40}));
  EXPECT_TRUE(a.tick(milliseconds{10}));
  EXPECT_EQ(a.phase, 2U);
}

TEST(SpriteAnimator, ReportsAChangeOnlyWhenThePhaseTimerFires) {
  SpriteAnimator a(config_of(uniform(2, 100), 2), 0, 0, 0);
  EXPECT_FALSE(a.tick(milliseconds{60}));
  EXPECT_TRUE(a.tick(milliseconds{60}));
}

TEST(SpriteAnimator, PausedKeepsItsPhaseAndTime) {
  SpriteAnimator a(config_of(uniform(4, 100), 4), 0, 0, 0);
  a.tick(milliseconds{60});
  a.paused = true;
  // Time spent paused isn't stored: the 60 ms from before stay, and 40 more after resuming
  // complete the phase.
  EXPECT_FALSE(a.tick(milliseconds{500}));
  EXPECT_EQ(a.phase, 0U);
  EXPECT_EQ(a.timer.elapsed, milliseconds{60});
  a.paused = false;
  EXPECT_TRUE(a.tick(milliseconds{40}));
  EXPECT_EQ(a.phase, 1U);
}

TEST(SpriteAnimator, LayerIdsFollowPatternAndStopAtSix) {
  SpriteConfig c;
  c.pattern_x = 2;
  c.pattern_y = c.pattern_z = 1;
  c.layers = 8;
  // Ids start at 1, so a zero in the result means an unfilled slot.
  for (std::uint32_t i = 0; i < 20; ++i) c.sprite_ids.push_back(i + 1);
  const auto config = std::make_shared<const SpriteConfig>(c);

  SpriteAnimator first(config, 0, 0, 0);
  EXPECT_EQ(first.layer_ids, (std::array<std::uint32_t, 6>{1, 2, 3, 4, 5, 6}));
  // Pattern x 1 starts at index 8; the list ends at 20 entries.
  SpriteAnimator second(config, 1, 0, 0);
  EXPECT_EQ(second.layer_ids, (std::array<std::uint32_t, 6>{9, 10, 11, 12, 13, 14}));
  // Pattern 2 lies outside a width of 2 and is not wrapped. It starts at index 2 * 8 = 16, where
  // four entries remain, and the other slots stay zero.
  SpriteAnimator past(config, 2, 0, 0);
  EXPECT_EQ(past.layer_ids, (std::array<std::uint32_t, 6>{17, 18, 19, 20, 0, 0}));

  // The earlier animators hold a separate copy of the configuration, so this change doesn't touch
  // them.
  c.layers = 2;
  SpriteAnimator two(std::make_shared<const SpriteConfig>(c), 0, 0, 0);
  EXPECT_EQ(two.layer_ids, (std::array<std::uint32_t, 6>{1, 2, 0, 0, 0, 0}));
}

TEST(SpriteAnimator, RangedPhaseDrawsItsDurationFromTheRange) {
  // The duration is picked within the range, so only its bounds can be checked.
  SpriteAnimator a(config_of(ranges({{200, 300}, {100, 100}}), 2), 0, 0, 0);
  EXPECT_GE(a.timer.duration, milliseconds{200});
  EXPECT_LE(a.timer.duration, milliseconds{300});
  // 300 ms is the longest the first phase can last, so it has surely ended. The next range has a
  // single value, which makes its duration exact.
  a.tick(milliseconds{300});
  EXPECT_EQ(a.timer.duration, milliseconds{100});
}

// Frames of the animation system in a world, each followed by a reader that
// records which animators it sees changed.
TEST(TickSpriteAnimators, MarksChangedOnlyInFramesWhereThePhaseMoved) {
  engine::World world;
  world.insert_resource(engine::Time{});
  const auto running = world.spawn(SpriteAnimator(config_of(uniform(4, 100), 4), 0, 0, 0));
  SpriteAnimator paused_one(config_of(uniform(4, 100), 4), 0, 0, 0);
  // It is paused before it enters the world, so the system never sees it running.
  paused_one.paused = true;
  const auto paused = world.spawn(std::move(paused_one));
  const auto still = world.spawn(SpriteAnimator(config_of(SpriteAnimation{}, 1), 0, 0, 0));

  // Each tick remembers when its system last ran and is passed into the next run. With a shared or
  // reset tick, the reader would not see just the changes since its own last look.
  engine::Tick system = 0;
  engine::Tick reader = 0;
  auto changed_after_frame = [&](nanoseconds now) {
    // The clock takes the time since the start, not a difference. It must move before the system
    // runs, and the reader must come after the system to see the changes of the same frame.
    world.res_mut<engine::Time>().edit().update(now);
    system = engine::testing::run_system(world, system, core::animation::tick_sprite_animators);
    std::vector<engine::Entity> changed;
    reader = engine::testing::run_system(world, reader, [&](engine::World& w) {
      changed = w.query<engine::Entity>(engine::Changed<SpriteAnimator>{}).entities();
    });
    return changed;
  };
  // A reader's first look sees every animator as new.
  EXPECT_EQ(changed_after_frame(milliseconds{0}).size(), 3U);

  // Times are absolute. At 120 the timer holds 120 ms, fires and keeps 20; 180 brings it to 80 and
  // 200 to exactly 100, so it fires again. From 220 to 500 it goes from 20 to 300 and fires once
  // with nothing left, and at 600 it reaches 100 again.
  struct Frame {
    int at_ms;
    bool moved;
    std::uint32_t phase;
  };
  // A 280 ms frame still moves one phase; the phase wraps after the fourth.
  const Frame frames[] = {{60, false, 0},  {120, true, 1}, {180, false, 1}, {200, true, 2},
                          {220, false, 2}, {500, true, 3}, {520, false, 3}, {600, true, 0}};
  for (const auto& f : frames) {
    const auto changed = changed_after_frame(milliseconds{f.at_ms});
    // Comparing the whole list also shows that the paused and the still animator are not marked as
    // changed.
    EXPECT_EQ(changed,
              f.moved ? std::vector<engine::Entity>{running} : std::vector<engine::Entity>{})
        << f.at_ms;
    EXPECT_EQ(world.get<SpriteAnimator>(running)->phase, f.phase) << f.at_ms;
    EXPECT_EQ(world.get<SpriteAnimator>(running)->layer_ids[0], 100 + f.phase) << f.at_ms;
  }
  EXPECT_EQ(world.get<SpriteAnimator>(paused)->phase, 0U);
  EXPECT_EQ(world.get<SpriteAnimator>(paused)->timer.elapsed, nanoseconds{0});
  EXPECT_EQ(world.get<SpriteAnimator>(still)->phase, 0U);
}

}  // namespace

// The arithmetic of creature steps: the step time for speeds and ground
// speeds, the destination and facing of each direction, tile placement, and
// the glide point with its draw-order tile and sub-order along a step.
#include "agent/glide.hpp"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using agent::glide::glide;
using agent::glide::step_duration;
using agent::glide::step_target;
using map::position::Position;

TEST(StepDuration, FollowsSpeedAndGround) {
  struct Case {
    std::uint16_t speed;
    std::uint16_t ground;
    std::uint32_t ms;
  };
  const std::vector<Case> cases{
      {220, 100, 200},                         // k = 500
      {110, 150, 550},                         // k = 278: 539.57 down to 539, up to 550
      {100, 150, 600},                         // k = 255
      {0, 100, 100000},                        // speeds 0 to 7 give k = 1
      {7, 100, 100000},     {8, 100, 33350},   // k = 3: 33333 up to 33350
      {220, 0, 0},                             // ground speed 0: no time at all
      {0, 65535, 65535000}, {65535, 100, 50},  // k = 4717: 21 ms up to one 50 ms tick
      {65535, 1, 0},                           // under a millisecond is no time
  };
  for (const auto& c : cases) {
    EXPECT_EQ(step_duration(c.speed, c.ground), c.ms)
        << "speed " << c.speed << ", ground " << c.ground;
  }
}

TEST(PlayedStep, SpeedZeroIsNoStepAndNoStepOutlastsTheBound) {
  using agent::glide::played_step_ms;
  struct Case {
    std::uint16_t speed;
    std::uint16_t ground;
    std::uint32_t ms;
  };
  const std::vector<Case> cases{
      {220, 150, 300},  {20, 150, 3750},  // a slowed creature keeps its formula time
      {0, 150, 0},      {0, 65535, 0},    // cannot walk: placed at once
      {1, 150, 30'000}, {7, 100, 30'000},
      {8, 100, 30'000}, {220, 65535, 30'000},  // k = 500: 131070 ms
  };
  for (const auto& c : cases) {
    EXPECT_EQ(played_step_ms(c.speed, c.ground), c.ms)
        << "speed " << c.speed << ", ground " << c.ground;
  }
}

TEST(StepTarget, EachDirectionLeadsAndTurns) {
  struct Case {
    WalkingDirection direction;
    Position to;
    FacingDirection facing;
  };
  const Position from{100, 100, 7};
  const std::vector<Case> cases{
      {WalkingDirection::North, {100, 99, 7}, FacingDirection::North},
      {WalkingDirection::South, {100, 101, 7}, FacingDirection::South},
      {WalkingDirection::East, {101, 100, 7}, FacingDirection::East},
      {WalkingDirection::West, {99, 100, 7}, FacingDirection::West},
      {WalkingDirection::NorthEast, {101, 99, 7}, FacingDirection::East},
      {WalkingDirection::NorthWest, {99, 99, 7}, FacingDirection::West},
      {WalkingDirection::SouthEast, {101, 101, 7}, FacingDirection::East},
      {WalkingDirection::SouthWest, {99, 101, 7}, FacingDirection::West},
  };
  for (const auto& c : cases) {
    const auto target = step_target(from, c.direction);
    EXPECT_EQ(target.to, c.to) << static_cast<int>(c.direction);
    EXPECT_EQ(target.facing, c.facing) << static_cast<int>(c.direction);
  }
  // The coordinates wrap at the edge of the grid.
  EXPECT_EQ(step_target({0, 0, 7}, WalkingDirection::NorthWest).to, (Position{65535, 65535, 7}));
}

TEST(Place, FloorsAndPilesMoveTheTileLeftAndUp) {
  EXPECT_EQ(agent::glide::place({100, 50, 7}, 8), (std::array<float, 2>{3192.0F, -1592.0F}));
  EXPECT_EQ(agent::glide::place({100, 50, 6}, 0), (std::array<float, 2>{3168.0F, -1568.0F}));
  EXPECT_EQ(agent::glide::place({100, 50, 9}, 0), (std::array<float, 2>{3264.0F, -1664.0F}));
}

TEST(Progress, IsElapsedOverDurationAndOneWithoutDuration) {
  EXPECT_FLOAT_EQ(agent::glide::progress(100'000'000, 200'000'000), 0.5F);
  EXPECT_FLOAT_EQ(agent::glide::progress(0, 0), 1.0F);
  EXPECT_FLOAT_EQ(agent::glide::progress(1'500'000'000, 3'000'000'000), 0.5F);
}

// The draw-order key along a step, by how far (in units) the glide point has
// moved out of 32.
TEST(Glide, DrawTileAndSubAlongSteps) {
  struct Case {
    const char* what;
    WalkingDirection direction;
    float units;
    Position tile;
    float sub;
  };
  const std::vector<Case> cases{
      {"east, within the first unit", WalkingDirection::East, 0.5F, {100, 100, 7}, 128},
      {"east, past one unit", WalkingDirection::East, 1.5F, {101, 100, 7}, 128},
      {"west, until the last unit", WalkingDirection::West, 30.5F, {100, 100, 7}, 128},
      {"west, within a unit", WalkingDirection::West, 31.5F, {99, 100, 7}, 128},
      {"north-east, start", WalkingDirection::NorthEast, 0.5F, {100, 100, 7}, 128},
      {"north-east, corner", WalkingDirection::NorthEast, 16.0F, {101, 100, 7}, 32},
      {"north-east, end", WalkingDirection::NorthEast, 32.0F, {101, 99, 7}, 128},
      {"south-west, corner", WalkingDirection::SouthWest, 16.0F, {100, 101, 7}, 32},
      {"north-west, keyed to its source", WalkingDirection::NorthWest, 16.0F, {100, 100, 7}, 128},
      {"south-east, keyed to its destination",
       WalkingDirection::SouthEast,
       16.0F,
       {101, 101, 7},
       128},
  };
  const Position from{100, 100, 7};
  for (const auto& c : cases) {
    const Position to = step_target(from, c.direction).to;
    const auto point = glide(from, to, c.units / 32.0F, 0, 0);
    EXPECT_EQ(point.draw_tile, c.tile) << c.what;
    EXPECT_EQ(point.sub, c.sub) << c.what;
  }
}

TEST(Glide, TranslationIsOnWholeUnitsWithTheElevation) {
  const Position from{100, 100, 7};
  const Position to{101, 100, 7};
  const auto point = glide(from, to, 0.3F, 8, 0);
  // 3200 + 9.6 rounds to 3210, minus 8; y = -3200 + 8.
  EXPECT_EQ(point.translation, (std::array<float, 2>{3202.0F, -3192.0F}));
}

TEST(Glide, StackSlotsAreHeldAtFifteen) {
  const Position from{100, 100, 7};
  EXPECT_EQ(glide(from, {101, 100, 7}, 0.5F, 0, 20).sub, 143.0F);
  EXPECT_EQ(glide(from, {101, 99, 7}, 0.5F, 0, 20).sub, 47.0F);
  EXPECT_EQ(agent::glide::standing_sub(20), 143.0F);
  EXPECT_EQ(agent::glide::standing_sub(2), 130.0F);
}

TEST(Glide, NoNumberNeverReachesTheKey) {
  const auto point = glide({100, 100, 7}, {101, 100, 7}, std::nanf(""), 0, 0);
  EXPECT_EQ(point.draw_tile, (Position{0, 0, 7}));
}

}  // namespace

// Health bands and their colours, and bar ratios that stay finite.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "agent/components.hpp"
#include "agent/hud.hpp"

namespace {

using agent::components::bar_ratio;
using agent::components::health_band;

TEST(HealthBand, ThresholdsOfHealthOutOfAHundred) {
  struct Case {
    std::uint32_t current;
    std::uint8_t band;
  };
  // Each band's lower bound stands beside the value just under it: 90 and 89, 60 and 59, 50 and
  // 49, 30 and 29. The 250 checks that an excess is capped by the ratio and stays in the top band.
  const std::vector<Case> cases{{100, 4}, {90, 4}, {89, 3}, {60, 3}, {59, 2}, {50, 2},
                                {49, 1},  {45, 1}, {30, 1}, {29, 0}, {0, 0},  {250, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(health_band(bar_ratio(c.current, 100)), c.band) << c.current;
  }
  // Ordered comparisons with NaN are false, so the band of a NaN ratio depends on how the
  // thresholds are tested; it has to be the lowest one.
  EXPECT_EQ(health_band(std::nanf("")), 0);
}

TEST(BarRatio, StaysBetweenEmptyAndFull) {
  constexpr std::uint32_t kMost = 0xFFFF'FFFFU;
  struct Case {
    std::uint32_t current;
    std::uint32_t max;
    float ratio;
  };
  const std::vector<Case> cases{
      {45, 100, 0.45F},     {0, 150, 0.0F},   {100, 100, 1.0F}, {150, 100, 1.0F}, {kMost, 1, 1.0F},
      {kMost, kMost, 1.0F}, {1, kMost, 0.0F}, {0, 0, 0.0F},     {50, 0, 0.0F},    {kMost, 0, 0.0F},
  };
  for (const auto& c : cases) {
    // The tolerance lets 1 / kMost, about 2.3e-10, count as 0. An infinite or NaN ratio from a
    // zero maximum would still fail here.
    EXPECT_NEAR(bar_ratio(c.current, c.max), c.ratio, 1e-6F) << c.current << "/" << c.max;
  }
  // A zero maximum is an empty bar in the red band; one above it a full green one.
  EXPECT_EQ(health_band(bar_ratio(50, 0)), 0);
  EXPECT_EQ(health_band(bar_ratio(kMost, 1)), 4);
}

TEST(BandColor, FiveColoursFromRedToGreen) {
  using engine::render::Color;
  const std::vector<Color> want{
      {1.0F, 0.0F, 0.0F, 1.0F},
      {1.0F, 0.5F, 0.0F, 1.0F},
      {250.0F / 255.0F, 235.0F / 255.0F, 0.0F, 1.0F},
      {154.0F / 255.0F, 205.0F / 255.0F, 50.0F / 255.0F, 1.0F},
      {0.0F, 188.0F / 255.0F, 0.0F, 1.0F},
  };
  // The band is printed as an int because a std::uint8_t would be streamed as a character.
  for (std::uint8_t band = 0; band < want.size(); ++band)
    EXPECT_EQ(agent::hud::band_color(band), want[band]) << int{band};
  // An index past the last band takes the last colour rather than reading outside the table.
  EXPECT_EQ(agent::hud::band_color(9), want[4]);
}

}  // namespace

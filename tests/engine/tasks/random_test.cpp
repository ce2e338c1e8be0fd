#include <engine/tasks/random.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <limits>
#include <set>
#include <vector>

namespace {

// Draws `count` values in [lo, hi] and returns the distinct ones seen.
template <class I>
std::set<I> draw(I lo, I hi, int count) {
  std::set<I> seen;
  for (int i = 0; i < count; ++i) seen.insert(engine::random_range(lo, hi));
  return seen;
}

TEST(RandomRange, CoversTheClosedRangeAndNothingElse) {
  // Each row: bounds as given, and the exact set of values expected after
  // enough draws to see every one of them.
  struct Case {
    int lo;
    int hi;
    std::set<int> values;
  };
  const std::vector<Case> cases = {
      {0, 3, {0, 1, 2, 3}}, {5, 5, {5}}, {2, -2, {-2, -1, 0, 1, 2}},  // reversed bounds
  };
  for (const auto& c : cases) {
    EXPECT_EQ(draw(c.lo, c.hi, 2000), c.values) << c.lo << ".." << c.hi;
  }
}

TEST(RandomRange, NarrowAndExtremeTypes) {
  const auto bytes = draw<std::uint8_t>(0, 255, 20000);
  EXPECT_EQ(bytes.size(), 256u);

  const auto tiny = draw<std::int8_t>(-128, -127, 200);
  EXPECT_EQ(tiny, (std::set<std::int8_t>{-128, -127}));

  constexpr auto lo = std::numeric_limits<std::int64_t>::min();
  constexpr auto hi = std::numeric_limits<std::int64_t>::max();
  const auto wide = draw(lo, hi, 100);
  EXPECT_GT(wide.size(), 90u);
  EXPECT_EQ(draw(hi, hi, 10), std::set<std::int64_t>{hi});
}

TEST(RandomRange, EachThreadHasItsOwnSequence) {
  auto sequence = [] {
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 8; ++i)
      values.push_back(engine::random_range<std::uint32_t>(0, UINT32_MAX));
    return values;
  };
  auto a = std::async(std::launch::async, sequence);
  auto b = std::async(std::launch::async, sequence);
  EXPECT_NE(a.get(), b.get());
}

}  // namespace

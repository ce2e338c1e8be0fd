/*
 * Checks that strong ids print as their type's short name with the wrapped number, and that they
 * compare, order and hash by that number. An enum formatted through the engine's name formatter is
 * tested alongside.
 */
#include <engine/util/enum_format.hpp>
#include <engine/util/strong_id.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unordered_set>

#include <fmt/format.h>

namespace sample {

struct Small : engine::StrongId<Small, std::uint8_t> {};
struct Wide : engine::StrongId<Wide, std::uint64_t> {
  static Wide first() { return Wide{1}; }
};
enum class Mode : std::uint8_t { Idle, Running };

}  // namespace sample

template <>
struct fmt::formatter<sample::Mode> : engine::EnumNameFormatter<sample::Mode> {};

namespace {

using sample::Mode;
using sample::Small;
using sample::Wide;

TEST(StrongId, DebugFormsNameTheTypeWithoutItsNamespace) {
  struct Case {
    std::string got;
    std::string want;
  };
  // 255 and 18446744073709551615 are the largest values of the 8-bit and 64-bit ids. The value 9
  // matches no enumerator of Mode, so it must fall back to Unknown.
  const Case cases[] = {
      {fmt::format("{}", Small{7}), "Small(7)"},  // a byte prints as a number
      {fmt::format("{}", Small{255}), "Small(255)"},
      {fmt::format("{}", Wide::first()), "Wide(1)"},
      {fmt::format("{}", Wide{18446744073709551615u}), "Wide(18446744073709551615)"},
      {fmt::format("{}", Mode::Running), "Running"},
      {fmt::format("{}", static_cast<Mode>(9)), "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(StrongId, ComparesOrdersAndHashesByItsNumber) {
  EXPECT_EQ(Small{3}, Small{3});
  EXPECT_NE(Small{3}, Small{4});
  EXPECT_LT(Small{3}, Small{4});
  // Wide{1} is given twice and must collapse into one element, so three initialisers leave a size
  // of 2.
  const std::unordered_set<Wide> seen{Wide{1}, Wide{2}, Wide{1}};
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen.contains(Wide{2}));
}

}  // namespace

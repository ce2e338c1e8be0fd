// The skills the server reports for the player and the progress of one skill:
// its level and the progress towards the next level in basis points
// (hundredths of a percent, 0 to 10000).
#pragma once

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace game_ui::skills::types {

/// One skill of the player; `Level` is the character level.
enum class SkillType : std::uint8_t { Level, Axe, Club, Sword, Distance, Magic, Shielding };

/// Level of a skill and the progress towards the next one, in basis points.
struct SkillProgress {
  std::uint16_t level = 0;
  std::uint16_t percent_bp = 0;
  friend constexpr bool operator==(const SkillProgress&, const SkillProgress&) = default;
};

std::string_view skill_name(SkillType skill);

}  // namespace game_ui::skills::types

/// Debug form: the value's name.
template <>
struct fmt::formatter<game_ui::skills::types::SkillType> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(game_ui::skills::types::SkillType v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", game_ui::skills::types::skill_name(v));
  }
};

/// Debug form: "SkillProgress { level: 8, percent_bp: 2500 }".
template <>
struct fmt::formatter<game_ui::skills::types::SkillProgress> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const game_ui::skills::types::SkillProgress& p, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "SkillProgress {{ level: {}, percent_bp: {} }}", p.level,
                          p.percent_bp);
  }
};

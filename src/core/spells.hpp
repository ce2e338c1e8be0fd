// The spell values the server and the client exchange: the id of a spell, its
// group (which shares one cooldown), one listed spell of the spell book and the
// target of a cast. Plain values; the spell book and cooldowns hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "agent/components.hpp"
#include "map/position.hpp"

namespace core::spells {

/// A spell's id. A plain number: its debug form is the decimal value.
using SpellId = std::uint16_t;

/// The group of a spell; the spells of one group share a group cooldown.
enum class SpellGroup : std::uint8_t { Attack = 0, Healing = 1, Support = 2 };

/// The target of a spell cast: none, a creature or a tile.
struct SpellTarget {
  struct None {
    friend constexpr bool operator==(None, None) = default;
  };
  struct Agent {
    agent::components::AgentId agent_id;
    friend constexpr bool operator==(Agent, Agent) = default;
  };
  struct Position {
    map::position::Position position;
    friend constexpr bool operator==(const Position&, const Position&) = default;
  };

  std::variant<None, Agent, Position> value;

  friend bool operator==(const SpellTarget&, const SpellTarget&) = default;
};

/// One spell of the spell book, as the server lists it.
struct SpellInfo {
  SpellId id = 0;
  std::string name;
  /// The words spoken to cast it.
  std::string words;
  /// The level the spell requires.
  std::uint16_t level = 0;
  /// 1-based index into the spell icon strip.
  std::uint16_t icon = 0;
  /// Whether the spell takes a target or an aim.
  bool aimable = false;
  SpellGroup group = SpellGroup::Attack;

  friend bool operator==(const SpellInfo&, const SpellInfo&) = default;
};

std::string_view group_name(SpellGroup group);

/// Debug form: "None", "Agent(AgentId(5))" or "Position(Position { x: 1, y: 2, z: 7 })".
std::string debug_form(const SpellTarget& target);

/// Debug form: "SpellInfo { id: 3, name: \"Heal\", ... group: Healing }".
std::string debug_form(const SpellInfo& info);

}  // namespace core::spells

/// Debug form: the value's name.
template <>
struct fmt::formatter<core::spells::SpellGroup> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(core::spells::SpellGroup v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", core::spells::group_name(v));
  }
};

/// Debug form, as `debug_form`.
template <>
struct fmt::formatter<core::spells::SpellTarget> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const core::spells::SpellTarget& v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", core::spells::debug_form(v));
  }
};

/// Debug form, as `debug_form`.
template <>
struct fmt::formatter<core::spells::SpellInfo> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const core::spells::SpellInfo& v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", core::spells::debug_form(v));
  }
};

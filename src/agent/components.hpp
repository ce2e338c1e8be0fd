// The plain values that describe a creature (an "agent": another player, a
// creature or a non-player character) as the server names them. The wire
// numbers of the enumerations are not their declaration order; the protocol
// codec owns those tables, these types only fix names and debug forms.
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include <engine/util/strong_id.hpp>

#include "map/tile_agents.hpp"

namespace agent::components {

/// The server's id of a creature or player.
struct AgentId : engine::StrongId<AgentId, std::uint16_t> {};

/// Carried by every creature entity, the player's own included. A creature
/// always has its place in its tile's stack of creatures.
struct Agent {
  AgentId id;
  using Required = std::tuple<map::tile_agents::StackSlot>;
};

/// What kind of agent the server describes.
enum class AgentKind : std::uint8_t { Player, Creature, Npc };

/// The four directions an agent can face.
enum class FacingDirection : std::uint8_t { North, East, South, West };

/// The eight directions of one walking step.
enum class WalkingDirection : std::uint8_t {
  North,
  South,
  East,
  West,
  NorthEast,
  NorthWest,
  SouthEast,
  SouthWest,
};

/// Hit points of an agent.
struct Health {
  std::uint32_t current = 0;
  std::uint32_t max = 0;
  friend constexpr bool operator==(const Health&, const Health&) = default;
};

/// Mana points of an agent.
struct Mana {
  std::uint32_t current = 0;
  std::uint32_t max = 0;
  friend constexpr bool operator==(const Mana&, const Mana&) = default;
};

std::string_view kind_name(AgentKind kind);
std::string_view facing_name(FacingDirection facing);
std::string_view walking_name(WalkingDirection direction);

}  // namespace agent::components

/// Debug form: the value's name.
template <>
struct fmt::formatter<agent::components::AgentKind> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(agent::components::AgentKind v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", agent::components::kind_name(v));
  }
};

/// Debug form: the value's name.
template <>
struct fmt::formatter<agent::components::FacingDirection> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(agent::components::FacingDirection v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", agent::components::facing_name(v));
  }
};

/// Debug form: the value's name.
template <>
struct fmt::formatter<agent::components::WalkingDirection> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(agent::components::WalkingDirection v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", agent::components::walking_name(v));
  }
};

/// Debug form: "Health { current: 5, max: 10 }".
template <>
struct fmt::formatter<agent::components::Health> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const agent::components::Health& h, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "Health {{ current: {}, max: {} }}", h.current, h.max);
  }
};

/// Debug form: "Mana { current: 5, max: 10 }".
template <>
struct fmt::formatter<agent::components::Mana> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const agent::components::Mana& m, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "Mana {{ current: {}, max: {} }}", m.current, m.max);
  }
};

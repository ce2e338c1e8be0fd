// The plain values that describe a creature (an "agent": another player, a
// creature or a non-player character) as the server names them, and the
// components of a creature entity and of its heads-up children. The wire
// numbers of the enumerations are not their declaration order; the protocol
// codec owns those tables, these types only fix names and debug forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

#include <engine/ecs/entity.hpp>
#include <engine/util/enum_format.hpp>
#include <engine/util/strong_id.hpp>

#include "core/sprite.hpp"
#include "core/sprite_ids.hpp"
#include "map/tile_agents.hpp"

namespace agent::components {

/// The server's id of a creature or player.
struct AgentId : engine::StrongId<AgentId, std::uint16_t> {};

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

/// One box of an outfit sprite per facing, in `FacingDirection` order.
using FacingBoxes = std::array<std::array<float, 4>, 4>;

/// The creature itself: who it is, how it looks and how fast it walks.
/// Carried by every creature entity, the player's own included; a creature
/// always has its place in its tile's stack of creatures.
struct Agent {
  AgentId id;
  /// The name shown above the creature.
  std::string name{};
  AgentKind kind = AgentKind::Creature;
  /// Also the pattern column of its outfit sprites.
  FacingDirection facing = FacingDirection::North;
  /// The server's speed value; step times follow from it.
  std::uint16_t speed = 0;
  core::sprite::OutfitColors outfit_colors{};
  FacingBoxes still_boxes{};
  FacingBoxes moving_boxes{};
  /// The still outfit's shift, also used while walking.
  std::array<float, 2> shift{};
  std::uint8_t pattern_z = 0;
  /// Pattern row y is drawn when y is 0 or shares a bit with the mask.
  std::uint8_t addon_mask = 3;

  using Required = std::tuple<map::tile_agents::StackSlot>;
};

/// The shared still and moving sprite descriptions of a creature's outfit.
struct AgentAnimConfigs {
  core::sprite::SpriteConfigHandle still;
  core::sprite::SpriteConfigHandle moving;
};

/// The heads-up children of a creature; a bar is absent when the creature
/// has no such value.
struct AgentHud {
  engine::Entity root;
  engine::Entity name_label;
  std::optional<engine::Entity> health_bar;
  std::optional<engine::Entity> mana_bar;
};

/// Present while the pointer is over the creature.
struct Hovered {};

/// Marks the root of a creature's heads-up children.
struct WorldHud {};

/// Marks a creature's name label.
struct DisplayName {};

/// The band of a health ratio, 0 (red) to 4 (green).
struct HealthState {
  std::uint8_t band = 4;
  friend constexpr bool operator==(HealthState, HealthState) = default;
};

/// The filled share of a bar.
struct HudBar {
  float ratio = 0.0F;
  friend constexpr bool operator==(HudBar, HudBar) = default;
};

/// The band of `ratio`: 4 from 0.9, 3 from 0.6, 2 from 0.5, 1 from 0.3, else
/// 0 (also for a ratio that is not a number).
std::uint8_t health_band(float ratio);

/// `current` / `max` in floats, from 0 (empty) to 1 (full): a current above
/// the maximum gives 1, a `max` of 0 gives 0, so neither infinity nor NaN
/// nor a fill longer than its frame ever reaches a bar, a band or a size.
float bar_ratio(std::uint32_t current, std::uint32_t max);

}  // namespace agent::components

template <>
struct std::hash<agent::components::AgentId> {
  std::size_t operator()(agent::components::AgentId id) const noexcept { return id.value; }
};

/// Debug form: "AgentId(7)".
template <>
struct fmt::formatter<agent::components::AgentId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(agent::components::AgentId id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "AgentId({})", id.value);
  }
};

/// Debug form: the value's name.
template <>
struct fmt::formatter<agent::components::AgentKind>
    : engine::EnumNameFormatter<agent::components::AgentKind> {};

/// Debug form: the value's name.
template <>
struct fmt::formatter<agent::components::FacingDirection>
    : engine::EnumNameFormatter<agent::components::FacingDirection> {};

/// Debug form: the value's name.
template <>
struct fmt::formatter<agent::components::WalkingDirection>
    : engine::EnumNameFormatter<agent::components::WalkingDirection> {};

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

// The spell values the server and the client exchange (the id of a spell, its
// group, one listed spell, the target of a cast) and the session state built
// on them: the spell book the server grants and the running cooldowns of
// spells and groups. Cooldowns live on the real-time clock, so pausing or
// scaling the game clock never stretches them.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/observer.hpp>
#include <engine/util/enum_format.hpp>

#include "agent/components.hpp"
#include "map/position.hpp"

namespace engine {
class World;
}
// The protocol's message kinds carry `SpellInfo`, so the event is only named here.
namespace network::events {
struct SpellListReceived;
}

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

/// A running cooldown: when it started and how long it lasts, both on the
/// real-time clock (time since the program started).
struct Cooldown {
  std::chrono::nanoseconds start{0};
  std::chrono::nanoseconds duration{0};

  /// What is left of a cooldown that is still running.
  struct State {
    /// Always positive.
    std::chrono::nanoseconds remaining{0};
    /// 0 at the start, growing towards 1 at the end; below 0 before the start.
    float progress = 0.0F;

    friend bool operator==(const State&, const State&) = default;
  };

  /// Nothing once `now` has reached the end (at once for a zero duration).
  std::optional<State> state(std::chrono::nanoseconds now) const;

  friend bool operator==(const Cooldown&, const Cooldown&) = default;
};

/// The spells the server granted, in its order. No list at all (the first
/// value) differs from an empty list the server sent.
struct SpellBook {
  std::optional<std::vector<SpellInfo>> spells;
};

/// The latest cooldown of each spell group and of each spell. A newer
/// cooldown overwrites the older one; finished ones stay and report no state.
struct SpellCooldowns {
  std::array<std::optional<Cooldown>, 3> groups{};
  std::unordered_map<SpellId, Cooldown> spells;

  std::optional<Cooldown>& group(SpellGroup g) { return groups[static_cast<std::size_t>(g)]; }
  const std::optional<Cooldown>& group(SpellGroup g) const {
    return groups[static_cast<std::size_t>(g)];
  }
};

/// Debug form: "None", "Agent(AgentId(5))" or "Position(Position { x: 1, y: 2, z: 7 })".
std::string debug_form(const SpellTarget& target);

/// Debug form: "SpellInfo { id: 3, name: \"Heal\", ... group: Healing }".
std::string debug_form(const SpellInfo& info);

/// Replaces the whole spell book with the server's list.
void on_spell_list(engine::World& world, engine::On<network::events::SpellListReceived>& event);

}  // namespace core::spells

/// Debug form: the value's name.
template <>
struct fmt::formatter<core::spells::SpellGroup>
    : engine::EnumNameFormatter<core::spells::SpellGroup> {};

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

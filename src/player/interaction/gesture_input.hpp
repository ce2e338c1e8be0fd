// What a pointer gesture reads at the moment it happens: the modifier keys
// held and the things under the pointer. Shared by the click and the drag
// handlers, which differ only in what they do with it.
#pragma once

#include <optional>

#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>

#include "map/storage.hpp"
#include "player/components.hpp"
#include "player/interaction/hover.hpp"

namespace player::interaction::gestures {

/// The modifier keys held, either side.
struct Keys {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  static Keys held(const engine::World& world) {
    const auto* input = world.resource<engine::InputState>();
    if (!input) return {};
    const auto& k = input->keys;
    using engine::KeyCode;
    return {k.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight}),
            k.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight}),
            k.any_pressed({KeyCode::AltLeft, KeyCode::AltRight})};
  }
};

/// The hover state and the map at the moment of a gesture.
struct Gesture {
  const engine::World& world;
  const hover::MouseHoverState& hover;
  const map::storage::Map& map;

  /// None without a hover state or a map.
  static std::optional<Gesture> read(const engine::World& world) {
    const auto* hover = world.resource<hover::MouseHoverState>();
    const auto* map = world.resource<map::storage::Map>();
    if (!hover || !map) return std::nullopt;
    return Gesture{world, *hover, *map};
  }

  /// The item under the pointer (`cursor_target`).
  std::optional<hover::CursorTarget> target(bool force_use) const {
    return hover::cursor_target(hover, map, world, world.resource<components::PlayerInventory>(),
                                force_use);
  }
};

}  // namespace player::interaction::gestures

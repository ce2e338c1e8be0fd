// What a pointer gesture reads at the moment it happens: the modifier keys
// held and the things it is about, taken from where it began. Shared by the
// click and the drag handlers, which differ only in what they do with it.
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

/// What a gesture is about, at the moment it happens, and the map.
struct Gesture {
  const engine::World& world;
  /// The things under the gesture (`hover::under_gesture`).
  hover::MouseHoverState under;
  const map::storage::Map& map;

  /// The gesture that began on `node`. None without a hover state or a map,
  /// and for a gesture begun on the interface, which acts on nothing here.
  static std::optional<Gesture> began_on(const engine::World& world, engine::Entity node) {
    const auto* hover = world.resource<hover::MouseHoverState>();
    const auto* map = world.resource<map::storage::Map>();
    if (!hover || !map) return std::nullopt;
    auto under = hover::under_gesture(*hover, world, node);
    if (!under) return std::nullopt;
    return Gesture{world, std::move(*under), *map};
  }

  /// The item the gesture is about (`cursor_target`).
  std::optional<hover::CursorTarget> target(bool force_use) const {
    return hover::cursor_target(under, map, world, world.resource<components::PlayerInventory>(),
                                force_use);
  }
};

}  // namespace player::interaction::gestures

// What a pointer gesture reads at the moment it happens: the things it is
// about, taken from where it began. Shared by the click and the drag
// handlers, which differ only in what they do with it. The modifier keys held
// at that moment come with the pointer event itself.
#pragma once

#include <optional>

#include <engine/ecs/world.hpp>

#include "map/storage.hpp"
#include "player/components.hpp"
#include "player/interaction/hover.hpp"

namespace player::interaction::gestures {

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

/*
 * Builds a square outline from four coloured sprites under a root entity and hangs that root on
 * the creature, so despawning or moving the outline is a matter of the root.
 */
#include "player/square.hpp"

#include <array>

#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

namespace player::square {

void build(engine::Commands& commands, engine::Entity creature, engine::Entity root, float side,
           engine::render::Color color) {
  commands.insert(root, engine::Transform{16.0F, -16.0F, -16.0F}, engine::Visibility::Inherited);
  commands.add_child(creature, root);
  // Centre line of a bar 2 thick: for side 32 it is 15, so the bar covers 14 to 16 and its outer
  // edge ends flush with the square.
  const float edge = side / 2.0F - 1.0F;
  struct Bar {
    float w, h, x, y;
  };
  const std::array<Bar, 4> bars{
      {{side, 2, 0, edge}, {side, 2, 0, -edge}, {2, side, -edge, 0}, {2, side, edge, 0}}};
  for (const Bar& bar : bars) {
    engine::render::Sprite sprite;
    sprite.color = color;
    sprite.custom_size = engine::render::Vec2{bar.w, bar.h};
    const auto e = commands.spawn(std::move(sprite), engine::Transform{bar.x, bar.y, 0.0F});
    commands.add_child(root, e);
  }
}

}  // namespace player::square

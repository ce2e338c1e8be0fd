// The outline square drawn around a creature: a root that follows the
// creature, 16 units behind it, with four plain bars around its tile.
#pragma once

#include <engine/ecs/entity.hpp>
#include <engine/render/types.hpp>

namespace engine {
class Commands;
}

namespace player::square {

/// Spawns the four bars of a `side` x `side` outline, 2 units thick, in
/// `color` under `root`, and makes `root` a child of `creature` at (16, -16,
/// -16). `root` must carry its marker already.
void build(engine::Commands& commands, engine::Entity creature, engine::Entity root, float side,
           engine::render::Color color);

}  // namespace player::square

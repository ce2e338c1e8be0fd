/*
 * Packs a drawn thing's floor, layer and tile into one integer, which becomes its transform's z.
 * The tile part is measured from a shared origin that follows the player. That origin has to be
 * updated before the depths are applied, because a new origin shifts every depth.
 */
#include "map/draw_order.hpp"

#include <algorithm>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/transform/transform.hpp>

#include "player/components.hpp"

namespace map::draw_order {

namespace {

constexpr std::int64_t kRows = 18;
constexpr std::int64_t kColumns = 22;
constexpr std::int64_t kLayers = 3;
constexpr std::int64_t kLowestFloor = 15;

}  // namespace

std::uint32_t draw_key(const DrawOrder& order, const DrawOrigin& origin) {
  // Going up a floor lowers `dz` by one, which cancels the one-tile south-east offset of the tile
  // drawn at the same spot. The player's own tile gets row 8 and column 10; on floor 7 with layer
  // 1 the key is ((8 * 3 + 1) * 18 + 8) * 22 + 10 = 10086.
  const std::int64_t z = order.position.z;
  const std::int64_t floor_index = z >= kLowestFloor ? 0 : kLowestFloor - z;
  const std::int64_t dz = z - origin.z;
  const std::int64_t row =
      std::clamp<std::int64_t>(dz + (order.position.y - std::int64_t{origin.y}) + 2, 0, kRows - 1);
  const std::int64_t column = std::clamp<std::int64_t>(
      dz + (order.position.x - std::int64_t{origin.x}) + 2, 0, kColumns - 1);
  // `order.layer` must stay below 3, or the key runs into the next floor's range.
  return static_cast<std::uint32_t>(
      ((floor_index * kLayers + order.layer) * kRows + row) * kColumns + column);
}

float depth_of(const DrawOrder& order, const DrawOrigin& origin) {
  return static_cast<float>(draw_key(order, origin) * 256U) + order.sub;
}

std::array<float, 2> tile_corner(const position::Position& p, std::uint8_t elevation) {
  const auto floor_shift = static_cast<float>(32 * (7 - static_cast<int>(p.z)));
  const auto e = static_cast<float>(elevation);
  return {32.0F * static_cast<float>(p.x) - floor_shift - e,
          floor_shift - 32.0F * static_cast<float>(p.y) + e};
}

void update_draw_origin(engine::World& world) {
  auto origin = world.resource_mut<DrawOrigin>();
  if (!origin) return;
  for (auto [p] : world.query<const position::Position>(engine::With<player::components::Player>{},
                                                        engine::Changed<position::Position>{})) {
    // Signed fields let the origin go below zero: a player at x 3 gives -5.
    origin.set_if_neq(
        DrawOrigin{static_cast<std::int32_t>(p.x) - 8, static_cast<std::int32_t>(p.y) - 6, p.z});
  }
}

void apply_draw_order(engine::World& world) {
  const auto* origin = world.resource<DrawOrigin>();
  if (origin == nullptr) return;
  const auto write = [&](const DrawOrder& order, engine::Mut<engine::Transform> transform) {
    const float depth = depth_of(order, *origin);
    if (transform->z != depth) transform.edit().z = depth;
  };
  // A depth depends only on the order and the origin, so with the origin unchanged the changed
  // orders suffice.
  if (world.resource_changed<DrawOrigin>()) {
    for (auto [order, transform] : world.query<const DrawOrder, engine::Transform>())
      write(order, transform);
  } else {
    for (auto [order, transform] :
         world.query<const DrawOrder, engine::Transform>(engine::Changed<DrawOrder>{}))
      write(order, transform);
  }
}

}  // namespace map::draw_order

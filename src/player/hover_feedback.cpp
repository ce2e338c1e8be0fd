/*
 * Shows what the mouse is over in two ways, both driven by `MouseHoverState`. One system keeps the
 * `Hovered` marker on the entity of the hovered creature; the other keeps a single white outline
 * on the hovered tile. Neither uses the other's result, so they do not depend on each other's
 * order. The outline is spawned on demand and afterwards moved, hidden or shown through its root.
 */
#include "player/hover_feedback.hpp"

#include <array>
#include <optional>
#include <vector>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "agent/components.hpp"
#include "map/draw_order.hpp"
#include "map/storage.hpp"
#include "player/interaction/hover.hpp"

namespace player::hover_feedback {

namespace {

using agent::components::Hovered;
using map::draw_order::DrawOrder;
using map::position::Position;

constexpr std::uint32_t kLayer = 1;
constexpr float kSubOrder = 96.0F;

DrawOrder outline_order(const Position& tile) { return {kLayer, kSubOrder, tile}; }

void spawn_outline(engine::Commands& commands) {
  // Starts hidden because no tile has been applied yet; a later run sets the real place and order
  // before showing it.
  const auto root = commands.spawn(HoverOutline{}, outline_order({0, 0, 7}), engine::Transform{},
                                   engine::Visibility::Hidden);
  struct Side {
    float w, h, x, y;
  };
  // The sides' outer edges lie exactly on the 32 x 32 tile.
  constexpr std::array<Side, 4> sides{
      {{32, 1, 0, 15.5F}, {32, 1, 0, -15.5F}, {1, 32, -15.5F, 0}, {1, 32, 15.5F, 0}}};
  // A side one unit thick centred at 15.5 spans 15 to 16, and 16 is half the tile's width.
  for (const Side& side : sides) {
    engine::render::Sprite sprite;
    sprite.color = engine::render::Color::white();
    sprite.custom_size = engine::render::Vec2{side.w, side.h};
    const auto e = commands.spawn(std::move(sprite), engine::Transform{side.x, side.y, 0.0F});
    commands.add_child(root, e);
  }
}

}  // namespace

void sync_hovered_marker(engine::World& world) {
  const auto* hover = world.resource<interaction::hover::MouseHoverState>();
  const auto* map = world.resource<map::storage::Map>();
  if (!hover || !map) return;
  // Stays empty when no creature is hovered or the map does not list its id; the loop below then
  // clears every marker.
  std::optional<engine::Entity> target;
  if (hover->agent) {
    const auto found = map->agent_entities.find(*hover->agent);
    if (found != map->agent_entities.end()) target = found->second;
  }
  auto& commands = world.commands();
  bool marked = false;
  for (auto [e] : world.query<engine::Entity>(engine::With<Hovered>{})) {
    if (target && e == *target) {
      // The marker already in place is kept rather than removed and inserted again.
      marked = true;
      continue;
    }
    commands.remove<Hovered>(e);
  }
  if (target && !marked && world.alive(*target)) commands.insert(*target, Hovered{});
}

void sync_hover_outline(engine::World& world) {
  auto outline =
      world.single<engine::Transform, DrawOrder, engine::Visibility>(engine::With<HoverOutline>{});
  if (!outline) {
    // `single` also fails when several outlines exist, so a new one is spawned just when there are
    // none at all.
    if (world.query<engine::Entity>(engine::With<HoverOutline>{}).entities().empty())
      spawn_outline(world.commands());
    return;
  }
  const auto* hover = world.resource<interaction::hover::MouseHoverState>();
  auto& [transform, order, visibility] = *outline;
  if (!hover || !hover->tile_position) {
    visibility.set_if_neq(engine::Visibility::Hidden);
    return;
  }
  const Position& tile = *hover->tile_position;
  // The centre of the tile at elevation 0; the draw-order pass gives the depth.
  const auto [corner_x, corner_y] = map::draw_order::tile_corner(tile, 0);
  // Half of 32 to the right and down, with y pointing up: a corner at (64, -32) gives the centre
  // (80, -48).
  const float x = corner_x + 16.0F;
  const float y = corner_y - 16.0F;
  if (transform->x != x || transform->y != y) {
    auto& t = transform.edit();
    t.x = x;
    t.y = y;
  }
  // Position and order are both updated before the outline is made visible.
  order.set_if_neq(outline_order(tile));
  visibility.set_if_neq(engine::Visibility::Inherited);
}

}  // namespace player::hover_feedback

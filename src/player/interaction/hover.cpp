/*
 * Works out what the pointer is on, from a window position down to an item. `update_hover_state`
 * each frame and `hover_press` on a button press both go through `hover_over`, which writes the
 * pointer position, tile and creature into the shared `MouseHoverState`; `tile_under` does the
 * geometry. A gesture then narrows that state with `under_gesture` to the one place it began on,
 * and `cursor_target` resolves the place to an item and its location. Tile lookups use the
 * player's floor, so the player and the camera must exist before a tile can be found.
 */
#include "player/interaction/hover.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>
#include <engine/transform/transform.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

#include "camera.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/window/components.hpp"
#include "items/container.hpp"
#include "items/inventory.hpp"
#include "map/storage.hpp"
#include "network/messages/debug_form.hpp"
#include "player/components.hpp"

namespace player::interaction::hover {

namespace {

using map::position::Position;

// The side of a tile in world units, the same units as the camera's position.
constexpr float kTile = 32.0F;

// A tile coordinate from a world coordinate already shifted by the floor.
std::optional<std::uint16_t> tile_coordinate(float shifted) {
  // 70 / 32 is 2.19 and gives tile 2; -5 floors to -1 and is clamped to 0. The finite check must
  // precede the cast, because NaN passes through `clamp` and converting it to an integer is
  // undefined.
  const float tile = std::floor(shifted / kTile);
  if (!std::isfinite(tile)) return std::nullopt;
  return static_cast<std::uint16_t>(std::clamp(tile, 0.0F, 65535.0F));
}

// The pointer inside the window, or none while it is outside. A drag keeps
// reporting positions past the window's edges; those count as outside.
std::optional<engine::ui::Point> cursor_in_window(const engine::World& world,
                                                  const engine::PrimaryWindow& window) {
  const auto* input = world.resource<engine::InputState>();
  if (!input || !input->cursor.position) return std::nullopt;
  const auto p = *input->cursor.position;
  // The far edges are outside: in a window 800 wide, 799.5 counts and 800 does not. Written as a
  // negated "inside" test, it also rejects NaN, for which each comparison is false.
  if (!(p.x >= 0 && p.y >= 0 && p.x < window.width && p.y < window.height)) return std::nullopt;
  return engine::ui::Point{p.x, p.y};
}

std::optional<engine::ui::Rect> game_view_rect(engine::World& world) {
  auto node = world.single<const engine::ui::ComputedNode>(
      engine::With<game_ui::game_overlay::GameViewport>{});
  if (!node) return std::nullopt;
  const auto& computed = *node;
  // Layout values are physical pixels and the cursor is in logical ones, so centre and size are
  // both scaled. With a factor of 0.5, a centre at x 800 and a width of 1200 become 400 and a half
  // width of 300: the view spans 100 to 700.
  const float s = computed.inverse_scale_factor;
  const auto c = computed.center();
  const float half_w = computed.size.width * s / 2;
  const float half_h = computed.size.height * s / 2;
  return engine::ui::Rect{{c.x * s - half_w, c.y * s - half_h},
                          {c.x * s + half_w, c.y * s + half_h}};
}

std::optional<CursorTarget> tile_target(const Position& tile, const map::storage::Map& map,
                                        bool force_use) {
  const auto found = map.tiles.find(tile);
  // The empty check also guards `size() - 1` below, which would wrap around on an empty stack.
  if (found == map.tiles.end() || found->second.items.empty()) return std::nullopt;
  const auto& items = found->second.items;
  std::size_t index = items.size() - 1;
  if (force_use) {
    // Runs from the bottom of the stack and stops at the first match. If items 1 and 2 of four
    // carry the flag, the index is 1; with no match it stays at 3, the top.
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto& config = items[i]->config;
      if (config && config->has_flag(items::item::ItemFlag::Forceuse)) {
        index = i;
        break;
      }
    }
  }
  return CursorTarget{std::nullopt, {mode::ItemLocation::Tile{tile, index}}, items[index]};
}

std::optional<CursorTarget> container_target(const MouseHoverState& hover,
                                             const engine::World& world) {
  // `hover.container` must be set; `cursor_target` checks it before calling.
  const auto* loot = world.get<items::container::LootContainerUI>(*hover.container);
  const auto* window = world.get<game_ui::window::UiWindowRef>(*hover.container);
  if (!loot || !window || !hover.container_slot) return std::nullopt;
  const std::size_t slot = *hover.container_slot;
  // A slot beyond the stored items is an empty one: with three items, slot 5 has no target, though
  // something may still be dropped there.
  if (slot >= loot->items.size()) return std::nullopt;
  return CursorTarget{
      window->window, {mode::ItemLocation::Container{loot->id.value, slot}}, loot->items[slot]};
}

}  // namespace

std::string debug_form(const MouseHoverState& hover) {
  std::string out;
  const auto point = std::pair{hover.screen_position.x, hover.screen_position.y};
  std::optional<std::string> container;
  if (hover.container) container = fmt::format("{}", *hover.container);
  network::messages::debug::DebugStruct(out, "MouseHoverState")
      .field("screen_position", point)
      .field("tile_position", hover.tile_position)
      .field("agent", hover.agent)
      .field("container", container)
      .field("container_slot", hover.container_slot)
      .field("inventory_slot", hover.inventory_slot)
      .finish();
  return out;
}

std::optional<Position> tile_under(engine::ui::Point cursor, const ViewGeometry& geometry,
                                   std::uint8_t floor) {
  const auto& view = geometry.view;
  // A view without area (the window minimised) has no tiles: dividing by
  // its width or height would give no number at all.
  if (!(view.width() > 0) || !(view.height() > 0)) return std::nullopt;
  if (cursor.x < view.min.x || cursor.x > view.max.x || cursor.y < view.min.y ||
      cursor.y > view.max.y)
    return std::nullopt;
  // `u` and `v` run from 0 to 1, left to right and top to bottom. The world's y axis points up,
  // hence `0.5F - v` below against `u - 0.5F`; the middle of the view lands on the camera's
  // centre.
  const float u = (cursor.x - view.min.x) / view.width();
  const float v = (cursor.y - view.min.y) / view.height();
  const float wx = (u - 0.5F) * camera::kViewWidth + geometry.camera_x;
  const float wy = (0.5F - v) * camera::kViewHeight + geometry.camera_y;
  // The world placement of a tile without elevation, inverted: each floor
  // above the ground one tile further left and up.
  const float shift = 224.0F - kTile * static_cast<float>(floor);
  // With the camera at (3200, -3200) and the cursor in the middle, floor 7 has shift 0 and gives
  // tile (100, 100). Floor 6 has shift 32 and gives (101, 101): tiles there are drawn one further
  // left and up, so the same point shows a higher coordinate.
  const auto x = tile_coordinate(wx + shift);
  const auto y = tile_coordinate(shift - wy);
  if (!x || !y) return std::nullopt;
  return Position{*x, *y, floor};
}

namespace {

// The pointer's position, and the tile and creature under it while it is
// over the game view; `cursor` is none while the pointer is off the window.
void hover_over(engine::World& world, std::optional<engine::ui::Point> cursor) {
  auto hover = world.resource_mut<MouseHoverState>();
  if (!world.resource<engine::PrimaryWindow>() || !hover) return;
  const auto camera =
      world.single<const engine::GlobalTransform>(engine::With<camera::GameCamera>{});
  const auto player = world.single<const Position>(engine::With<components::Player>{});
  if (!camera || !player) return;

  auto& state = hover.edit();
  // Off the window there is no tile or creature, but `screen_position` keeps the last point
  // inside.
  if (!cursor) {
    state.tile_position.reset();
    state.agent.reset();
    return;
  }
  state.screen_position = *cursor;
  const auto view = game_view_rect(world);
  if (!view) return;
  const auto& eye = *camera;
  const std::uint8_t floor = player->z;
  state.tile_position = tile_under(*cursor, {*view, eye.x(), eye.y()}, floor);
  // Cleared before the lookup, so that the creature of the previous tile does not linger when the
  // new tile is empty or the pointer has left the view.
  state.agent.reset();
  if (!state.tile_position) return;
  if (const auto* map = world.resource<map::storage::Map>()) {
    const auto agents = map->agents_on(*state.tile_position);
    // The last creature in the tile's list wins, and it may be the player.
    if (!agents.empty()) state.agent = agents.back();
  }
}

// The first of `node` and its ancestors that carries `T`, or null.
template <class T>
engine::Entity carrier_of(const engine::World& world, engine::Entity node) {
  // Starts at `node` itself and climbs to the root, so a press on a child of a slot, such as a
  // picture inside it, still finds the slot. A null `node` gives null at once.
  for (engine::Entity e = node; !e.is_null(); e = world.parent(e))
    if (world.get<T>(e)) return e;
  return engine::Entity::null();
}

}  // namespace

void update_hover_state(engine::World& world) {
  const auto* window = world.resource<engine::PrimaryWindow>();
  if (!window) return;
  hover_over(world, cursor_in_window(world, *window));
}

// Skips the window test of `cursor_in_window`, as the point comes from the press event;
// `tile_under` still checks it against the view.
void hover_press(engine::World& world, engine::ui::Point at) { hover_over(world, at); }

bool on_game_view(const engine::World& world, engine::Entity node) {
  return !carrier_of<game_ui::game_overlay::GameViewport>(world, node).is_null();
}

std::optional<MouseHoverState> under_gesture(const MouseHoverState& hover,
                                             const engine::World& world, engine::Entity node) {
  // Starts empty and takes over one kind of place, so a slot the pointer has crossed since cannot
  // mix with the tile, or the reverse.
  MouseHoverState under;
  under.screen_position = hover.screen_position;
  if (on_game_view(world, node)) {
    // May be none, for instance when the pointer has left the view by now. The gesture still
    // counts as begun on the game view, but has no target.
    under.tile_position = hover.tile_position;
    under.agent = hover.agent;
    return under;
  }
  if (const auto slot = carrier_of<items::container::ContainerSlot>(world, node); !slot.is_null()) {
    // The content root is taken to be the slot's direct parent. With another node between them,
    // `container_target` would find no `LootContainerUI` there and the slot would have no item.
    under.container = world.parent(slot);
    under.container_slot = world.get<items::container::ContainerSlot>(slot)->index;
    return under;
  }
  if (const auto slot = carrier_of<items::inventory::InventorySlotUi>(world, node);
      !slot.is_null()) {
    under.inventory_slot = world.get<items::inventory::InventorySlotUi>(slot)->slot;
    return under;
  }
  return std::nullopt;
}

std::optional<CursorTarget> cursor_target(const MouseHoverState& hover,
                                          const map::storage::Map& map, const engine::World& world,
                                          const components::PlayerInventory* inventory,
                                          bool force_use) {
  // The first place that is set decides: a hovered tile without items gives none and does not fall
  // through to a slot. `valid_drop_target` tests the places in the same order, and the two should
  // stay in step.
  if (hover.tile_position) return tile_target(*hover.tile_position, map, force_use);
  if (hover.container) return container_target(hover, world);
  if (!hover.inventory_slot || !inventory) return std::nullopt;
  const auto found = inventory->items.find(*hover.inventory_slot);
  // An equipment slot can be absent from the map or present with a null item; both count as empty.
  if (found == inventory->items.end() || !found->second) return std::nullopt;
  return CursorTarget{
      std::nullopt, {mode::ItemLocation::Inventory{*hover.inventory_slot}}, found->second};
}

}  // namespace player::interaction::hover

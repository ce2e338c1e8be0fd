// What lies under the pointer: the tile of the game view with its creature,
// and the container slot or equipment slot of a window. The windows' slot
// observers write the three slot fields; `update_hover_state` writes the
// rest each frame. Everything else reads it to find the item under the
// pointer (`cursor_target`) and the place of a drop. A game view with no
// area (a minimised window) is never over a tile.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <engine/ecs/entity.hpp>
#include <engine/ui/layout_types.hpp>

#include "agent/components.hpp"
#include "game_ui/window/ids.hpp"
#include "items/item.hpp"
#include "map/position.hpp"
#include "player/interaction/mode.hpp"

namespace engine {
class World;
}
namespace map::storage {
class Map;
}
namespace player::components {
struct PlayerInventory;
}

namespace player::interaction::hover {

/// The things under the pointer (a resource). The optional fields start empty.
struct MouseHoverState {
  /// The last pointer position in the window, logical pixels, y down.
  engine::ui::Point screen_position{};
  std::optional<map::position::Position> tile_position{};
  std::optional<agent::components::AgentId> agent{};
  /// The content root (with `LootContainerUI`) of the hovered container slot.
  std::optional<engine::Entity> container{};
  std::optional<std::size_t> container_slot{};
  std::optional<items::item::InventorySlot> inventory_slot{};
};

/// "MouseHoverState { screen_position: (x, y), tile_position: None, ... }".
std::string debug_form(const MouseHoverState& hover);

/// The item the pointer points at and where it lies.
struct CursorTarget {
  /// The container window showing it; none for tiles and equipment slots.
  std::optional<game_ui::window::WindowId> window;
  mode::ItemLocation location;
  std::shared_ptr<const items::item::Item> item;
};

/// The game view's rectangle in logical pixels and the camera's centre.
struct ViewGeometry {
  engine::ui::Rect view;
  float camera_x = 0;
  float camera_y = 0;
};

/// The tile under `cursor` (logical pixels) on floor `floor`, or none when
/// the cursor is off the view (its edges count as on it) or the view has no
/// area.
std::optional<map::position::Position> tile_under(engine::ui::Point cursor,
                                                  const ViewGeometry& geometry, std::uint8_t floor);

/// PreUpdate: the pointer's position, and the tile and creature under it
/// while it is over the game view. Runs only with exactly one window, game
/// camera and player.
void update_hover_state(engine::World& world);

/// The same for the point where a button went down on the game view: the
/// pointer may have moved on within the frame, and what the press is about
/// lies there.
void hover_press(engine::World& world, engine::ui::Point at);

/// Whether `node` is the game view or lies within it.
bool on_game_view(const engine::World& world, engine::Entity node);

/// What a pointer gesture that began on `node` is about, as a hover state:
/// on the game view, the hovered tile and creature; on a container slot or
/// an equipment slot (or a node within one), that slot, whatever the pointer
/// crossed since. None for any other node: a gesture begun on the interface
/// (a window's title, border or resize handle, a panel, a button) is the
/// interface's own. The pointer's position is the hover state's.
std::optional<MouseHoverState> under_gesture(const MouseHoverState& hover,
                                             const engine::World& world, engine::Entity node);

/// The item under the pointer: the hovered tile's top item (with
/// `force_use`: its lowest force-use item, else the top one), else the
/// hovered container slot's item, else the hovered equipment slot's.
/// `world` is read for the container windows only.
std::optional<CursorTarget> cursor_target(const MouseHoverState& hover,
                                          const map::storage::Map& map, const engine::World& world,
                                          const components::PlayerInventory* inventory,
                                          bool force_use);

}  // namespace player::interaction::hover

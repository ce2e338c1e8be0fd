// What the player's next pointer gesture means: an ordinary gesture, the
// rest of an item drag, or the choice of a target. A use-with targeting ends
// by itself when the server's update takes the used item from its place;
// the window shows the crosshair cursor for as long as a targeting lasts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <variant>

#include <engine/ecs/observer.hpp>

#include "game_ui/window/ids.hpp"
#include "items/item.hpp"
#include "map/position.hpp"

namespace engine {
class World;
}
namespace network::events {
struct TileChanged;
struct UpdateContainer;
struct ContainerClosed;
struct IventorySlotUpdated;
}  // namespace network::events

namespace player::interaction::mode {

namespace location {
/// The item at `stack_index` of the tile's items (0 = bottom).
struct Tile {
  map::position::Position position;
  std::size_t stack_index = 0;
  friend bool operator==(const Tile&, const Tile&) = default;
};
/// Slot `slot` (0-based) of the open container `container_id`.
struct Container {
  std::uint16_t container_id = 0;
  std::size_t slot = 0;
  friend bool operator==(const Container&, const Container&) = default;
};
/// The item equipped in `slot`.
struct Inventory {
  items::item::InventorySlot slot = items::item::InventorySlot::Head;
  friend bool operator==(const Inventory&, const Inventory&) = default;
};
/// Named by its id alone (an item used from the action bar).
struct Unspecified {
  friend bool operator==(const Unspecified&, const Unspecified&) = default;
};
}  // namespace location

/// Where an item lies.
struct ItemLocation {
  using Tile = location::Tile;
  using Container = location::Container;
  using Inventory = location::Inventory;
  using Unspecified = location::Unspecified;

  std::variant<Tile, Container, Inventory, Unspecified> value;
  friend bool operator==(const ItemLocation&, const ItemLocation&) = default;
};

/// What a targeting does with the chosen target.
enum class TargetingKind : std::uint8_t { UseWith = 0, Spell = 1, PickObject = 2 };

namespace modes {
struct Normal {
  friend bool operator==(const Normal&, const Normal&) = default;
};
struct Dragging {
  /// False until the pointer has moved far enough.
  bool started = false;
  items::item::Item item;
  ItemLocation source;
};
struct Targeting {
  TargetingKind kind = TargetingKind::UseWith;
  /// The used item's id, the aimed spell's id, or the slot to fill.
  std::uint16_t id = 0;
  /// Where the used item lies (use-with only).
  ItemLocation source{location::Unspecified{}};
  friend bool operator==(const Targeting&, const Targeting&) = default;
};
}  // namespace modes

/// The meaning of the next pointer gesture.
struct InteractionMode {
  using Normal = modes::Normal;
  using Dragging = modes::Dragging;
  using Targeting = modes::Targeting;

  std::variant<Normal, Dragging, Targeting> value;

  bool is_targeting() const { return std::holds_alternative<Targeting>(value); }
};

/// An item was clicked while a pick-object targeting was on.
struct ObjectPicked {
  items::item::Item item;
  std::uint16_t slot = 0;
};

/// The container window whose content the next opened container takes over.
struct ContainerNavTarget {
  game_ui::window::WindowId window;
};

/// Shows the crosshair while targeting and the arrow otherwise, written only
/// when the mode enters or leaves targeting.
struct SyncTargetingCursor {
  bool last_targeting = false;
  void operator()(engine::World& world);
};

void on_targeting_tile_changed(engine::World& world,
                               engine::On<network::events::TileChanged>& event);
void on_targeting_container_updated(engine::World& world,
                                    engine::On<network::events::UpdateContainer>& event);
void on_targeting_container_closed(engine::World& world,
                                   engine::On<network::events::ContainerClosed>& event);
void on_targeting_inventory_updated(engine::World& world,
                                    engine::On<network::events::IventorySlotUpdated>& event);

}  // namespace player::interaction::mode

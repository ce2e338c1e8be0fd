// Item icons: the 32 x 32 picture of one item in a window slot, with its
// pile or fluid variant and, for stacks of two or more, the count in the
// bottom-right corner. Also the copy of a dragged item's icon that follows
// the pointer from the drag's start to its end; a map item dragged from its
// tile is hidden meanwhile and, however the drag ends, inherits its floor's
// visibility again. At most one dragged icon exists at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <engine/ecs/observer.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>

#include "core/animation.hpp"
#include "core/sheet_eviction.hpp"
#include "core/sprite.hpp"
#include "game_ui/assets.hpp"
#include "items/item.hpp"
#include "player/interaction/item_drag.hpp"
#include "player/interaction/mode.hpp"

namespace engine {
class World;
class Commands;
}  // namespace engine

namespace items::ui_item {

/// The item an icon shows (shared with whoever handed it over).
struct UiItem {
  std::shared_ptr<const item::Item> item;
};

/// Marks the icon that follows the pointer during a drag, with the drag's source.
struct UiItemDragging {
  player::interaction::mode::ItemLocation source;
};

/// The pattern (x, y) an icon of `item` shows: the pile picture of a stack
/// on a 4 x 2 pattern, the fluid picture of a fluid, else (0, 0).
std::array<std::uint32_t, 2> icon_pattern(const item::Item& item,
                                          const core::sprite::SpriteConfig& sprite);

/// An icon ready to be spawned: its components and its count text, if any.
struct UiItemIcon {
  UiItem item;
  core::animation::SpriteAnimator animator;
  engine::ui::Node node;
  engine::ui::UiImage image;
  engine::ui::VisualOffset offset;
  core::sheet_eviction::SheetUser sheet_user;
  /// The count shown in the bottom-right corner, for stacks of two or more.
  std::optional<std::string> count_text;
  game_ui::assets::FontHandle font;

  /// Spawns the icon (and its count text as its child); gives the icon.
  engine::Entity spawn(engine::Commands& commands) &&;
};

/// Builds the icon of `item` with `font` for its count, placed at (x, y)
/// logical pixels from where its node is laid out. Stops the program for an
/// item the sprite configuration lacks.
UiItemIcon spawn_ui_item(const std::shared_ptr<const item::Item>& item,
                         const core::sprite::Appearances& appearances,
                         const game_ui::assets::FontHandle& font, float x, float y);

/// Update, after the animators advanced: icons show their animator's current cell.
void animate_ui_items(engine::World& world);

/// Update: the dragged icon's top-left corner follows the pointer.
void move_dragged_item(engine::World& world);

/// Ends any earlier drag's icon, hides a map item dragged from its tile and
/// shows the dragged icon at the pointer.
void item_drag_started(engine::World& world, engine::On<ItemDragStarted>& event);

/// Gives a map item dragged from its tile its inherited visibility back and
/// removes the dragged icon.
void item_drag_ended(engine::World& world, engine::On<ItemDragEnded>& event);

/// Ends every dragged icon's drag (the end of a game session).
void remove_dragged_icons(engine::World& world);

}  // namespace items::ui_item

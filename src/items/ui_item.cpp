/*
 * Builds item icons, keeps their pictures in step with their animators and carries one icon along
 * with the pointer during a drag. `spawn_ui_item` only gathers the components; nothing enters the
 * world until `spawn` is called on the result. A drag is recorded by `UiItemDragging` on its icon:
 * the start adds it, `move_dragged_item` finds the icon by it, and ending the drag reads the
 * source from it to show the hidden map item again. That item is looked up through the drawn tiles
 * in `ItemState`.
 */
#include "items/ui_item.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>
#include <text_outline/component.hpp>

#include "camera.hpp"
#include "items/instancing.hpp"
#include "player/interaction/hover.hpp"

namespace items::ui_item {

namespace {

using engine::Entity;
using engine::World;
using item::ItemFlag;
using player::interaction::mode::ItemLocation;

constexpr float kIconSide = 32;
constexpr std::int32_t kDraggedIconZ = 100;

// The fluid pictures by subtype 1 to 20, numbered in a 4-column grid.
constexpr std::array<std::uint32_t, 20> kFluidPicture{1, 7, 3, 3, 2, 4, 3, 5, 6,  7,
                                                      2, 5, 3, 5, 6, 3, 3, 8, 10, 9};

// A sheet's grid value as a whole count of cells: truncated, nothing below 0.
std::uint32_t cells(float value) {
  // Written as a negation so that not a number, which fails the comparison, gives 0 as well.
  if (!(value > 0)) return 0;
  // As a float the largest 32-bit count rounds up to 4294967296, so this test catches each value
  // that the cast below could not hold.
  if (value >= static_cast<float>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// The drawn entity of the item at the dragged map place, or null when the
// tile's drawing no longer has it.
Entity dragged_map_item(World& world, const ItemLocation& source) {
  const auto* tile = std::get_if<ItemLocation::Tile>(&source.value);
  const auto* state = world.resource<instancing::ItemState>();
  if (tile == nullptr || state == nullptr) return Entity::null();
  const auto root = state->roots.find(tile->position);
  if (root == state->roots.end()) return Entity::null();
  const auto* children = world.children(root->second);
  // The stack index is used as a place in the root's child list, so the children must stand in
  // stack order, bottom item first.
  if (children == nullptr || tile->stack_index >= children->list.size()) return Entity::null();
  return children->list[tile->stack_index];
}

// Ends the drag `icon` shows: the map item it hid takes its floor's
// visibility again (a floor hidden meanwhile hides it too), and the icon goes.
void end_drag_of(World& world, Entity icon) {
  if (const auto* dragging = world.get<UiItemDragging>(icon)) {
    const Entity drawn = dragged_map_item(world, dragging->source);
    if (!drawn.is_null()) world.insert(drawn, engine::Visibility::Inherited);
  }
  world.commands().despawn(icon);
}

}  // namespace

std::array<std::uint32_t, 2> icon_pattern(const item::Item& item,
                                          const core::sprite::SpriteConfig& sprite) {
  const std::uint32_t c = item.count;
  if (item.config->has_flag(ItemFlag::Cumulative) && sprite.pattern_x == 4 &&
      sprite.pattern_y == 2) {
    // Counts of 1 to 4 have a picture each in row 0; larger piles share the four of row 1. A count
    // of 3 gives (2, 0), 7 gives (0, 1), 30 gives (2, 1), and 50 or more gives (3, 1).
    if (c <= 4) return {c == 0 ? 0 : c - 1, 0};
    if (c <= 9) return {0, 1};
    if (c <= 24) return {1, 1};
    if (c <= 49) return {2, 1};
    return {3, 1};
  }
  if (item.config->has_flag(ItemFlag::LiquidPool) ||
      item.config->has_flag(ItemFlag::LiquidContainer)) {
    // For fluids the count is the subtype. Subtype 2 has picture 7, which is column 7 % 4 = 3 and
    // row 7 / 4 = 1; 0 and numbers over 20 take picture 0. The second remainder wraps the result
    // into the patterns the sprite has, with a size of 0 taken as 1 to avoid a remainder by zero.
    const std::uint32_t v = c >= 1 && c <= kFluidPicture.size() ? kFluidPicture[c - 1] : 0;
    return {(v % 4) % std::max(sprite.pattern_x, 1u), (v / 4) % std::max(sprite.pattern_y, 1u)};
  }
  return {0, 0};
}

UiItemIcon spawn_ui_item(const std::shared_ptr<const item::Item>& item,
                         const core::sprite::Appearances& appearances,
                         const game_ui::assets::FontHandle& font, float x, float y) {
  using namespace engine::ui;
  const auto sprite = appearances.get_item(item->config->id);
  const auto& sheet = appearances.get_sheet(sprite->group);
  const auto [grid_x, grid_y] = sheet.grid_size();
  const auto [cell_w, cell_h] = sheet.sprite_size();
  const auto layout = engine::assets::TextureAtlasLayout::from_grid({cells(cell_w), cells(cell_h)},
                                                                    cells(grid_x), cells(grid_y));
  const auto [px, py] = icon_pattern(*item, *sprite);
  // The variant is handed to the animator, whose `layer_ids[0]` is the cell shown, both in the
  // image below and whenever `animate_ui_items` copies it.
  core::animation::SpriteAnimator animator(sprite, px, py, 0);

  Node node;
  node.style.width = Length::px(kIconSide);
  node.style.height = Length::px(kIconSide);
  UiImage image{.image = sheet.texture(), .atlas = AtlasCell{layout, animator.layer_ids[0]}};

  std::optional<std::string> count;
  if (item->config->has_flag(ItemFlag::Cumulative) && item->count >= 2)
    count = std::to_string(item->count);
  return UiItemIcon{UiItem{item},
                    std::move(animator),
                    std::move(node),
                    std::move(image),
                    VisualOffset{Length::px(x), Length::px(y)},
                    core::sheet_eviction::SheetUser{sprite->group},
                    std::move(count),
                    font};
}

// Callable only on a temporary or a moved icon, because it moves the components out and so must
// not run twice on the same one.
Entity UiItemIcon::spawn(engine::Commands& commands) && {
  using namespace engine::ui;
  const Entity icon =
      commands.spawn(std::move(item), std::move(animator), std::move(node), std::move(image),
                     offset, UiRenderLayer{camera::kUiLayer}, std::move(sheet_user));
  if (count_text) {
    Node corner;
    // Pinned to the corner outside the normal layout, and ignored by the pointer so that hovering
    // the number still reaches the icon.
    corner.style.position_type = PositionType::Absolute;
    corner.style.right = Length::px(0);
    corner.style.bottom = Length::px(0);
    const Entity text =
        commands.spawn(std::move(corner),
                       UiText{.text = std::move(*count_text),
                              .font = font,
                              .size = 10,
                              .weight = engine::text::FontWeight::Normal,
                              .color = Color::white(),
                              .antialias = true},
                       text_outline::TextOutline{1.0f, Color::black()}, Pickable::ignore());
    commands.add_child(icon, text);
  }
  return icon;
}

void animate_ui_items(World& world) {
  for (auto [animator, image] :
       world.query<const core::animation::SpriteAnimator, engine::ui::UiImage>(
           engine::Changed<core::animation::SpriteAnimator>{})) {
    // An animator can change without its cell changing; comparing first avoids marking the image
    // as changed for nothing.
    if (!image->atlas || image->atlas->index == animator.layer_ids[0]) continue;
    image.edit().atlas->index = animator.layer_ids[0];
  }
}

void move_dragged_item(World& world) {
  const auto* hover = world.resource<player::interaction::hover::MouseHoverState>();
  if (hover == nullptr) return;
  const engine::ui::VisualOffset at{engine::ui::Length::px(hover->screen_position.x),
                                    engine::ui::Length::px(hover->screen_position.y)};
  for (auto [offset] : world.query<engine::ui::VisualOffset>(engine::With<UiItemDragging>{}))
    offset.set_if_neq(at);
}

void item_drag_started(World& world, engine::On<ItemDragStarted>& event) {
  auto& commands = world.commands();
  // Earlier drags end before the new one hides its item. Were the same item dragged again, the
  // other order would make it visible at once.
  for (Entity old : world.query<Entity>(engine::With<UiItemDragging>{}).entities())
    end_drag_of(world, old);

  const ItemDragStarted& drag = event.event();
  if (std::holds_alternative<ItemLocation::Tile>(drag.source.value)) {
    const Entity drawn = dragged_map_item(world, drag.source);
    // Without a drawn item on the tile the drag gets no icon, and `item_drag_ended` then finds
    // none to end.
    if (drawn.is_null()) return;
    world.insert(drawn, engine::Visibility::Hidden);
  }
  const auto* appearances = world.resource<core::sprite::Appearances>();
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  const auto* hover = world.resource<player::interaction::hover::MouseHoverState>();
  if (appearances == nullptr || ui == nullptr || drag.item == nullptr) return;
  const engine::ui::Point at = hover ? hover->screen_position : engine::ui::Point{};
  const Entity icon =
      spawn_ui_item(drag.item, *appearances, ui->font_bold, at.x, at.y).spawn(commands);
  // The pointer sees through the icon it carries, so the slot or tile under
  // it stays the one hovered and takes the drop.
  commands.insert(icon, UiItemDragging{drag.source}, engine::ui::ZIndex{kDraggedIconZ},
                  engine::ui::Pickable::ignore());
}

void item_drag_ended(World& world, engine::On<ItemDragEnded>&) {
  const auto dragged = world.query<Entity>(engine::With<UiItemDragging>{}).entities();
  if (dragged.size() != 1) return;
  end_drag_of(world, dragged.front());
}

// During the session clean-up the despawns of the tile roots are still queued at this point, so
// the hidden item's drawing can still be looked up.
void remove_dragged_icons(World& world) {
  for (Entity icon : world.query<Entity>(engine::With<UiItemDragging>{}).entities())
    end_drag_of(world, icon);
}

}  // namespace items::ui_item

/*
 * Builds a menu as a small tree, a full-window root holding one panel that holds the rows and
 * lines, and closes it by despawning the root. Spawning goes through the command queue, and the
 * insertion of the root's marker is what sets off the removal of older menus. A click travels from
 * row to panel to root, and the handler that stops it decides whether the menu closes. Two update
 * systems work on the menus that exist: one reacts to Escape, the other corrects a panel's place
 * once layout has measured it.
 */
#include "game_ui/context_menu.hpp"

#include <algorithm>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/state/state.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>

#include "camera.hpp"
#include "core/game_state.hpp"
#include "game_ui/style.hpp"

namespace game_ui::context_menu {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

// Directly below the modal dialogs, whose z-order starts at 101.
constexpr std::int32_t kClickAwayZ = 99;

void spawn_separator(engine::Commands& commands, Entity panel) {
  Node line;
  line.style.width = Length::percent(100);
  line.style.height = px(1);
  line.style.margin = {px(0), px(0), px(2), px(2)};
  commands.add_child(panel, commands.spawn(std::move(line), ContextMenuSeparator{},
                                           BackgroundColor{style::kDarkBevel}));
}

// `value` is the entry's index in the whole list and travels unchanged into the pick: with the
// entries "A", a separator and "B", picking "B" reports 2.
void spawn_row(engine::Commands& commands, const assets::GameUiAssets& ui, Entity root,
               Entity panel, ContextMenuEntry entry, std::size_t value) {
  Node row_node;
  row_node.style.width = Length::percent(100);
  row_node.style.padding = {px(6), px(6), px(3), px(3)};
  const Entity row = commands.spawn(std::move(row_node), ContextMenuRow{value},
                                    BackgroundColor{Color::transparent()});
  // The label ignores the pointer, so hovering over or clicking the letters counts as doing so on
  // the row itself.
  const Entity text =
      commands.spawn(Node{},
                     UiText{.text = std::move(entry.label),
                            .font = ui.font_bold,
                            .size = 11,
                            .weight = engine::text::FontWeight::Normal,
                            .color = entry.enabled ? style::kLabelGrey : style::kDisabledText},
                     Pickable::ignore());
  commands.add_child(row, text);
  commands.add_child(panel, row);
  // A disabled row gets no observers, so it neither lights up nor picks; a click on it goes on to
  // the panel's handler.
  if (!entry.enabled) return;

  commands.observe<Pointer<Over>>(row, [row](World& world, On<Pointer<Over>>&) {
    if (auto bg = world.get_mut<BackgroundColor>(row))
      bg.set_if_neq(BackgroundColor{style::kSelectedRow});
  });
  commands.observe<Pointer<Out>>(row, [row](World& world, On<Pointer<Out>>&) {
    if (auto bg = world.get_mut<BackgroundColor>(row))
      bg.set_if_neq(BackgroundColor{Color::transparent()});
  });
  commands.observe<Pointer<Click>>(row, [root, value](World& world, On<Pointer<Click>>& on) {
    // Stopped before the button is tested, so a click with another button ends here as well and
    // leaves the menu open.
    on.stop_propagation();
    if (on->button != PointerButton::Primary) return;
    // Queued before the despawn, so the pick's observers still see the menu.
    world.commands().trigger(ContextMenuPicked{root, value});
    world.commands().despawn(root);
  });
}

}  // namespace

// Callable only on an rvalue because the labels are moved out of `entries`; a menu value serves
// for one spawn.
Entity ContextMenu::spawn(engine::Commands& commands, const assets::GameUiAssets& ui, float x,
                          float y) && {
  Node layer;
  layer.style.position_type = PositionType::Absolute;
  layer.style.width = Length::percent(100);
  layer.style.height = Length::percent(100);
  const Entity root = commands.spawn(std::move(layer), ContextMenuRoot{},
                                     engine::StateScoped{core::GameState::InGame},
                                     UiRenderLayer{camera::kUiLayer}, GlobalZIndex{kClickAwayZ});
  // The button is not tested here: a click outside the panel closes the menu whichever button made
  // it.
  commands.observe<Pointer<Click>>(root, [root](World& world, On<Pointer<Click>>& on) {
    on.stop_propagation();
    world.commands().despawn(root);
  });

  Node box;
  box.style.position_type = PositionType::Absolute;
  // The position has to be in pixels, since keep_context_menus_on_screen skips a panel placed in
  // another unit.
  box.style.left = px(x);
  box.style.top = px(y);
  box.style.min_width = px(120);
  box.style.padding = Edges::all(px(2));
  box.style.border = Edges::all(px(1));
  box.style.flex_direction = FlexDirection::Column;
  const Entity panel =
      commands.spawn(std::move(box), ContextMenuPanel{}, style::raised_bevel(),
                     UiImage{.image = ui.background_light, .mode = ImageMode::Tile});
  // Clicks on the padding, on separators and on grey rows stay in the menu.
  commands.observe<Pointer<Click>>(panel,
                                   [](World&, On<Pointer<Click>>& on) { on.stop_propagation(); });
  commands.add_child(root, panel);

  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].separator) {
      spawn_separator(commands, panel);
    } else {
      spawn_row(commands, ui, root, panel, std::move(entries[i]), i);
    }
  }
  return root;
}

// The target is the root just inserted and is the one menu spared, which is how the newest menu
// wins.
void close_other_context_menus(World& world, On<engine::OnInsert<ContextMenuRoot>>& on) {
  for (Entity menu : world.query<Entity>(engine::With<ContextMenuRoot>{}).entities()) {
    if (menu != on.target()) world.commands().despawn(menu);
  }
}

void close_context_menus_on_escape(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (!input || !input->keys.just_pressed(engine::KeyCode::Escape)) return;
  for (Entity menu : world.query<Entity>(engine::With<ContextMenuRoot>{}).entities())
    world.commands().despawn(menu);
}

void keep_context_menus_on_screen(World& world) {
  const auto* viewport = world.resource<UiViewport>();
  if (!viewport) return;
  const float window_w = viewport->logical.width;
  const float window_h = viewport->logical.height;
  // Only panels with a fresh layout result are visited, because the size needed for the clamping
  // is not known until layout has run.
  for (auto [node, computed] : world.query<Node, const ComputedNode>(
           engine::With<ContextMenuPanel>{}, engine::Changed<ComputedNode>{})) {
    const Length left = node->style.left;
    const Length top = node->style.top;
    if (left.kind != Length::Kind::Px || top.kind != Length::Kind::Px) continue;
    // Layout sizes are scaled to logical pixels, the unit of the window size and of `left` and
    // `top`: 240 at an inverse factor of 0.5 gives 120.
    const float w = computed.size.width * computed.inverse_scale_factor;
    const float h = computed.size.height * computed.inverse_scale_factor;
    // The outer max has the last word, so a panel too large for the window lands at 0. In a window
    // 800 wide, a panel 120 wide at 750 moves to 680; one 900 wide would get -100 and is held at
    // 0.
    const float new_left = std::max(std::min(left.value, window_w - w), 0.0f);
    const float new_top = std::max(std::min(top.value, window_h - h), 0.0f);
    // A panel already in place is not edited, so the correction settles after one move instead of
    // touching the node again.
    if (new_left == left.value && new_top == top.value) continue;
    Style& style = node.edit().style;
    style.left = px(new_left);
    style.top = px(new_top);
  }
}

}  // namespace game_ui::context_menu

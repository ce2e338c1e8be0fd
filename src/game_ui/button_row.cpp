/*
 * Builds a window of three icon buttons inside the right dock and ties each button to the event it
 * triggers. The buttons are spawned first as separate entities, each with its own click observer,
 * and are then adopted by the node tree hung under the existing dock. The spawning goes through
 * the command queue, so the row appears once the queue has been applied. The events are only
 * triggered here; other modules act on them.
 */
#include "game_ui/button_row.hpp"

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>

#include "game_ui/button.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/settings/plugin.hpp"
#include "game_ui/skills/plugin.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/components.hpp"
#include "network/systems.hpp"

namespace game_ui::button_row {

namespace {

using engine::Entity;

// A button that triggers `Event` on a click with any pointer button, and
// keeps the click from its ancestors.
template <class Event>
Entity spawn_button(engine::Commands& commands, const char* label, const assets::ImageHandle& icon,
                    const assets::GameUiAssets& ui) {
  // The label is handed over although the icon is shown in its place.
  const Entity button = button::spawn_panel_button(commands, label, icon, ui, std::nullopt);
  // The observer is bound to this one button and captures nothing: the template argument alone
  // fixes the event, which must be default constructible because it is sent without data.
  commands.observe<engine::ui::Pointer<engine::ui::Click>>(
      button, [](engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Click>>& click) {
        // Without this the click would go on to the row and the dock above it, and observers there
        // would answer it as well.
        click.stop_propagation();
        world.commands().trigger(Event{});
      });
  return button;
}

}  // namespace

void spawn_button_row(engine::World& world) {
  const auto dock =
      world.query<Entity, const window::UIWindowDock>(engine::With<rightpanel::RightPanelDock>{})
          .single();
  if (!dock) return;
  const auto [dock_entity, dock_id] = *dock;
  // Needs the start-up system that inserts `GameUiAssets` to have run and its queued insert to
  // have been applied.
  const auto& ui = world.res<assets::GameUiAssets>();
  engine::Commands& commands = world.commands();
  // One id joins the two nodes below: the outer one carries it in `UIWindow`, the inner one in
  // `UiWindowRef`. It is drawn after the dock check, so no id is spent when there is no row to
  // build.
  const window::WindowId id = window::WindowId::next(world);

  const Entity logout =
      spawn_button<network::systems::RequestLogout>(commands, "Logout", ui.button_icons.logout, ui);
  const Entity skills =
      spawn_button<skills::ToggleSkillsWindow>(commands, "Skills", ui.button_icons.skills, ui);
  const Entity options =
      spawn_button<settings::OpenOptionsWindow>(commands, "Options", ui.button_icons.options, ui);

  using namespace engine::ui;
  // The dock is both the parent node and, through `dock_id`, the dock named in `UIWindow`; the two
  // must agree. `min_height` repeats `height` so that a crowded dock cannot squeeze the row
  // flatter. The order on screen comes from the innermost children list, not from the order of
  // spawning above.
  spawn(commands, existing(dock_entity)
                      .children(node({.left = px(-2),
                                      .width = px(180),
                                      .height = px(30),
                                      .min_height = px(30),
                                      .border = Edges::all(px(2)),
                                      .flex_direction = FlexDirection::Column,
                                      .overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden}},
                                     window::UIWindow{id, dock_id.id}, window::Index{0},
                                     style::raised_bevel(), ZIndex{11})
                                    .children(node({.width = pct(100),
                                                    .height = pct(100),
                                                    .padding = Edges::axes(px(15), px(4)),
                                                    .row_gap = px(4),
                                                    .column_gap = px(4),
                                                    .justify_content = JustifyContent::Start,
                                                    .align_items = AlignItems::Center},
                                                   window::UiWindowRef{id})
                                                  .children(existing(options), existing(skills),
                                                            existing(logout)))));
}

}  // namespace game_ui::button_row

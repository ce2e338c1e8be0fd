#include "game_ui/button_row.hpp"

#include <engine/ecs/query.hpp>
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
using engine::ui::Length;

// A button that triggers `Event` on a click with any pointer button, and
// keeps the click from its ancestors.
template <class Event>
Entity spawn_button(engine::Commands& commands, const char* label, const assets::ImageHandle& icon,
                    const assets::GameUiAssets& ui) {
  const Entity button = button::spawn_panel_button(commands, label, icon, ui, std::nullopt);
  commands.observe<engine::ui::Pointer<engine::ui::Click>>(
      button, [](engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Click>>& click) {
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
  const auto& ui = world.res<assets::GameUiAssets>();
  engine::Commands& commands = world.commands();
  const window::WindowId id = window::WindowId::next(world);

  const Entity logout =
      spawn_button<network::systems::RequestLogout>(commands, "Logout", ui.button_icons.logout, ui);
  const Entity skills =
      spawn_button<skills::ToggleSkillsWindow>(commands, "Skills", ui.button_icons.skills, ui);
  const Entity options =
      spawn_button<settings::OpenOptionsWindow>(commands, "Options", ui.button_icons.options, ui);

  engine::ui::Node row_node;
  row_node.style.width = Length::percent(100);
  row_node.style.height = Length::percent(100);
  row_node.style.justify_content = engine::ui::JustifyContent::Start;
  row_node.style.align_items = engine::ui::AlignItems::Center;
  row_node.style.padding = engine::ui::Edges::axes(Length::px(15), Length::px(4));
  row_node.style.column_gap = Length::px(4);
  row_node.style.row_gap = Length::px(4);
  const Entity row = commands.spawn(std::move(row_node));
  for (const Entity button : {options, skills, logout}) commands.add_child(row, button);
  commands.insert(row, window::UiWindowRef{id});

  engine::ui::Node window_node;
  window_node.style.width = Length::px(180);
  window_node.style.height = Length::px(30);
  window_node.style.min_height = Length::px(30);
  window_node.style.left = Length::px(-2);
  window_node.style.border = engine::ui::Edges::all(Length::px(2));
  window_node.style.flex_direction = engine::ui::FlexDirection::Column;
  window_node.style.overflow = {engine::ui::OverflowAxis::Hidden, engine::ui::OverflowAxis::Hidden};
  const Entity window_entity =
      commands.spawn(std::move(window_node), window::UIWindow{id, dock_id.id}, window::Index{0},
                     style::raised_bevel(), engine::ui::ZIndex{11});
  commands.add_child(window_entity, row);
  commands.add_child(dock_entity, window_entity);
}

}  // namespace game_ui::button_row

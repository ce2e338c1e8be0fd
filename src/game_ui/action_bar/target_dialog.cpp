#include "game_ui/action_bar/target_dialog.hpp"

#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "core/items.hpp"
#include "core/sheet_eviction.hpp"
#include "core/spells.hpp"
#include "core/sprite.hpp"
#include "game_ui/action_bar/bar.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"

namespace game_ui::action_bar::target_dialog {

namespace {

using engine::Entity;
using engine::World;
using state::Aim;
using namespace engine::ui;

constexpr Color kBoxBackground{0.198f, 0.202f, 0.206f, 1};
constexpr std::array<std::pair<Aim, const char*>, 3> kOptions{{
    {Aim::Yourself, "Use on yourself"},
    {Aim::Target, "Use on target"},
    {Aim::Crosshair, "With crosshair"},
}};

Entity spawn_option(engine::Commands& commands, const assets::GameUiAssets& ui, Entity root,
                    Aim aim, const char* label) {
  Node row_node;
  row_node.style.align_items = AlignItems::Center;
  const Entity row = commands.spawn(std::move(row_node));
  Node box;
  box.style.width = px(10);
  box.style.height = px(10);
  box.style.border = Edges::all(px(1));
  box.style.margin.right = px(6);
  commands.add_child(row,
                     commands.spawn(std::move(box), AimIndicator{aim}, style::sunken_bevel(),
                                    BackgroundColor{Color::transparent()}, Pickable::ignore()));
  commands.add_child(row, commands.spawn(Node{},
                                         UiText{.text = label,
                                                .font = ui.font_bold,
                                                .size = 11,
                                                .weight = engine::text::FontWeight::Normal,
                                                .color = style::kLabelGrey},
                                         Pickable::ignore()));
  commands.observe<Pointer<Click>>(row, [root, aim](World& world, engine::On<Pointer<Click>>& on) {
    if (on->button != PointerButton::Primary) return;
    if (auto dialog = world.get_mut<TargetDialog>(root)) dialog.edit().aim = aim;
  });
  return row;
}

}  // namespace

void on_open_target_dialog(World& world, engine::On<state::OpenTargetDialog>& event) {
  if (!world.query<Entity>(engine::With<TargetDialog>{}).empty()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (!ui || !order) return;
  auto image = bar::action_image(event->action, world.resource<core::spells::SpellBook>(),
                                 world.resource<core::items::ItemConfigs>(),
                                 world.resource<core::sprite::Appearances>(),
                                 world.resource<bar::ActionBarAssets>());
  auto& commands = world.commands();
  const auto dialog = modal::ModalDialog{
      fmt::format("Assign Object to Action Button {}", event->slot + 1),
      px(300),
      {{modal::DialogResponse::ok(), "Ok"},
       {modal::DialogResponse::cancel(),
        "Cancel"}}}.spawn(commands, *ui, order.edit());
  commands.insert(dialog.root, TargetDialog{event->slot, event->action, Aim::Yourself});

  Node content_row;
  content_row.style.column_gap = px(10);
  const Entity row = commands.spawn(std::move(content_row));
  Node box;
  box.style.width = px(40);
  box.style.height = px(40);
  box.style.border = Edges::all(px(1));
  box.style.justify_content = JustifyContent::Center;
  box.style.align_items = AlignItems::Center;
  const Entity image_box =
      commands.spawn(std::move(box), style::sunken_bevel(), BackgroundColor{kBoxBackground});
  if (image) {
    Node icon;
    icon.style.width = px(32);
    icon.style.height = px(32);
    const Entity shown = commands.spawn(std::move(icon), std::move(image->image));
    // The sheet stays loaded while the dialog shows its picture.
    if (image->sheet_group)
      commands.insert(shown, core::sheet_eviction::SheetUser{std::move(*image->sheet_group)});
    commands.add_child(image_box, shown);
  }
  commands.add_child(row, image_box);

  Node column_node;
  column_node.style.flex_direction = FlexDirection::Column;
  column_node.style.row_gap = px(4);
  const Entity column = commands.spawn(std::move(column_node));
  for (const auto& [aim, label] : kOptions)
    commands.add_child(column, spawn_option(commands, *ui, dialog.root, aim, label));
  commands.add_child(row, column);
  commands.add_child(dialog.content, row);
}

void update_aim_options(World& world) {
  std::vector<Aim> changed;
  for (auto [dialog] : world.query<const TargetDialog>(engine::Changed<TargetDialog>{}))
    changed.push_back(dialog.aim);
  if (changed.size() != 1) return;
  for (auto [indicator, background] : world.query<const AimIndicator, BackgroundColor>()) {
    background.set_if_neq(BackgroundColor{indicator.aim == changed.front() ? style::kLabelGrey
                                                                           : Color::transparent()});
  }
}

void on_target_dialog_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  const auto* found = world.get<TargetDialog>(event->root);
  if (!found) return;
  if (event->response.kind == modal::DialogResponse::Kind::Ok) {
    auto action = found->action;
    std::visit([aim = found->aim](auto& a) { a.aim = aim; }, action.value);
    const auto slot = found->slot;
    if (auto bar = world.resource_mut<state::ActionBar>()) bar.edit().set_action(slot, action);
  }
  world.commands().despawn(event->root);
}

}  // namespace game_ui::action_bar::target_dialog

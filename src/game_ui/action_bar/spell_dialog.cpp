#include "game_ui/action_bar/spell_dialog.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/action_bar/bar.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"

namespace game_ui::action_bar::spell_dialog {

namespace {

using core::spells::SpellInfo;
using engine::Entity;
using engine::World;
using namespace engine::ui;

constexpr float kLinePixels = 36;

UiText text(const assets::GameUiAssets& ui, std::string value, float size, Color color) {
  return UiText{.text = std::move(value),
                .font = ui.font_bold,
                .size = size,
                .weight = engine::text::FontWeight::Bold,
                .color = color};
}

float now_seconds(const World& world) {
  const auto* time = world.resource<engine::Time>();
  return time ? std::chrono::duration<float>(time->elapsed()).count() : 0.0f;
}

Entity spawn_spell_row(engine::Commands& commands, const assets::GameUiAssets& ui,
                       const bar::ActionBarAssets* assets, Entity root, const SpellInfo& spell) {
  Node row_node;
  row_node.style.height = px(36);
  row_node.style.flex_shrink = 0;
  row_node.style.padding = {px(4), px(4), px(2), px(2)};
  row_node.style.align_items = AlignItems::Center;
  row_node.style.column_gap = px(6);
  const Entity row = commands.spawn(std::move(row_node), SpellRow{spell.id},
                                    BackgroundColor{Color::transparent()});
  Node icon;
  icon.style.width = px(32);
  icon.style.height = px(32);
  icon.style.flex_shrink = 0;
  const auto image = assets ? bar::spell_image(*assets, spell.icon) : std::nullopt;
  const Entity icon_node = image ? commands.spawn(std::move(icon), *image, Pickable::ignore())
                                 : commands.spawn(std::move(icon), Pickable::ignore());
  commands.add_child(row, icon_node);
  Node column_node;
  column_node.style.flex_direction = FlexDirection::Column;
  column_node.style.justify_content = JustifyContent::Center;
  const Entity column = commands.spawn(std::move(column_node), Pickable::ignore());
  commands.add_child(
      column, commands.spawn(Node{}, text(ui, spell.name, 11, Color::white()), Pickable::ignore()));
  commands.add_child(
      column, commands.spawn(Node{},
                             text(ui, fmt::format("{} \u00b7 level {}", spell.words, spell.level),
                                  10, style::kLabelGrey),
                             Pickable::ignore()));
  commands.add_child(row, column);
  const auto id = spell.id;
  commands.observe<Pointer<Click>>(row, [root, id](World& world, engine::On<Pointer<Click>>& on) {
    if (on->button != PointerButton::Primary) return;
    auto dialog = world.get_mut<AssignSpellDialog>(root);
    if (!dialog) return;
    if (click_row(dialog.edit(), id, now_seconds(world))) {
      world.commands().trigger(modal::DialogButtonPressed{modal::DialogResponse::ok(), root});
    }
  });
  return row;
}

}  // namespace

bool click_row(AssignSpellDialog& dialog, core::spells::SpellId spell, float now) {
  dialog.selected = spell;
  if (dialog.last_click && dialog.last_click->first == spell &&
      now - dialog.last_click->second < kDoubleClickSeconds) {
    dialog.last_click.reset();
    return true;
  }
  dialog.last_click = std::pair{spell, now};
  return false;
}

float scrolled(float offset, float amount, bool lines, float limit) {
  const float delta = lines ? amount * kLinePixels : amount;
  return std::min(std::max(offset - delta, 0.0f), std::max(limit, 0.0f));
}

void on_open_assign_spell_dialog(World& world, engine::On<state::OpenAssignSpellDialog>& event) {
  if (!world.query<Entity>(engine::With<AssignSpellDialog>{}).empty()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (!ui || !order) return;
  auto& commands = world.commands();
  const auto dialog = modal::ModalDialog{
      fmt::format("Assign Spell to Action Button {}", event->slot + 1),
      px(300),
      {{modal::DialogResponse::ok(), "Ok"},
       {modal::DialogResponse::cancel(),
        "Cancel"}}}.spawn(commands, *ui, order.edit());
  commands.insert(dialog.root, AssignSpellDialog{event->slot, std::nullopt, std::nullopt});

  const auto* book = world.resource<core::spells::SpellBook>();
  if (!book || !book->spells || book->spells->empty()) {
    commands.add_child(dialog.content, commands.spawn(Node{}, text(*ui, "No spells available.", 11,
                                                                   style::kLabelGrey)));
    return;
  }
  Node list_node;
  list_node.style.width = Length::percent(100);
  list_node.style.max_height = px(220);
  list_node.style.flex_direction = FlexDirection::Column;
  list_node.style.overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Scroll};
  list_node.style.border = Edges::all(px(1));
  const Entity list =
      commands.spawn(std::move(list_node), style::sunken_bevel(), BackgroundColor{style::kWell});
  commands.observe<Pointer<Scroll>>(list, [list](World& world, engine::On<Pointer<Scroll>>& on) {
    on.stop_propagation();
    const auto* computed = world.get<ComputedNode>(list);
    auto node = world.get_mut<Node>(list);
    if (!computed || !node) return;
    const float limit =
        (computed->content_size.height - computed->size.height) * computed->inverse_scale_factor;
    const auto& wheel = on.event().event;
    const float offset = scrolled(node->scroll_position.y, wheel.y,
                                  wheel.unit == engine::MouseScrollUnit::Line, limit);
    if (offset != node->scroll_position.y) node.edit().scroll_position.y = offset;
  });
  const auto* assets = world.resource<bar::ActionBarAssets>();
  for (const auto& spell : *book->spells)
    commands.add_child(list, spawn_spell_row(commands, *ui, assets, dialog.root, spell));
  commands.add_child(dialog.content, list);
}

void update_spell_row_highlight(World& world) {
  std::vector<std::optional<core::spells::SpellId>> changed;
  for (auto [dialog] : world.query<const AssignSpellDialog>(engine::Changed<AssignSpellDialog>{})) {
    changed.push_back(dialog.selected);
  }
  if (changed.size() != 1) return;
  for (auto [row, background] : world.query<const SpellRow, BackgroundColor>()) {
    background.set_if_neq(
        BackgroundColor{changed.front() == row.spell ? style::kSelectedRow : Color::transparent()});
  }
}

void on_assign_spell_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  const auto* dialog = world.get<AssignSpellDialog>(event->root);
  if (!dialog) return;
  auto& commands = world.commands();
  if (event->response.kind != modal::DialogResponse::Kind::Ok) {
    commands.despawn(event->root);
    return;
  }
  const auto* book = world.resource<core::spells::SpellBook>();
  if (!dialog->selected || !book || !book->spells) return;
  const auto info = std::ranges::find(*book->spells, *dialog->selected, &SpellInfo::id);
  if (info == book->spells->end()) return;
  const auto slot = dialog->slot;
  const state::SlotAction action{state::SlotAction::Spell{info->id, std::nullopt}};
  if (info->aimable) {
    commands.trigger(state::OpenTargetDialog{slot, action});
  } else if (auto bar = world.resource_mut<state::ActionBar>()) {
    bar.edit().set_action(slot, action);
  }
  commands.despawn(event->root);
}

}  // namespace game_ui::action_bar::spell_dialog

/*
 * Lists the spell book in a modal window and turns the chosen row into a slot's action. The
 * window's root carries the state: the slot, the selected spell and the last click. Row clicks
 * change that state, and a separate system repaints the rows from it. A double click raises the
 * same event as the Ok button, so both ways to confirm end in one handler. That handler looks the
 * spell up in the book again, then fills the slot or passes the action on to the aim dialog.
 */
#include "game_ui/action_bar/spell_dialog.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/action_bar/bar.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/scroll.hpp"

namespace game_ui::action_bar::spell_dialog {

namespace {

using core::spells::SpellInfo;
using engine::Entity;
using engine::World;
using namespace engine::ui;

UiText text(const assets::GameUiAssets& ui, std::string value, float size, Color color) {
  return UiText{.text = std::move(value),
                .font = ui.font_bold,
                .size = size,
                .weight = engine::text::FontWeight::Bold,
                .color = color};
}

// The double click needs only the difference of two readings, so the starting point of the clock
// does not matter.
float now_seconds(const World& world) {
  const auto* time = world.resource<engine::Time>();
  return time ? std::chrono::duration<float>(time->elapsed()).count() : 0.0f;
}

// `assets` may be null; the row then keeps an empty picture box of the same size, so the text
// stays in its column. The picture and the texts ignore the pointer, which leaves the row itself
// to take the click.
UiTree spell_row(const assets::GameUiAssets& ui, const bar::ActionBarAssets* assets, Entity root,
                 const SpellInfo& spell) {
  // Copied, because the click handler outlives this call and must not hold a reference into the
  // book's list.
  const auto id = spell.id;
  return node({.height = px(36),
               .padding = {px(4), px(4), px(2), px(2)},
               .flex_shrink = 0,
               .column_gap = px(6),
               .align_items = AlignItems::Center},
              SpellRow{spell.id}, BackgroundColor{Color::transparent()})
      .observe<Pointer<Click>>([root, id](World& world, engine::On<Pointer<Click>>& on) {
        if (on->button != PointerButton::Primary) return;
        auto dialog = world.get_mut<AssignSpellDialog>(root);
        if (!dialog) return;
        if (click_row(dialog.edit(), id, now_seconds(world))) {
          world.commands().trigger(modal::DialogButtonPressed{modal::DialogResponse::ok(), root});
        }
      })
      .children(
          node({.width = px(32), .height = px(32), .flex_shrink = 0}, Pickable::ignore())
              .insert(assets ? bar::spell_image(*assets, spell.icon) : std::nullopt),
          node({.flex_direction = FlexDirection::Column, .justify_content = JustifyContent::Center},
               Pickable::ignore())
              .children(node({}, text(ui, spell.name, 11, Color::white()), Pickable::ignore()),
                        node({},
                             text(ui, fmt::format("{} \u00b7 level {}", spell.words, spell.level),
                                  10, style::kLabelGrey),
                             Pickable::ignore())));
}

}  // namespace

// Two clicks on spell 7 at 10.0 s and 10.3 s are 0.3 s apart and return true. At 10.0 s and 10.5 s
// the second click returns false and counts as a new first click, as does a click on a different
// row.
bool click_row(AssignSpellDialog& dialog, core::spells::SpellId spell, float now) {
  dialog.selected = spell;
  if (dialog.last_click && dialog.last_click->first == spell &&
      now - dialog.last_click->second < kDoubleClickSeconds) {
    // Makes a third quick click a first one again. With the pair kept, clicks at 10.0, 10.1 and
    // 10.2 s would confirm twice.
    dialog.last_click.reset();
    return true;
  }
  dialog.last_click = std::pair{spell, now};
  return false;
}

void on_open_assign_spell_dialog(World& world, engine::On<state::OpenAssignSpellDialog>& event) {
  if (!world.query<Entity>(engine::With<AssignSpellDialog>{}).empty()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (!ui || !order) return;
  auto& commands = world.commands();
  // Slots count from 0 but the title from 1, so slot 0 reads "Action Button 1".
  const auto dialog = modal::ModalDialog{
      fmt::format("Assign Spell to Action Button {}", event->slot + 1),
      px(300),
      {{modal::DialogResponse::ok(), "Ok"},
       {modal::DialogResponse::cancel(),
        "Cancel"}}}.spawn(commands, *ui, order.edit());
  // Inserted before the book is looked at, so the window without spells has it too; the button
  // handler would otherwise not recognise the root, and Cancel would not close it.
  commands.insert(dialog.root, AssignSpellDialog{event->slot, std::nullopt, std::nullopt});

  const auto* book = world.resource<core::spells::SpellBook>();
  if (!book || !book->spells || book->spells->empty()) {
    spawn(commands,
          existing(dialog.content)
              .children(node({}, text(*ui, "No spells available.", 11, style::kLabelGrey))));
    return;
  }
  const auto* assets = world.resource<bar::ActionBarAssets>();
  std::vector<UiTree> rows;
  for (const auto& spell : *book->spells)
    rows.push_back(spell_row(*ui, assets, dialog.root, spell));
  // Rows are 36 px high and do not shrink: six take 216 px, and a seventh makes the list scroll
  // instead of squeezing the others.
  spawn(commands,
        existing(dialog.content)
            .children(node({.width = pct(100),
                            .max_height = px(220),
                            .border = Edges::all(px(1)),
                            .flex_direction = FlexDirection::Column,
                            .overflow = Overflow{OverflowAxis::Visible, OverflowAxis::Scroll}},
                           style::sunken_bevel(), BackgroundColor{style::kWell})
                          .observe<Pointer<Scroll>>(game_ui::window::scroll_dialog_list)
                          .children(std::move(rows))));
}

void update_spell_row_highlight(World& world) {
  std::vector<std::optional<core::spells::SpellId>> changed;
  for (auto [dialog] : world.query<const AssignSpellDialog>(engine::Changed<AssignSpellDialog>{})) {
    changed.push_back(dialog.selected);
  }
  // Without a changed dialog the rows need no repaint. A row does not name its dialog, so the
  // repaint relies on there being just one.
  if (changed.size() != 1) return;
  for (auto [row, background] : world.query<const SpellRow, BackgroundColor>()) {
    // An empty selection equals no row's spell, so nothing is highlighted before the first click.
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
  // Ok without a selection leaves the dialog open, so the player can still pick a row.
  if (!dialog->selected || !book || !book->spells) return;
  // The book can change while the dialog is open; a spell no longer in it is not assigned.
  const auto info = std::ranges::find(*book->spells, *dialog->selected, &SpellInfo::id);
  if (info == book->spells->end()) return;
  const auto slot = dialog->slot;
  const state::SlotAction action{state::SlotAction::Spell{info->id, std::nullopt}};
  // The slot is not filled on this path. The aim dialog does that on its own Ok, and Cancel there
  // leaves the slot's old action in place.
  if (info->aimable) {
    commands.trigger(state::OpenTargetDialog{slot, action});
  } else if (auto bar = world.resource_mut<state::ActionBar>()) {
    bar.edit().set_action(slot, action);
  }
  commands.despawn(event->root);
}

}  // namespace game_ui::action_bar::spell_dialog

/*
 * Edits one slot's hotkey through a modal dialog. Opening it puts a HotkeyDialog on the dialog's
 * root with the slot's current key; capture_hotkey replaces that pending key,
 * refresh_hotkey_dialog copies it and its warning to the screen when it changes, and the button
 * handler carries it into Keybinds. Until a button is pressed, the code here only reads Keybinds.
 * Opening is refused while a hotkey dialog exists, which lets the refresh find the texts by marker
 * alone.
 */
#include "game_ui/action_bar/hotkey_dialog.hpp"

#include <utility>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"

namespace game_ui::action_bar::hotkey_dialog {

namespace {

using engine::Entity;
using engine::World;
using player::hotkey::Hotkey;
using player::keyboard::Keybinds;
using player::keyboard::PlayerAction;
using namespace engine::ui;

std::string field_text(const std::optional<Hotkey>& pending) {
  return pending ? pending->long_label() : "None";
}

std::optional<Hotkey> slot_key(const Keybinds& keybinds, std::uint16_t slot) {
  for (const auto& [hotkey, action] : keybinds.bindings()) {
    const auto* bound = std::get_if<PlayerAction::ActionSlot>(&action.value);
    if (bound && bound->slot == slot) return hotkey;
  }
  return std::nullopt;
}

UiText text(const assets::GameUiAssets& ui, std::string value, Color color) {
  return UiText{.text = std::move(value),
                .font = ui.font_bold,
                .size = 11,
                .weight = engine::text::FontWeight::Normal,
                .color = color};
}

}  // namespace

// Only informs; a reserved key is refused by bind_slot on Ok. With F1 bound to slot 3, the dialog
// of slot 3 gives no warning and the dialog of slot 5 says the key will be overwritten, while a
// key bound to another kind of action is called reserved.
std::string warning(const Keybinds& keybinds, std::uint16_t slot,
                    const std::optional<Hotkey>& pending) {
  if (!pending) return {};
  const auto action = keybinds.action(*pending);
  if (!action) return {};
  if (const auto* bound = std::get_if<PlayerAction::ActionSlot>(&action->value)) {
    return bound->slot == slot ? std::string{}
                               : "This hotkey is already in use and will be overwritten.";
  }
  return "This hotkey is reserved and cannot be assigned.";
}

void on_open_hotkey_dialog(World& world, engine::On<state::OpenHotkeyDialog>& event) {
  if (!world.query<Entity>(engine::With<HotkeyDialog>{}).empty()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  const auto* keybinds = world.resource<Keybinds>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (!ui || !keybinds || !order) return;
  const auto slot = event->slot;
  const auto pending = slot_key(*keybinds, slot);
  auto& commands = world.commands();
  // Slots count from 0 but are shown from 1, so slot 0 is titled Action Button 1.
  const auto dialog = modal::ModalDialog{
      fmt::format("Edit Hotkey for \"Action Bar: Action Button {}\"", slot + 1),
      px(400),
      {{modal::DialogResponse::ok(), "Ok"},
       {modal::DialogResponse::custom_of("clear"), "Clear"},
       {modal::DialogResponse::cancel(),
        "Cancel"}}}.spawn(commands, *ui, order.edit());
  // Starting from the current key means that Ok without a key press binds the same key again
  // rather than removing it.
  commands.insert(dialog.root, HotkeyDialog{slot, pending});

  spawn(
      commands,
      existing(dialog.content)
          .children(node({.width = pct(100),
                          .height = px(24),
                          .margin = {.bottom = px(8)},
                          .border = Edges::all(px(1)),
                          .justify_content = JustifyContent::Center,
                          .align_items = AlignItems::Center},
                         style::sunken_bevel(), BackgroundColor{style::kWell})
                        .children(node({}, text(*ui, field_text(pending), Color::white()),
                                       HotkeyFieldText{})),
                    node({}, text(*ui,
                                  fmt::format("Click \"Ok\" to assign the hotkey. Click \"Clear\" "
                                              "to remove the hotkey from \"Action Button {}\".",
                                              slot + 1),
                                  style::kLabelGrey)),
                    node({.margin = {.top = px(8)}},
                         text(*ui, warning(*keybinds, slot, pending), style::kWarningText),
                         HotkeyWarningText{})));
}

void capture_hotkey(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (!input) return;
  // The dialog with the highest order is on top. If that is not a hotkey dialog, no key is taken,
  // even with a hotkey dialog open below it.
  std::optional<std::pair<Entity, std::uint64_t>> top;
  for (auto [e, root] : world.query<Entity, const modal::ModalDialogRoot>()) {
    if (!top || root.order > top->second) top = std::pair{e, root.order};
  }
  if (!top) return;
  auto dialog = world.get_mut<HotkeyDialog>(top->first);
  if (!dialog) return;
  for (const auto key : input->keys.get_just_pressed()) {
    // Enter answers the dialog, so taking it would replace the pending key just as it is being
    // confirmed.
    if (key == engine::KeyCode::Enter) continue;
    const auto hotkey = Hotkey::from_input(key, input->keys.get_pressed());
    if (!hotkey) continue;
    // Editing marks the dialog as changed and so leads to a refresh; an equal key must not do
    // that. The first usable key ends the search either way.
    if (dialog->pending != hotkey) dialog.edit().pending = hotkey;
    return;
  }
}

void refresh_hotkey_dialog(World& world) {
  std::vector<HotkeyDialog> changed;
  for (auto [dialog] : world.query<const HotkeyDialog>(engine::Changed<HotkeyDialog>{}))
    changed.push_back(dialog);
  const auto* keybinds = world.resource<Keybinds>();
  if (changed.size() != 1 || !keybinds) return;
  const auto& dialog = changed.front();
  const auto shown = field_text(dialog.pending);
  for (auto [text] : world.query<UiText>(engine::With<HotkeyFieldText>{})) {
    // Written only when different, so that an unchanged text is not marked as changed.
    if (text->text != shown) text.edit().text = shown;
  }
  const auto message = warning(*keybinds, dialog.slot, dialog.pending);
  for (auto [text] : world.query<UiText>(engine::With<HotkeyWarningText>{})) {
    if (text->text != message) text.edit().text = message;
  }
}

void on_hotkey_dialog_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  const auto* found = world.get<HotkeyDialog>(event->root);
  if (!found) return;
  // A copy, so the slot and key stay valid whatever happens to the component afterwards.
  const HotkeyDialog dialog = *found;
  auto& commands = world.commands();
  const auto& response = event->response;
  using Kind = modal::DialogResponse::Kind;
  const bool ok = response.kind == Kind::Ok;
  const bool clear = response.kind == Kind::Custom && response.custom == "clear";
  auto keybinds = world.resource_mut<Keybinds>();
  // Ok with a key binds it, Clear or Ok with the field at None unbinds the slot, and other
  // responses only close. A refused key, or Keybinds being absent when there is a key to bind,
  // returns before the despawn and leaves the dialog open.
  if (ok && dialog.pending) {
    // A reserved key changes nothing, so it marks nothing either.
    if (!keybinds || !keybinds.bypass().bind_slot(dialog.slot, *dialog.pending)) return;
    keybinds.set_changed();
  } else if ((ok || clear) && keybinds) {
    keybinds.edit().unbind_slot(dialog.slot);
  }
  commands.despawn(event->root);
}

}  // namespace game_ui::action_bar::hotkey_dialog

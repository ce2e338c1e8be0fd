/*
 * Asks how a spell or item is to be aimed before it goes into a slot. The action arrives with the
 * opening event and waits on the window's root together with the chosen aim. A click on an option
 * changes only that aim, and a separate system repaints the indicators from it. The bar is touched
 * on Ok alone, so until then the slot keeps what it held.
 */
#include "game_ui/action_bar/target_dialog.hpp"

#include <array>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "core/items.hpp"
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

// The options appear in this order, from top to bottom. An aim without an entry here cannot be
// chosen in the dialog.
constexpr std::array<std::pair<Aim, const char*>, 3> kOptions{{
    {Aim::Yourself, "Use on yourself"},
    {Aim::Target, "Use on target"},
    {Aim::Crosshair, "With crosshair"},
}};

// The click is observed on the whole option while its box and label ignore the pointer, so a click
// on either of them selects the aim.
UiTree option(const assets::GameUiAssets& ui, Entity root, Aim aim, const char* label) {
  return node({.align_items = AlignItems::Center})
      .children(node({.width = px(10),
                      .height = px(10),
                      .margin = {.right = px(6)},
                      .border = Edges::all(px(1))},
                     AimIndicator{aim}, style::sunken_bevel(),
                     BackgroundColor{Color::transparent()}, Pickable::ignore()),
                node({},
                     UiText{.text = label,
                            .font = ui.font_bold,
                            .size = 11,
                            .weight = engine::text::FontWeight::Normal,
                            .color = style::kLabelGrey},
                     Pickable::ignore()))
      .observe<Pointer<Click>>([root, aim](World& world, engine::On<Pointer<Click>>& on) {
        if (on->button != PointerButton::Primary) return;
        // The root is looked up at each click, so a click that finds the dialog gone does nothing.
        if (auto dialog = world.get_mut<TargetDialog>(root)) dialog.edit().aim = aim;
      });
}

}  // namespace

void on_open_target_dialog(World& world, engine::On<state::OpenTargetDialog>& event) {
  if (!world.query<Entity>(engine::With<TargetDialog>{}).empty()) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  auto order = world.resource_mut<modal::ModalOrder>();
  if (!ui || !order) return;
  // The picture may be absent; the dialog then opens with an empty box.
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
  // Starts at `Yourself` whatever aim the action carries, so Ok without a click on an option still
  // has an aim to assign.
  commands.insert(dialog.root, TargetDialog{event->slot, event->action, Aim::Yourself});

  UiTree image_box =
      node(style::icon_box(40), style::sunken_bevel(), BackgroundColor{style::kWell});
  // The sheet stays loaded while the dialog shows its picture.
  if (image) image_box.add(bar::action_icon(std::move(*image)));
  std::vector<UiTree> options;
  for (const auto& [aim, label] : kOptions) options.push_back(option(*ui, dialog.root, aim, label));
  spawn(
      commands,
      existing(dialog.content)
          .children(node({.column_gap = px(10)})
                        .children(std::move(image_box),
                                  node({.flex_direction = FlexDirection::Column, .row_gap = px(4)})
                                      .children(std::move(options)))));
}

void update_aim_options(World& world) {
  std::vector<Aim> changed;
  for (auto [dialog] : world.query<const TargetDialog>(engine::Changed<TargetDialog>{}))
    changed.push_back(dialog.aim);
  // An indicator knows its aim but not its dialog, so the repaint works for a single dialog, which
  // the check on opening provides.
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
    // A copy, because the dialog is reached through a const pointer and the aim is still to be
    // written into the action.
    auto action = found->action;
    // Spell and item both have an `aim`, so one lambda serves whichever is held. A spell with id 7
    // and no aim becomes id 7 with `Target` when that option is chosen. A new kind of action needs
    // an `aim` field too, or this does not compile.
    std::visit([aim = found->aim](auto& a) { a.aim = aim; }, action.value);
    const auto slot = found->slot;
    if (auto bar = world.resource_mut<state::ActionBar>()) bar.edit().set_action(slot, action);
  }
  // Every answer closes the dialog, Ok included, since an aim is set from the start and no choice
  // can be missing.
  world.commands().despawn(event->root);
}

}  // namespace game_ui::action_bar::target_dialog

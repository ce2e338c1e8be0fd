/*
 * Builds modal dialogs and turns their clicks and keys into `DialogButtonPressed`.
 * `ModalDialog::spawn` takes the next order number, spawns the full-window root, hangs the panel
 * from `spawn_frame` under it and puts the button row into the panel's inner box, below the
 * content node. Button clicks and `modal_keyboard` both end in `trigger_response`, which despawns
 * nothing, so a dialog stays open until its owner removes the root. The nodes are made through the
 * command queue; the returned ids serve in later commands before the nodes exist.
 */
#include "game_ui/modal.hpp"

#include <algorithm>
#include <limits>

#include <engine/ecs/query.hpp>
#include <engine/input/input_state.hpp>
#include <engine/state/state.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>

#include "camera.hpp"
#include "core/game_state.hpp"
#include "game_ui/button.hpp"
#include "game_ui/style.hpp"

namespace game_ui::modal {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

constexpr std::int32_t kModalBaseZ = 100;

UiImage tiled(const assets::ImageHandle& image) {
  return UiImage{.image = image, .mode = ImageMode::Tile};
}

// 100 + order, held at the largest 32-bit value rather than wrapping to a
// negative z-order that would put the dialog under the whole interface.
std::int32_t modal_z(std::uint64_t order) {
  // The inner `min` bounds `order` before the addition, so the 64-bit sum cannot wrap; the outer
  // one bounds the sum, so the cast keeps its value. Order 1 gives 101; order 2147483647 gives
  // 2147483747, which is cut to 2147483647.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(std::min(kMax, kModalBaseZ + std::min(order, kMax)));
}

// Takes the response by value, so the copy held by a button's observer or the root's marker stays
// intact and can be triggered again.
void trigger_response(World& world, DialogResponse response, Entity root) {
  world.commands().trigger(DialogButtonPressed{std::move(response), root});
}

}  // namespace

// The whole tree is spawned in one call, and `capture` writes the ids of three inner nodes into
// the locals, so the result needs no query. `inner_box` is a column with `content` as its first
// child: whatever is added to it later stands below the content.
Frame spawn_frame(engine::Commands& commands, const assets::GameUiAssets& ui, std::string title,
                  Style layout) {
  Entity title_bar;
  Entity inner_box;
  Entity content;
  const Entity frame = engine::ui::spawn(
      commands,
      node(std::move(layout), style::raised_bevel())
          .children(
              node({.width = pct(100), .flex_direction = FlexDirection::Column},
                   tiled(ui.background_light))
                  .children(
                      node({.width = pct(100),
                            .height = px(20),
                            .padding = {px(6), px(6), px(0), px(0)},
                            .flex_direction = FlexDirection::Row,
                            .flex_shrink = 0,
                            .justify_content = JustifyContent::SpaceBetween,
                            .align_items = AlignItems::Center},
                           tiled(ui.background_dark))
                          .capture(title_bar)
                          .children(node({}, UiText{.text = std::move(title),
                                                    .font = ui.font_bold,
                                                    .size = 11,
                                                    .weight = engine::text::FontWeight::Bold,
                                                    .color = Color::white()})),
                      node({.width = pct(100),
                            .border = {px(2), px(2), px(0), px(2)},
                            .flex_direction = FlexDirection::Column},
                           BorderColor::all(style::kDarkBevel))
                          .children(node({.width = pct(100),
                                          .border = Edges::all(px(1)),
                                          .flex_direction = FlexDirection::Column},
                                         style::sunken_bevel())
                                        .capture(inner_box)
                                        .children(node({.width = pct(100),
                                                        .padding = Edges::all(px(10)),
                                                        .flex_direction = FlexDirection::Column},
                                                       ModalContent{})
                                                      .capture(content))))));
  return {frame, title_bar, inner_box, content};
}

// Consumes the dialog, moving its title, labels and responses out, hence the rvalue qualifier.
SpawnedDialog ModalDialog::spawn(engine::Commands& commands, const assets::GameUiAssets& ui,
                                 ModalOrder& order) && {
  // Incremented before it is read, so a counter at 0 gives the first dialog order 1 and z-order
  // 101.
  const std::uint64_t n = ++order.value;
  ModalDialogRoot marker;
  // Copied before the button loop below moves the responses away. Without buttons it stays empty,
  // and then neither key answers the dialog.
  if (!buttons.empty()) marker.default_response = buttons.front().first;
  marker.has_cancel = std::any_of(buttons.begin(), buttons.end(), [](const auto& b) {
    return b.first.kind == DialogResponse::Kind::Cancel;
  });
  marker.order = n;

  // The root covers the whole window and takes every pointer event, so
  // nothing under the dialog can be clicked while it is open.
  const Entity root = engine::ui::spawn(
      commands, node({.position_type = PositionType::Absolute,
                      .width = pct(100),
                      .height = pct(100),
                      .justify_content = JustifyContent::Center,
                      .align_items = AlignItems::Center},
                     std::move(marker), UiRenderLayer{camera::kUiLayer}, GlobalZIndex{modal_z(n)}));
  // Dialogs of the game go with the game; those opened before it (sign-in,
  // character list) belong to their owners and outlive any later game.
  commands.queue([root](World& world) {
    // Tested when the queue is applied, not when `spawn` is called. The root's own spawn was
    // queued earlier, so `root` exists by then.
    if (engine::current_state<core::GameState>(world) == core::GameState::InGame)
      world.insert(root, engine::StateScoped{core::GameState::InGame});
  });

  const Frame frame = spawn_frame(
      commands, ui, std::move(title),
      {.width = width, .border = Edges::all(px(2)), .flex_direction = FlexDirection::Column});
  commands.add_child(root, frame.frame);

  std::vector<UiTree> row;
  for (auto& [response, label] : buttons) {
    const Entity button =
        button::spawn_panel_button(commands, std::move(label), std::nullopt, ui,
                                   button::ButtonSize{.min_width = 64, .height = 22});
    // The button is already spawned, so `existing` wraps its id to place it in the row and attach
    // the observer. The observer owns its response, since `buttons` is gone after the call, and
    // `root` tells the receivers which dialog was answered.
    row.push_back(existing(button).observe<Pointer<Click>>(
        [response = std::move(response), root](World& world, engine::On<Pointer<Click>>& on) {
          // Keeps the click from bubbling on to the button's ancestors, the full-window root among
          // them.
          on.stop_propagation();
          trigger_response(world, response, root);
        }));
  }
  // The row goes into the inner box rather than the content node, so what the caller adds to the
  // content after `spawn` returns still lies above the buttons.
  engine::ui::spawn(commands, existing(frame.inner_box)
                                  .children(node({.width = pct(100),
                                                  .padding = {px(10), px(10), px(0), px(10)},
                                                  .flex_direction = FlexDirection::Row,
                                                  .column_gap = px(6),
                                                  .justify_content = JustifyContent::End})
                                                .children(std::move(row))));
  return {root, frame.content};
}

// The single button is also the default response and there is no `Cancel`, so Enter and Escape
// both answer `Ok`. The text is added through the content id that `spawn` returns.
Entity ModalDialog::message(std::string title, std::string message, engine::Commands& commands,
                            const assets::GameUiAssets& ui, ModalOrder& order) {
  ModalDialog dialog{.title = std::move(title), .width = px(300), .buttons = {}};
  dialog.buttons.emplace_back(DialogResponse::ok(), "Ok");
  const SpawnedDialog spawned = std::move(dialog).spawn(commands, ui, order);
  engine::ui::spawn(commands,
                    existing(spawned.content)
                        .children(node({}, UiText{.text = std::move(message),
                                                  .font = ui.font_bold,
                                                  .size = 11,
                                                  .weight = engine::text::FontWeight::Normal,
                                                  .color = style::kLabelGrey})));
  return spawned.root;
}

void modal_keyboard(World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (!input) return;
  const bool escape = input->keys.just_pressed(engine::KeyCode::Escape);
  const bool enter = input->keys.just_pressed(engine::KeyCode::Enter);
  if (!escape && !enter) return;

  Entity top;
  const ModalDialogRoot* top_marker = nullptr;
  for (auto [e, marker] : world.query<Entity, const ModalDialogRoot>()) {
    // The highest order is the topmost dialog because `modal_z` grows with it: with orders 1 and 3
    // open, the keys answer 3 and leave 1 alone.
    if (!top_marker || marker.order > top_marker->order) {
      top = e;
      top_marker = &marker;
    }
  }
  if (!top_marker) return;

  // Escape wins over an Enter of the same frame.
  if (escape) {
    // Buttons Ok and Cancel give `Cancel`; Ok first without Cancel gives `Ok`; a `Custom` first
    // button without Cancel ignores Escape. An empty default never equals `Ok`, so a dialog
    // without buttons ignores it too.
    if (top_marker->has_cancel) {
      trigger_response(world, DialogResponse::cancel(), top);
    } else if (top_marker->default_response == DialogResponse::ok()) {
      trigger_response(world, DialogResponse::ok(), top);
    }
    // Returns even if Escape found no answer, so an Enter pressed in the same frame is dropped.
    return;
  }
  // Enter belongs to the focused node while there is one; a missing `InputFocus` resource counts
  // as no focus. Escape is not held back this way.
  const auto* focus = world.resource<InputFocus>();
  const bool typing = focus && focus->has();
  if (!typing && top_marker->default_response)
    trigger_response(world, *top_marker->default_response, top);
}

}  // namespace game_ui::modal

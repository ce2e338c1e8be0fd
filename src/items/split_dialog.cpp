/*
 * Runs the dialog from the request to the move. Opening it spawns a modal window and stores the
 * two places, the item id and the limit on its root. From then on the slider's `value` is the
 * shared state: `on_value_change` writes it, `sync_split_slider` turns it into the thumb's place
 * and the number shown, and the button handler reads it for the amount. Confirming triggers a move
 * intent; this code changes no stack itself.
 */
#include "items/split_dialog.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include <engine/ecs/hierarchy.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/slider.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"
#include "player/interaction/intent.hpp"

namespace items::split_dialog {

namespace {

using engine::Entity;
using engine::World;
using game_ui::modal::DialogResponse;
using namespace engine::ui;

constexpr Color kTrack{0.198f, 0.202f, 0.206f, 1};
constexpr Color kThumb{0.34f, 0.34f, 0.34f, 1};

// Writes the reported value back into the slider. Thumb, number and final amount are read from
// that component, so without this a drag would change none of them.
void on_value_change(World& world, engine::On<SliderValueChange>& event) {
  if (auto slider = world.get_mut<Slider>(event.target())) slider.edit().value = event->value;
}

}  // namespace

std::uint8_t split_amount(float value, std::uint8_t max) {
  const std::uint8_t m = max == 0 ? 1 : max;
  // Infinities are caught here too, so even minus infinity gives the maximum and not 1.
  if (!std::isfinite(value)) return m;
  const float rounded = std::round(value);
  // Both bounds are tested before the cast, as converting a float outside the target's range is
  // undefined. With a maximum of 10, 0.4 rounds to 0 and gives 1, 2.5 gives 3, and 12 gives 10.
  if (rounded < 1) return 1;
  if (rounded > m) return m;
  return static_cast<std::uint8_t>(rounded);
}

std::string amount_text(float value) { return fmt::format("{}", value); }

void on_open_split_dialog(World& world, engine::On<events::OpenSplitDialog>& event) {
  if (!world.query<Entity>(engine::With<SplitDialog>{}).entities().empty()) return;
  const auto& open = event.event();
  const auto* ui = world.resource<game_ui::assets::GameUiAssets>();
  auto order = world.resource_mut<game_ui::modal::ModalOrder>();
  if (!ui || !order || !open.item) return;
  // The amount travels as an 8-bit number, so a stack of 300 is offered as 1 to 255.
  const std::uint8_t max =
      static_cast<std::uint8_t>(std::min<std::uint32_t>(open.item->count, 255));
  auto& commands = world.commands();

  game_ui::modal::ModalDialog dialog{
      .title = "Move Objects", .width = Length::px(300), .buttons = {}};
  dialog.buttons.emplace_back(DialogResponse::ok(), "Ok");
  dialog.buttons.emplace_back(DialogResponse::cancel(), "Cancel");
  const auto spawned = std::move(dialog).spawn(commands, *ui, order.edit());
  commands.insert(spawned.root, SplitDialog{open.from, open.to, open.item->config->id, max});

  const Entity label =
      commands.spawn(Node{}, UiText{.text = fmt::format("Move how many? (1-{})", max),
                                    .font = ui->font_bold,
                                    .size = 11,
                                    .weight = engine::text::FontWeight::Bold,
                                    .color = game_ui::style::kLabelGrey});

  Node track;
  track.style.width = Length::percent(100);
  track.style.height = Length::px(12);
  track.style.margin = {Length::px(0), Length::px(0), Length::px(8), Length::px(8)};
  track.style.border = Edges::all(Length::px(1));
  const float top = static_cast<float>(max);
  // The slider starts at its upper end, so confirming without touching it moves the full amount
  // offered.
  const Entity slider = commands.spawn(std::move(track), SplitSlider{},
                                       Slider{.value = top,
                                              .min = 1,
                                              .max = top,
                                              .step = 1,
                                              .precision = 0,
                                              .track_click = TrackClick::Snap},
                                       game_ui::style::sunken_bevel(), BackgroundColor{kTrack});
  // Absolute placement lets `sync_split_slider` move the thumb by setting `left` alone.
  Node thumb_node;
  thumb_node.style.position_type = PositionType::Absolute;
  thumb_node.style.width = Length::px(10);
  thumb_node.style.height = Length::percent(100);
  commands.add_child(slider,
                     commands.spawn(std::move(thumb_node), SliderThumb{}, BackgroundColor{kThumb}));
  commands.observe<SliderValueChange>(slider, on_value_change);

  Node amount_node;
  amount_node.style.width = Length::percent(100);
  const Entity amount = commands.spawn(std::move(amount_node), SplitAmountText{},
                                       UiText{.text = std::to_string(max),
                                              .font = ui->font_bold,
                                              .size = 11,
                                              .weight = engine::text::FontWeight::Bold,
                                              .color = Color::white(),
                                              .justify = engine::text::Justify::Center});
  commands.add_child(spawned.content, label);
  commands.add_child(spawned.content, slider);
  commands.add_child(spawned.content, amount);
}

void on_split_dialog_button(World& world, engine::On<game_ui::modal::DialogButtonPressed>& event) {
  const Entity root = event->root;
  const auto* dialog = world.get<SplitDialog>(root);
  if (!dialog) return;
  auto& commands = world.commands();
  if (event->response == DialogResponse::ok()) {
    // The search covers the whole world, not just this root, and so leans on there being a single
    // split dialog. With any other number of sliders nothing is moved, yet the dialog still
    // closes.
    const auto sliders = world.query<Entity, const Slider>(engine::With<SplitSlider>{}).entities();
    if (sliders.size() == 1) {
      const std::uint8_t amount =
          split_amount(world.get<Slider>(sliders.front())->value, dialog->max);
      commands.trigger(player::interaction::intent::InteractionIntent{
          player::interaction::intent::InteractionIntent::MoveItem{amount, dialog->item_id,
                                                                   dialog->from, dialog->to}});
    }
  }
  commands.despawn(root);
}

void sync_split_slider(World& world) {
  std::optional<std::string> text;
  for (auto [slider_entity, slider, node] :
       world.query<Entity, const Slider, const ComputedNode>(engine::With<SplitSlider>{})) {
    // How far along its range the value lies: 4 on a slider from 1 to 10 gives 3 / 9, a third. A
    // stack of one has equal ends and gets 0, which avoids dividing by zero.
    const float f =
        slider.max > slider.min ? (slider.value - slider.min) / (slider.max - slider.min) : 0.0f;
    const float slider_width = node.size.width * node.inverse_scale_factor;
    if (const auto* children = world.children(slider_entity)) {
      for (Entity child : children->list) {
        if (!world.has<SliderThumb>(child)) continue;
        const auto* thumb = world.get<ComputedNode>(child);
        auto thumb_node = world.get_mut<Node>(child);
        if (!thumb || !thumb_node) continue;
        // The thumb is placed by its left edge, so its own width comes off the track's, or it
        // would run past the end at the maximum. A track of 280 and a thumb of 10 leave 270, and a
        // third of that puts it at 90.
        const float travel =
            std::max(0.0f, slider_width - thumb->size.width * thumb->inverse_scale_factor);
        const Length left = Length::px(f * travel);
        // Written only on a difference, so that an unmoved slider does not mark the node as
        // changed each frame.
        if (thumb_node->style.left != left) thumb_node.edit().style.left = left;
      }
    }
    text = amount_text(slider.value);
  }
  if (!text) return;
  for (auto [amount] : world.query<UiText>(engine::With<SplitAmountText>{}))
    if (amount->text != *text) amount.edit().text = *text;
}

}  // namespace items::split_dialog

// The stack split dialog: "Move Objects" asks how many items of a stack to
// move, with a slider from 1 to the stack's count (at most 255) and the
// chosen number under it. "Ok" hands player control a move of that many
// items between the places stored when the dialog opened; "Cancel" moves
// nothing. At most one split dialog exists at a time.
#pragma once

#include <cstdint>
#include <string>

#include <engine/ecs/observer.hpp>

#include "game_ui/modal.hpp"
#include "items/events.hpp"
#include "items/item.hpp"
#include "player/interaction/mode.hpp"

namespace engine {
class World;
}

namespace items::split_dialog {

/// On the dialog's root: what the move is about, fixed when it opened.
struct SplitDialog {
  player::interaction::mode::ItemLocation from;
  player::interaction::mode::ItemLocation to;
  item::ItemId item_id;
  /// The stack's count when the dialog opened, at most 255.
  std::uint8_t max = 0;
};

/// Marks the dialog's slider.
struct SplitSlider {};
/// Marks the text showing the chosen number.
struct SplitAmountText {};

/// The amount "Ok" moves for a slider value: rounded half away from zero and
/// held to 1 .. `max` (1 .. 1 when `max` is 0); not a number gives `max`.
std::uint8_t split_amount(float value, std::uint8_t max);

/// A slider value as the amount text shows it: whole numbers without a point.
std::string amount_text(float value);

/// Opens the dialog unless one is open.
void on_open_split_dialog(engine::World& world, engine::On<events::OpenSplitDialog>& event);
/// Answers the split dialog: "Ok" moves the chosen amount; any answer closes it.
void on_split_dialog_button(engine::World& world,
                            engine::On<game_ui::modal::DialogButtonPressed>& event);
/// Update, in game: places the thumbs and writes the amount texts.
void sync_split_slider(engine::World& world);

}  // namespace items::split_dialog

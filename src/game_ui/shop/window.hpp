// The trade window: a floating dialog opened while a trade is open, replaced
// for another merchant and closed with the trade. The player picks the Buy or
// Sell tab, searches and scrolls the list, selects a line, sets an amount with
// the slider and confirms with "Ok". Only lines with an amount above 0 can be
// selected, and the window re-checks tab, search, selection and slider against
// the trade every frame, writing only what changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/ui/slider.hpp>

#include "core/items.hpp"
#include "core/sprite.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/floating.hpp"
#include "game_ui/shop/state.hpp"

namespace game_ui::shop::window {

using state::Tab;
using state::Ware;

/// On the dialog's root: what the window shows and the player chose.
struct ShopWindow {
  std::string npc_name;
  /// The search field's contents as typed.
  std::string search;
  /// The listed lines in order, each with whether it can be selected.
  std::vector<std::pair<Ware, bool>> shown;
  std::optional<Ware> selected;
  /// The selection the slider was last set up for.
  std::optional<Ware> slider_for;
  /// The ware the selected-icon box shows.
  std::optional<Ware> icon_shown;
  Tab tab = Tab::Buy;
};

/// On each of the two tab buttons.
struct TabButton {
  Tab tab;
};
/// On the scrolling list of lines.
struct ShopList {};
/// On each line of the list.
struct OfferLine {
  Ware ware;
};
/// On the search text input.
struct ShopSearch {};
/// On the amount slider.
struct ShopSlider {};
/// On the box that shows the selected ware's icon.
struct SelectedIcon {};
/// On each of the three value texts.
struct Readout {
  enum class Kind : std::uint8_t { Amount, Price, Gold };
  Kind kind;
};

/// Spawns item icons for the window.
struct Icons {
  const assets::GameUiAssets& ui;
  const core::items::ItemConfigs& configs;
  const core::sprite::Appearances& appearances;

  /// The icon of `count` pieces of the item, or an empty 32 x 32 box for an
  /// item the client cannot draw; either ignores the pointer.
  engine::Entity spawn(engine::Commands& commands, std::uint16_t item_id, std::uint8_t count) const;
  /// The icon of a ware: a fluid container shows its fluid, anything else one piece.
  engine::Entity spawn_ware(engine::Commands& commands, std::uint16_t item_id,
                            std::uint8_t subtype) const;
};

/// Where a 190-pixel dialog is centred in a window `logical_width` wide (never left of 0).
float centred_x(float logical_width);

/// Builds one window for `npc_name` with its left edge at `x`.
void spawn_window(engine::Commands& commands, const Icons& icons, const std::string& npc_name,
                  float x);

/// Update (when the trade changed): opens, keeps, replaces or closes the window.
void open_or_close_window(engine::World& world);
/// Observer: the player closed the trade window; the trade ends at once.
void on_close_clicked(engine::World& world, engine::On<floating::FloatingDialogClosed>& event);

/// Update: copies a changed search field into the window.
void read_search(engine::World& world);
/// Update: the list, selection, icon, slider and readouts follow the trade.
void refresh_window(engine::World& world);
/// Update: each amount slider's thumb follows its value.
void sync_shop_slider(engine::World& world);

/// The amount a slider value asks for: rounded half away from zero, 0 for a negative value.
std::uint64_t amount_of(float value);
/// The amount "Ok" sends: the value rounded and kept within 1 and the
/// range's end (at most 255); the range's end for a value that is not finite.
std::uint8_t amount_to_send(float value, float range_end);
/// "Price {grouped price}, {weight} oz".
std::string price_line(std::uint32_t price, std::uint32_t weight);

}  // namespace game_ui::shop::window

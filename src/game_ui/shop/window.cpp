/*
 * Builds the trade dialog, reacts to clicks in it, and opens or removes it as the trade comes and
 * goes. open_or_close_window compares the merchant of the existing window with that of the open
 * trade and calls spawn_window when a new one is needed. spawn_window puts a ShopWindow on the
 * dialog's frame, and the tab and Ok handlers keep that frame's entity as root to find it again.
 * The handlers record a choice or send a message, while the list, icon and readouts are filled by
 * refresh_window. Closing the dialog by hand also ends the trade held in ShopState.
 */
#include "game_ui/shop/window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/scrollbar.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>
#include <engine/window/plugin.hpp>

#include "game_ui/button.hpp"
#include "game_ui/style.hpp"
#include "game_ui/window/scroll.hpp"
#include "items/ui_item.hpp"
#include "logging.hpp"
#include "network/systems.hpp"

namespace game_ui::shop::window {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

// Used both for the dialog itself and by centred_x, so the window stays centred if the width
// changes.
constexpr float kDialogWidth = 190;
constexpr std::uint16_t kCoin = 3031;

UiText label(const assets::GameUiAssets& ui, std::string text, Color color = style::kLabelGrey) {
  return UiText{.text = std::move(text),
                .font = ui.font_bold,
                .size = 11,
                .weight = engine::text::FontWeight::Bold,
                .color = color};
}

// Both tabs start out raised; colour_lines_and_tabs later sinks the open one. The title ignores
// the pointer so that the click reaches the button.
UiTree tab_button(const assets::GameUiAssets& ui, Entity root, Tab tab, const char* title) {
  return node({.width = px(44),
               .height = px(18),
               .border = Edges::all(px(1)),
               .justify_content = JustifyContent::Center,
               .align_items = AlignItems::Center},
              TabButton{tab}, style::raised_bevel(), UiImage{.image = ui.background_light})
      .children(node({}, label(ui, title), Pickable::ignore()))
      .observe<Pointer<Click>>([root, tab](World& world, engine::On<Pointer<Click>>&) {
        auto window = world.get_mut<ShopWindow>(root);
        // A click on the tab already open changes nothing, so the selection survives it.
        if (!window || window.get().tab == tab) return;
        auto& w = window.edit();
        w.tab = tab;
        // The selection belongs to the old tab, where price and most pieces differ. Once a refresh
        // has seen it empty, picking the same ware again counts as new and fit_slider gives it the
        // starting amount of the new tab.
        w.selected.reset();
      });
}

// The coin icon is spawned at once through commands and then hung into the tree with existing(),
// while the rest of the header is only described here and spawned by spawn_window.
UiTree header(engine::Commands& commands, const Icons& icons, Entity root) {
  const auto& ui = icons.ui;
  const Entity coin = icons.spawn(commands, kCoin, 100);
  return node({.margin = {.bottom = px(4)}, .align_items = AlignItems::Center})
      .children(node({.flex_direction = FlexDirection::Column, .flex_grow = 1, .row_gap = px(4)})
                    .children(node({}, label(ui, "Currency:")), node({}, label(ui, "Gold Coin"))),
                existing(coin),
                node({.margin = {.left = px(4)},
                      .flex_direction = FlexDirection::Column,
                      .row_gap = px(2)})
                    .children(tab_button(ui, root, Tab::Buy, "Buy"),
                              tab_button(ui, root, Tab::Sell, "Sell")));
}

// Spawned in two steps, because the scrollbar needs the list's entity. The frame clips its
// contents and shows about three of the 36-pixel lines at a time; the list takes the width that
// the 10-pixel bar leaves.
Entity spawn_list_frame(engine::Commands& commands) {
  // Filled in by capture() when the tree below is spawned, so it may be read only after that call.
  Entity list;
  const Entity frame = spawn(
      commands, node({.width = pct(100),
                      .height = px(110),
                      .border = Edges::all(px(1)),
                      .align_items = AlignItems::Stretch,
                      .overflow = {OverflowAxis::Clip, OverflowAxis::Clip}},
                     style::sunken_bevel(), BackgroundColor{style::kWell})
                    .children(node({.flex_direction = FlexDirection::Column,
                                    .flex_grow = 1,
                                    .overflow = {OverflowAxis::Visible, OverflowAxis::Scroll}},
                                   ShopList{})
                                  .capture(list)
                                  .observe<Pointer<Scroll>>(game_ui::window::scroll_dialog_list)));
  // The bar names the list, known once the list is spawned.
  spawn(commands,
        existing(frame).children(node({.width = px(10), .height = pct(100), .min_width = px(10)},
                                      Scrollbar{.target = list, .min_thumb_length = 10},
                                      BackgroundColor{style::kWell})
                                     .children(node({.position_type = PositionType::Absolute,
                                                     .width = pct(100),
                                                     .border = Edges::all(px(1))},
                                                    ScrollbarThumb{}, style::raised_bevel(),
                                                    BackgroundColor{style::kRaisedFace}))));
  return frame;
}

// Empties the field through its own action queue and leaves ShopWindow alone; the changed value
// then arrives there through read_search, just as typed text does.
void clear_search(World& world, engine::On<Pointer<Click>>&) {
  std::vector<Entity> fields;
  for (auto [e, marker] : world.query<Entity, const ShopSearch>()) fields.push_back(e);
  if (fields.size() != 1) return;
  if (auto actions = world.get_mut<TextInputActions>(fields.front())) {
    auto& queue = actions.edit().queue;
    // Everything has to be selected first, because the second action deletes only what is
    // selected.
    queue.push_back(TextInputAction{.kind = TextInputAction::Kind::SelectAll});
    queue.push_back(TextInputAction{.kind = TextInputAction::Kind::DeleteSelection});
  }
}

// The text field grows to fill what the 20-pixel clear button leaves. The cross image ignores the
// pointer so that the button itself receives the click.
UiTree search_row(const assets::GameUiAssets& ui) {
  return node({.width = pct(100),
               .margin = {.top = px(4), .bottom = px(4)},
               .align_items = AlignItems::Center})
      .children(node({.height = px(20),
                      .padding = {px(3), px(3), px(2), px(2)},
                      .border = Edges::all(px(1)),
                      .flex_grow = 1},
                     style::sunken_bevel(), BackgroundColor{style::kWell})
                    .children(node({.width = pct(100)}, ShopSearch{},
                                   TextInput{.prompt = "Type to search",
                                             .prompt_color = style::kPromptText,
                                             .font = ui.font_bold,
                                             .size = 11,
                                             .weight = engine::text::FontWeight::Bold,
                                             .color = Color::white()})),
                node({.width = px(20),
                      .height = px(20),
                      .margin = {.left = px(3)},
                      .border = Edges::all(px(1))},
                     style::raised_bevel())
                    .observe<Pointer<Click>>(clear_search)
                    .children(node({.width = pct(100), .height = pct(100)},
                                   UiImage{.image = ui.window_icons.close}, Pickable::ignore())));
}

// Starts with the range 1 to 1, which fits an empty selection. fit_slider sets the real range once
// a ware is selected, and sync_shop_slider places the thumb.
UiTree slider() {
  return node({.width = pct(100),
               .height = px(12),
               .margin = {.bottom = px(4)},
               .border = Edges::all(px(1))},
              ShopSlider{},
              Slider{.value = 1,
                     .min = 1,
                     .max = 1,
                     .step = 1,
                     .precision = 0,
                     .track_click = TrackClick::Snap},
              style::sunken_bevel(), BackgroundColor{style::kWell})
      .children(style::slider_thumb())
      .observe<SliderValueChange>([](World& world, engine::On<SliderValueChange>& on) {
        // Stores the value the slider reports, so that the readouts, the thumb and send_trade all
        // work from the same number. fit_slider brings it back into range on the next refresh.
        if (auto s = world.get_mut<Slider>(on->source)) s.edit().value = on->value;
      });
}

// Sends the request and changes neither the trade nor the window. Without a selection nothing is
// sent. Availability is not checked again here: unavailable lines refuse clicks, and
// keep_selectable_selection drops a selection that has run out.
void send_trade(World& world, Entity root) {
  const auto* window = world.get<ShopWindow>(root);
  if (!window || !window->selected) return;
  std::vector<const Slider*> sliders;
  for (auto [slider, marker] : world.query<const Slider, const ShopSlider>())
    sliders.push_back(&slider);
  if (sliders.size() != 1) return;
  // The slider's own end serves as the upper limit, so the amount cannot exceed the range last set
  // by fit_slider, even if the value has not been fitted since.
  const std::uint8_t amount = amount_to_send(sliders.front()->value, sliders.front()->max);
  const Ware ware = *window->selected;
  const items::item::ItemId id{ware.item_id};
  // Both branches are wrapped in ClientMessage because the buy and sell messages are different
  // types and the conditional needs a common one.
  network::messages::ClientMessage message =
      window->tab == Tab::Buy ? network::messages::ClientMessage{network::messages::client::ShopBuy{
                                    id, ware.subtype, amount}}
                              : network::messages::ClientMessage{
                                    network::messages::client::ShopSell{id, ware.subtype, amount}};
  world.commands().trigger(network::systems::SendMessage{std::move(message)});
}

// The value text starts empty and is found later by its Readout kind, when write_readouts fills
// it. The fixed title width lines the values up under each other.
UiTree readout_line(const assets::GameUiAssets& ui, Readout::Kind kind, const char* title) {
  return node({.align_items = AlignItems::Center})
      .children(node({.width = px(52)}, label(ui, title)),
                node({}, Readout{kind}, label(ui, "", Color::white())));
}

// The Ok button is spawned on its own first and joined to the tree with existing(), which is also
// where its click handler is attached. The icon box starts empty and is filled by
// show_selected_icon.
UiTree bottom_row(engine::Commands& commands, const assets::GameUiAssets& ui, Entity root) {
  const Entity ok =
      button::spawn_panel_button(commands, "Ok", std::nullopt, ui, button::ButtonSize{40, 20});
  return node({.width = pct(100), .align_items = AlignItems::Start})
      .children(node({.flex_direction = FlexDirection::Column, .flex_grow = 1, .row_gap = px(3)})
                    .children(readout_line(ui, Readout::Kind::Amount, "Amount:"),
                              readout_line(ui, Readout::Kind::Price, "Price:"),
                              readout_line(ui, Readout::Kind::Gold, "Gold:")),
                node({.flex_direction = FlexDirection::Column,
                      .row_gap = px(4),
                      .align_items = AlignItems::End})
                    .children(node(style::icon_box(34), SelectedIcon{}, style::sunken_bevel(),
                                   BackgroundColor{style::kWell}),
                              existing(ok).observe<Pointer<Click>>(
                                  [root](World& world, engine::On<Pointer<Click>>&) {
                                    send_trade(world, root);
                                  })));
}

}  // namespace

Entity Icons::spawn(engine::Commands& commands, std::uint16_t item_id, std::uint8_t count) const {
  const items::item::ItemId id{item_id};
  auto config = configs.get(id);
  // The id comes from the server: an item without a configuration or a
  // picture is shown as an empty box rather than looked up blindly.
  if (config && appearances.items.contains(id)) {
    // The configuration is moved into the item, so config must not be used after this. The item is
    // held by a shared pointer to const.
    auto item =
        std::make_shared<const items::item::Item>(items::item::Item{std::move(config), count});
    const Entity icon =
        items::ui_item::spawn_ui_item(item, appearances, ui.font_bold, 0, 0).spawn(commands);
    // Without this the icon could take the click meant for the list line beneath it.
    commands.insert(icon, Pickable::ignore());
    return icon;
  }
  return engine::ui::spawn(commands, node({.width = px(32), .height = px(32)}, Pickable::ignore()));
}

// For a liquid container the subtype is passed in the place of the count, which is how the item
// picture learns its fluid. Anything else gets 1, whatever its subtype. An item without a
// configuration also gets 1 and ends as the empty box in spawn.
Entity Icons::spawn_ware(engine::Commands& commands, std::uint16_t item_id,
                         std::uint8_t subtype) const {
  const auto config = configs.get(items::item::ItemId{item_id});
  const bool fluid = config && config->has_flag(items::item::ItemFlag::LiquidContainer);
  return spawn(commands, item_id, fluid ? subtype : 1);
}

// A window 800 wide gives (800 - 190) / 2 = 305. One only 150 wide would give -20, which becomes 0
// so that the left edge stays visible.
float centred_x(float logical_width) {
  return std::max(0.0f, (logical_width - kDialogWidth) * 0.5f);
}

// The dialog comes first because the header and the bottom row capture its frame in their click
// handlers. The contents are then listed from top to bottom: header, list, search, slider,
// readouts with Ok.
void spawn_window(engine::Commands& commands, const Icons& icons, const std::string& npc_name,
                  float x) {
  const auto dialog =
      floating::FloatingDialog{.title = "NPC Trade", .position = {x, 60}, .width = kDialogWidth}
          .spawn(commands, icons.ui);
  // A new window starts on the Buy tab with no search and no selection, so nothing carries over
  // from an earlier merchant.
  ShopWindow window;
  window.npc_name = npc_name;
  commands.insert(dialog.frame, std::move(window));
  // The parts that spawn entities of their own (the coin, the list and its
  // bar, the Ok button) are made one after the other before the tree.
  UiTree top = header(commands, icons, dialog.frame);
  const Entity list_frame = spawn_list_frame(commands);
  UiTree bottom = bottom_row(commands, icons.ui, dialog.frame);
  spawn(commands, existing(dialog.content)
                      .children(std::move(top), existing(list_frame), search_row(icons.ui),
                                slider(), std::move(bottom)));
}

// Until the primary window and the assets it needs are there, this does nothing, so an existing
// window also stays as it is.
void open_or_close_window(World& world) {
  const auto* primary = world.resource<engine::PrimaryWindow>();
  const auto* ui = world.resource<assets::GameUiAssets>();
  const auto* configs = world.resource<core::items::ItemConfigs>();
  const auto* appearances = world.resource<core::sprite::Appearances>();
  if (!primary || !ui || !configs || !appearances) return;
  const auto& trade = world.res<state::ShopState>().trade;

  std::vector<std::pair<Entity, std::string>> windows;
  for (auto [e, w] : world.query<Entity, const ShopWindow>()) windows.emplace_back(e, w.npc_name);
  auto& commands = world.commands();
  if (windows.size() == 1) {
    // The same merchant keeps his window, and with it the tab, search and selection, when only
    // offers, goods or gold have changed. For another merchant, or no trade, the old window is
    // removed first.
    if (trade && trade->npc_name == windows.front().second) return;
    commands.despawn(windows.front().first);
  }
  if (!trade) return;
  // Physical pixels divided by the scale factor give logical ones: 1600 at a scale of 2 is 800,
  // which centred_x turns into 305.
  const float width = static_cast<float>(primary->physical_width / primary->scale_factor);
  spawn_window(commands, Icons{*ui, *configs, *appearances}, trade->npc_name, centred_x(width));
}

void on_close_clicked(World& world, engine::On<floating::FloatingDialogClosed>& event) {
  const Entity dialog = event->dialog;
  // The event carries whichever dialog was closed, so one without a ShopWindow is left alone and
  // no trade is ended for it.
  if (world.get<ShopWindow>(dialog) == nullptr) return;
  auto& commands = world.commands();
  commands.trigger(network::systems::SendMessage{network::messages::client::CloseShop{}});
  // The trade ends here; the server's own closing finds nothing left to close.
  world.res_mut<state::ShopState>().edit().trade.reset();
  // With the trade already cleared, open_or_close_window has no reason to open the window again.
  commands.despawn(dialog);
}

// The negated test also catches a value that is not a number, which could not be converted to an
// integer. 2.5 gives 3, and 0.4 gives 0.
std::uint64_t amount_of(float value) {
  if (!(value > 0)) return 0;
  return static_cast<std::uint64_t>(std::round(value));
}

std::uint8_t amount_to_send(float value, float range_end) {
  const float end = std::isfinite(range_end) ? range_end : 0;
  // The end is brought within 0 to 65535 before the cast, since converting a float outside the
  // target's range is undefined. The fraction is cut off, so 12.9 allows 12.
  auto cap = static_cast<std::uint16_t>(std::trunc(std::min(std::max(end, 0.0f), 65535.0f)));
  // Capped at 255 to fit the message's one byte, and raised to at least 1, which also keeps the
  // lower bound of the clamp below from exceeding the upper one.
  cap = std::max<std::uint16_t>(std::min<std::uint16_t>(cap, 255), 1);
  if (!std::isfinite(value)) return static_cast<std::uint8_t>(cap);
  const float rounded = std::round(value);
  // With an end of 12, a value of 7.6 gives 8, 0.2 gives 1 and 40 gives 12. With an end of 300, a
  // value of 280 gives 255.
  return static_cast<std::uint8_t>(std::clamp(rounded, 1.0f, static_cast<float>(cap)));
}

// Weight is in hundredths of an ounce, and the remainder is padded to two digits: price 1500 and
// weight 1205 give "Price 1,500, 12.05 oz", where an unpadded remainder would read 12.5.
std::string price_line(std::uint32_t price, std::uint32_t weight) {
  return fmt::format("Price {}, {}.{:02} oz", state::grouped(price), weight / 100, weight % 100);
}

}  // namespace game_ui::shop::window

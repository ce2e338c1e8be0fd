#include "game_ui/shop/window.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <engine/ecs/query.hpp>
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
#include "items/ui_item.hpp"
#include "logging.hpp"
#include "network/systems.hpp"

namespace game_ui::shop::window {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

constexpr float kDialogWidth = 190;
constexpr std::uint16_t kCoin = 3031;
constexpr Color kDark{0.198f, 0.202f, 0.206f, 1};
constexpr Color kThumbFace{0.34f, 0.34f, 0.34f, 1};
constexpr Color kPrompt{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1};

UiText label(const assets::GameUiAssets& ui, std::string text, Color color = style::kLabelGrey) {
  return UiText{.text = std::move(text),
                .font = ui.font_bold,
                .size = 11,
                .weight = engine::text::FontWeight::Bold,
                .color = color};
}

Node row(float gap = 0) {
  Node n;
  n.style.flex_direction = FlexDirection::Row;
  n.style.align_items = AlignItems::Center;
  n.style.column_gap = px(gap);
  return n;
}

Node column(float gap) {
  Node n;
  n.style.flex_direction = FlexDirection::Column;
  n.style.row_gap = px(gap);
  return n;
}

Entity spawn_header(engine::Commands& commands, const Icons& icons, Entity root) {
  const auto& ui = icons.ui;
  Node header = row();
  header.style.margin.bottom = px(4);
  const Entity entity = commands.spawn(std::move(header));

  Node currency = column(4);
  currency.style.flex_grow = 1;
  const Entity currency_column = commands.spawn(std::move(currency));
  commands.add_child(currency_column, commands.spawn(Node{}, label(ui, "Currency:")));
  commands.add_child(currency_column, commands.spawn(Node{}, label(ui, "Gold Coin")));
  commands.add_child(entity, currency_column);
  commands.add_child(entity, icons.spawn(commands, kCoin, 100));

  Node tabs = column(2);
  tabs.style.margin.left = px(4);
  const Entity tab_column = commands.spawn(std::move(tabs));
  for (const auto& [tab, title] : {std::pair{Tab::Buy, "Buy"}, std::pair{Tab::Sell, "Sell"}}) {
    Node button;
    button.style.width = px(44);
    button.style.height = px(18);
    button.style.border = Edges::all(px(1));
    button.style.justify_content = JustifyContent::Center;
    button.style.align_items = AlignItems::Center;
    const Entity tab_button =
        commands.spawn(std::move(button), TabButton{tab}, style::raised_bevel(),
                       UiImage{.image = ui.background_light});
    commands.add_child(tab_button, commands.spawn(Node{}, label(ui, title), Pickable::ignore()));
    commands.observe<Pointer<Click>>(tab_button,
                                     [root, tab](World& world, engine::On<Pointer<Click>>&) {
                                       auto window = world.get_mut<ShopWindow>(root);
                                       if (!window || window.get().tab == tab) return;
                                       auto& w = window.edit();
                                       w.tab = tab;
                                       w.selected.reset();
                                     });
    commands.add_child(tab_column, tab_button);
  }
  commands.add_child(entity, tab_column);
  return entity;
}

/// The list rule shared with the other dialogs' lists: 36 pixels a wheel
/// line, kept between the top and the content's end.
void scroll_list(World& world, engine::On<Pointer<Scroll>>& on) {
  on.stop_propagation();
  const Entity list = on.target();
  const auto* computed = world.get<ComputedNode>(list);
  auto node = world.get_mut<Node>(list);
  if (!computed || !node) return;
  const float lines = on->event.unit == engine::MouseScrollUnit::Line ? 36.0f : 1.0f;
  const float overflow = std::max(0.0f, (computed->content_size.height - computed->size.height) *
                                            computed->inverse_scale_factor);
  const float y = std::clamp(node.get().scroll_position.y - on->event.y * lines, 0.0f, overflow);
  if (node.get().scroll_position.y != y) node.edit().scroll_position.y = y;
}

Entity spawn_list_frame(engine::Commands& commands) {
  Node frame = row();
  frame.style.align_items = AlignItems::Stretch;
  frame.style.width = pct(100);
  frame.style.height = px(110);
  frame.style.border = Edges::all(px(1));
  frame.style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  const Entity entity =
      commands.spawn(std::move(frame), style::sunken_bevel(), BackgroundColor{kDark});

  Node list = column(0);
  list.style.flex_grow = 1;
  list.style.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
  const Entity list_entity = commands.spawn(std::move(list), ShopList{});
  commands.observe<Pointer<Scroll>>(list_entity, scroll_list);

  Node bar;
  bar.style.height = pct(100);
  bar.style.min_width = px(10);
  bar.style.width = px(10);
  const Entity scrollbar =
      commands.spawn(std::move(bar), Scrollbar{.target = list_entity, .min_thumb_length = 10},
                     BackgroundColor{kDark});
  Node thumb;
  thumb.style.position_type = PositionType::Absolute;
  thumb.style.width = pct(100);
  thumb.style.border = Edges::all(px(1));
  commands.add_child(scrollbar, commands.spawn(std::move(thumb), ScrollbarThumb{},
                                               style::raised_bevel(), BackgroundColor{kThumbFace}));
  commands.add_child(entity, list_entity);
  commands.add_child(entity, scrollbar);
  return entity;
}

Entity spawn_search_row(engine::Commands& commands, const assets::GameUiAssets& ui) {
  Node search = row();
  search.style.width = pct(100);
  search.style.margin.top = px(4);
  search.style.margin.bottom = px(4);
  const Entity entity = commands.spawn(std::move(search));

  Node frame;
  frame.style.height = px(20);
  frame.style.flex_grow = 1;
  frame.style.padding = {px(3), px(3), px(2), px(2)};
  frame.style.border = Edges::all(px(1));
  const Entity frame_entity =
      commands.spawn(std::move(frame), style::sunken_bevel(), BackgroundColor{kDark});
  Node field_node;
  field_node.style.width = pct(100);
  const Entity field = commands.spawn(std::move(field_node), ShopSearch{},
                                      TextInput{.prompt = "Type to search",
                                                .prompt_color = kPrompt,
                                                .font = ui.font_bold,
                                                .size = 11,
                                                .weight = engine::text::FontWeight::Bold,
                                                .color = Color::white()});
  commands.add_child(frame_entity, field);
  commands.add_child(entity, frame_entity);

  Node clear;
  clear.style.width = px(20);
  clear.style.height = px(20);
  clear.style.margin.left = px(3);
  clear.style.border = Edges::all(px(1));
  const Entity clear_button = commands.spawn(std::move(clear), style::raised_bevel());
  Node cross;
  cross.style.width = pct(100);
  cross.style.height = pct(100);
  commands.add_child(clear_button,
                     commands.spawn(std::move(cross), UiImage{.image = ui.window_icons.close},
                                    Pickable::ignore()));
  commands.observe<Pointer<Click>>(clear_button, [](World& world, engine::On<Pointer<Click>>&) {
    std::vector<Entity> fields;
    for (auto [e, marker] : world.query<Entity, const ShopSearch>()) fields.push_back(e);
    if (fields.size() != 1) return;
    if (auto actions = world.get_mut<TextInputActions>(fields.front())) {
      auto& queue = actions.edit().queue;
      queue.push_back(TextInputAction{.kind = TextInputAction::Kind::SelectAll});
      queue.push_back(TextInputAction{.kind = TextInputAction::Kind::DeleteSelection});
    }
  });
  commands.add_child(entity, clear_button);
  return entity;
}

Entity spawn_slider(engine::Commands& commands) {
  Node track;
  track.style.width = pct(100);
  track.style.height = px(12);
  track.style.margin.bottom = px(4);
  track.style.border = Edges::all(px(1));
  const Entity slider = commands.spawn(std::move(track), ShopSlider{},
                                       Slider{.value = 1,
                                              .min = 1,
                                              .max = 1,
                                              .step = 1,
                                              .precision = 0,
                                              .track_click = TrackClick::Snap},
                                       style::sunken_bevel(), BackgroundColor{kDark});
  Node thumb;
  thumb.style.position_type = PositionType::Absolute;
  thumb.style.width = px(10);
  thumb.style.height = pct(100);
  thumb.style.border = Edges::all(px(1));
  commands.add_child(slider, commands.spawn(std::move(thumb), SliderThumb{}, style::raised_bevel(),
                                            BackgroundColor{kThumbFace}));
  commands.observe<SliderValueChange>(slider, [](World& world, engine::On<SliderValueChange>& on) {
    if (auto s = world.get_mut<Slider>(on->source)) s.edit().value = on->value;
  });
  return slider;
}

void send_trade(World& world, Entity root) {
  const auto* window = world.get<ShopWindow>(root);
  if (!window || !window->selected) return;
  std::vector<const Slider*> sliders;
  for (auto [slider, marker] : world.query<const Slider, const ShopSlider>())
    sliders.push_back(&slider);
  if (sliders.size() != 1) return;
  const std::uint8_t amount = amount_to_send(sliders.front()->value, sliders.front()->max);
  const Ware ware = *window->selected;
  const items::item::ItemId id{ware.item_id};
  network::messages::ClientMessage message =
      window->tab == Tab::Buy ? network::messages::ClientMessage{network::messages::client::ShopBuy{
                                    id, ware.subtype, amount}}
                              : network::messages::ClientMessage{
                                    network::messages::client::ShopSell{id, ware.subtype, amount}};
  world.commands().trigger(network::systems::SendMessage{std::move(message)});
}

Entity spawn_bottom_row(engine::Commands& commands, const assets::GameUiAssets& ui, Entity root) {
  Node bottom = row();
  bottom.style.align_items = AlignItems::Start;
  bottom.style.width = pct(100);
  const Entity entity = commands.spawn(std::move(bottom));

  Node readouts = column(3);
  readouts.style.flex_grow = 1;
  const Entity readout_column = commands.spawn(std::move(readouts));
  for (const auto& [kind, title] :
       {std::pair{Readout::Kind::Amount, "Amount:"}, std::pair{Readout::Kind::Price, "Price:"},
        std::pair{Readout::Kind::Gold, "Gold:"}}) {
    const Entity line = commands.spawn(row());
    Node name;
    name.style.width = px(52);
    commands.add_child(line, commands.spawn(std::move(name), label(ui, title)));
    commands.add_child(line, commands.spawn(Node{}, Readout{kind}, label(ui, "", Color::white())));
    commands.add_child(readout_column, line);
  }
  commands.add_child(entity, readout_column);

  Node actions = column(4);
  actions.style.align_items = AlignItems::End;
  const Entity action_column = commands.spawn(std::move(actions));
  Node box;
  box.style.width = px(34);
  box.style.height = px(34);
  box.style.border = Edges::all(px(1));
  box.style.justify_content = JustifyContent::Center;
  box.style.align_items = AlignItems::Center;
  commands.add_child(action_column, commands.spawn(std::move(box), SelectedIcon{},
                                                   style::sunken_bevel(), BackgroundColor{kDark}));
  const Entity ok =
      button::spawn_panel_button(commands, "Ok", std::nullopt, ui, button::ButtonSize{40, 20});
  commands.observe<Pointer<Click>>(
      ok, [root](World& world, engine::On<Pointer<Click>>&) { send_trade(world, root); });
  commands.add_child(action_column, ok);
  commands.add_child(entity, action_column);
  return entity;
}

}  // namespace

Entity Icons::spawn(engine::Commands& commands, std::uint16_t item_id, std::uint8_t count) const {
  const items::item::ItemId id{item_id};
  auto config = configs.get(id);
  // The id comes from the server: an item without a configuration or a
  // picture is shown as an empty box rather than looked up blindly.
  if (config && appearances.items.contains(id)) {
    auto item =
        std::make_shared<const items::item::Item>(items::item::Item{std::move(config), count});
    const Entity icon =
        items::ui_item::spawn_ui_item(item, appearances, ui.font_bold, 0, 0).spawn(commands);
    commands.insert(icon, Pickable::ignore());
    return icon;
  }
  Node empty;
  empty.style.width = px(32);
  empty.style.height = px(32);
  return commands.spawn(std::move(empty), Pickable::ignore());
}

Entity Icons::spawn_ware(engine::Commands& commands, std::uint16_t item_id,
                         std::uint8_t subtype) const {
  const auto config = configs.get(items::item::ItemId{item_id});
  const bool fluid = config && config->has_flag(items::item::ItemFlag::LiquidContainer);
  return spawn(commands, item_id, fluid ? subtype : 1);
}

float centred_x(float logical_width) {
  return std::max(0.0f, (logical_width - kDialogWidth) * 0.5f);
}

void spawn_window(engine::Commands& commands, const Icons& icons, const std::string& npc_name,
                  float x) {
  const auto dialog =
      floating::FloatingDialog{.title = "NPC Trade", .position = {x, 60}, .width = kDialogWidth}
          .spawn(commands, icons.ui);
  ShopWindow window;
  window.npc_name = npc_name;
  commands.insert(dialog.frame, std::move(window));
  commands.add_child(dialog.content, spawn_header(commands, icons, dialog.frame));
  commands.add_child(dialog.content, spawn_list_frame(commands));
  commands.add_child(dialog.content, spawn_search_row(commands, icons.ui));
  commands.add_child(dialog.content, spawn_slider(commands));
  commands.add_child(dialog.content, spawn_bottom_row(commands, icons.ui, dialog.frame));
}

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
    if (trade && trade->npc_name == windows.front().second) return;
    commands.despawn(windows.front().first);
  }
  if (!trade) return;
  const float width = static_cast<float>(primary->physical_width / primary->scale_factor);
  spawn_window(commands, Icons{*ui, *configs, *appearances}, trade->npc_name, centred_x(width));
}

void on_close_clicked(World& world, engine::On<floating::FloatingDialogClosed>& event) {
  const Entity dialog = event->dialog;
  if (world.get<ShopWindow>(dialog) == nullptr) return;
  auto& commands = world.commands();
  commands.trigger(network::systems::SendMessage{network::messages::client::CloseShop{}});
  // The trade ends here; the server's own closing finds nothing left to close.
  world.res_mut<state::ShopState>().edit().trade.reset();
  commands.despawn(dialog);
}

std::uint64_t amount_of(float value) {
  if (!(value > 0)) return 0;
  return static_cast<std::uint64_t>(std::round(value));
}

std::uint8_t amount_to_send(float value, float range_end) {
  const float end = std::isfinite(range_end) ? range_end : 0;
  auto cap = static_cast<std::uint16_t>(std::trunc(std::min(std::max(end, 0.0f), 65535.0f)));
  cap = std::max<std::uint16_t>(std::min<std::uint16_t>(cap, 255), 1);
  if (!std::isfinite(value)) return static_cast<std::uint8_t>(cap);
  const float rounded = std::round(value);
  return static_cast<std::uint8_t>(std::clamp(rounded, 1.0f, static_cast<float>(cap)));
}

std::string price_line(std::uint32_t price, std::uint32_t weight) {
  return fmt::format("Price {}, {}.{:02} oz", state::grouped(price), weight / 100, weight % 100);
}

}  // namespace game_ui::shop::window

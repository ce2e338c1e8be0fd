#include "game_ui/settings/window.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/assets.hpp"
#include "game_ui/style.hpp"

namespace game_ui::settings::window {

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

constexpr Color kRaisedFace{0.34f, 0.34f, 0.34f, 1};
constexpr Color kWell{0.198f, 0.202f, 0.206f, 1};
constexpr Color kTabShown{0.95f, 0.95f, 0.95f, 1};
constexpr Color kTabOther{0.5f, 0.5f, 0.5f, 1};
constexpr std::uint16_t kDefaultRepeat = 200;

UiText text(const assets::GameUiAssets& ui, std::string content, Color color = style::kLabelGrey) {
  return UiText{.text = std::move(content),
                .font = ui.font_bold,
                .size = 11,
                .weight = engine::text::FontWeight::Normal,
                .color = color};
}

Display shown_if(bool shown) { return shown ? Display::Flex : Display::None; }

Entity spawn_tab_strip(engine::Commands& commands, const assets::GameUiAssets& ui) {
  Node strip;
  strip.style.flex_direction = FlexDirection::Row;
  strip.style.column_gap = px(2);
  const Entity row = commands.spawn(std::move(strip));
  for (std::uint8_t page = 0; page < kPageTitles.size(); ++page) {
    Node tab_node;
    tab_node.style.height = px(20);
    tab_node.style.padding = {px(8), px(8), px(0), px(0)};
    tab_node.style.border = Edges::all(px(1));
    tab_node.style.align_items = AlignItems::Center;
    const Entity tab = commands.spawn(std::move(tab_node), OptionsTab{page}, style::raised_bevel(),
                                      BackgroundColor{kRaisedFace});
    const Entity label = commands.spawn(
        Node{}, text(ui, std::string(kPageTitles[page]), page == 0 ? kTabShown : kTabOther));
    commands.add_child(tab, label);
    commands.observe<Pointer<Click>>(tab, [page](World& world, engine::On<Pointer<Click>>& on) {
      on.stop_propagation();
      world.commands().trigger(SelectOptionsPage{page});
    });
    commands.add_child(row, tab);
  }
  return row;
}

Entity spawn_toggle_row(engine::Commands& commands, const assets::GameUiAssets& ui,
                        const ToggleRow& row) {
  Node row_node;
  row_node.style.height = px(18);
  row_node.style.align_items = AlignItems::Center;
  row_node.style.column_gap = px(6);
  const Entity entity = commands.spawn(std::move(row_node));

  Node box_node;
  box_node.style.width = px(12);
  box_node.style.height = px(12);
  box_node.style.padding = Edges::all(px(2));
  box_node.style.border = Edges::all(px(1));
  const Entity box =
      commands.spawn(std::move(box_node), style::sunken_bevel(), BackgroundColor{kWell});
  Node tick_node;
  tick_node.style.width = pct(100);
  tick_node.style.height = pct(100);
  const Entity tick =
      commands.spawn(std::move(tick_node), ToggleTick{row.key}, BackgroundColor{style::kLabelGrey});
  commands.add_child(box, tick);
  commands.add_child(entity, box);
  commands.add_child(entity, commands.spawn(Node{}, text(ui, std::string(row.label))));

  commands.observe<Pointer<Click>>(entity,
                                   [key = row.key](World& world, engine::On<Pointer<Click>>& on) {
                                     on.stop_propagation();
                                     world.commands().trigger(FlipSetting{key});
                                   });
  return entity;
}

Entity spawn_key_repeat(engine::Commands& commands, const assets::GameUiAssets& ui,
                        std::uint16_t repeat_ms) {
  Node column_node;
  column_node.style.flex_direction = FlexDirection::Column;
  column_node.style.row_gap = px(4);
  const Entity column = commands.spawn(std::move(column_node));
  commands.add_child(column, commands.spawn(Node{}, text(ui, "Key repeat interval")));

  Node row_node;
  row_node.style.align_items = AlignItems::Center;
  row_node.style.column_gap = px(6);
  const Entity row = commands.spawn(std::move(row_node));

  Node track;
  track.style.height = px(12);
  track.style.flex_grow = 1;
  track.style.border = Edges::all(px(1));
  const Entity slider = commands.spawn(std::move(track), KeyRepeatSlider{},
                                       Slider{.value = static_cast<float>(repeat_ms),
                                              .min = 50,
                                              .max = 500,
                                              .step = 10,
                                              .precision = 0,
                                              .track_click = TrackClick::Snap},
                                       style::sunken_bevel(), BackgroundColor{kWell});
  Node thumb_node;
  thumb_node.style.position_type = PositionType::Absolute;
  thumb_node.style.width = px(10);
  thumb_node.style.height = pct(100);
  thumb_node.style.border = Edges::all(px(1));
  const Entity thumb = commands.spawn(std::move(thumb_node), SliderThumb{}, style::raised_bevel(),
                                      BackgroundColor{kRaisedFace});
  commands.add_child(slider, thumb);
  commands.observe<SliderValueChange>(slider, on_key_repeat_slider);

  Node readout_node;
  readout_node.style.width = px(48);
  auto readout_text = text(ui, fmt::format("{} ms", repeat_ms));
  readout_text.justify = engine::text::Justify::Right;
  const Entity readout =
      commands.spawn(std::move(readout_node), KeyRepeatReadout{}, std::move(readout_text));

  commands.add_child(row, slider);
  commands.add_child(row, readout);
  commands.add_child(column, row);
  return column;
}

}  // namespace

bool& setting_flag(state::Settings& settings, SettingKey key) {
  switch (key) {
    case SettingKey::ShowPing: return settings.show_ping;
    case SettingKey::ShowNames: return settings.show_names;
    case SettingKey::ShowHealthBars: return settings.show_health_bars;
    case SettingKey::ShowDamageNumbers: return settings.show_damage_numbers;
    case SettingKey::ShowSpeech: return settings.show_speech;
    case SettingKey::ShowFps: return settings.show_fps;
    case SettingKey::Vsync: return settings.vsync;
  }
  return settings.show_ping;  // not reached: every key is listed above
}

std::uint16_t key_repeat_from_slider(float value) {
  if (!std::isfinite(value)) return kDefaultRepeat;
  return static_cast<std::uint16_t>(std::clamp(std::round(value), 50.0f, 500.0f));
}

void on_open_options_window(World& world, engine::On<OpenOptionsWindow>&) {
  if (world.query<const OptionsWindow>().count() != 0) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  if (!ui) return;
  auto& commands = world.commands();
  const auto dialog =
      modal::ModalDialog{
          .title = "Options", .width = px(320), .buttons = {{modal::DialogResponse::ok(), "Close"}}}
          .spawn(commands, *ui, world.res_mut<modal::ModalOrder>().edit());
  commands.insert(dialog.root, OptionsWindow{});

  commands.add_child(dialog.content, spawn_tab_strip(commands, *ui));
  for (std::uint8_t page = 0; page < kPageTitles.size(); ++page) {
    Node page_node;
    page_node.style.flex_direction = FlexDirection::Column;
    page_node.style.row_gap = px(4);
    page_node.style.padding = {px(0), px(0), px(8), px(0)};
    page_node.style.min_height = px(110);
    page_node.style.display = shown_if(page == 0);
    const Entity page_entity = commands.spawn(std::move(page_node), OptionsPage{page});
    for (const auto& row : kToggleRows)
      if (row.page == page) commands.add_child(page_entity, spawn_toggle_row(commands, *ui, row));
    if (page == 2)
      commands.add_child(
          page_entity, spawn_key_repeat(commands, *ui, world.res<state::Settings>().key_repeat_ms));
    commands.add_child(dialog.content, page_entity);
  }
}

void on_select_options_page(World& world, engine::On<SelectOptionsPage>& event) {
  const std::uint8_t shown = event->page;
  for (auto [page, node] : world.query<const OptionsPage, Node>())
    node.edit().style.display = shown_if(page.page == shown);
  std::vector<std::pair<Entity, Color>> labels;
  for (auto [tab, children] : world.query<const OptionsTab, const engine::Children>())
    for (const Entity child : children)
      labels.emplace_back(child, tab.page == shown ? kTabShown : kTabOther);
  for (const auto& [entity, color] : labels)
    if (auto label = world.get_mut<UiText>(entity)) label.edit().color = color;
}

void on_flip_setting(World& world, engine::On<FlipSetting>& event) {
  auto& flag = setting_flag(world.res_mut<state::Settings>().edit(), event->key);
  flag = !flag;
}

void on_key_repeat_slider(World& world, engine::On<engine::ui::SliderValueChange>& event) {
  if (auto slider = world.get_mut<Slider>(event->source)) slider.edit().value = event->value;
  world.res_mut<state::Settings>().edit().key_repeat_ms = key_repeat_from_slider(event->value);
}

void on_options_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  if (world.get<OptionsWindow>(event->root) == nullptr) return;
  world.commands().despawn(event->root);
}

void sync_toggle_ticks(World& world) {
  auto settings = world.res<state::Settings>();
  for (auto [tick, node] : world.query<const ToggleTick, Node>()) {
    const auto wanted = shown_if(setting_flag(settings, tick.key));
    if (node.get().style.display != wanted) node.edit().style.display = wanted;
  }
}

void sync_options_slider(World& world) {
  std::vector<std::pair<Entity, float>> offsets;
  for (auto [slider, track, children, marker] :
       world.query<const Slider, const ComputedNode, const engine::Children,
                   const KeyRepeatSlider>()) {
    (void)marker;
    const float fraction =
        slider.max > slider.min ? (slider.value - slider.min) / (slider.max - slider.min) : 0;
    for (const Entity child : children) {
      const auto* thumb = world.get<ComputedNode>(child);
      if (!thumb || !world.get<SliderThumb>(child)) continue;
      const float travel = std::max(0.0f, track.size.width * track.inverse_scale_factor -
                                              thumb->size.width * thumb->inverse_scale_factor);
      offsets.emplace_back(child, travel * fraction);
    }
  }
  for (const auto& [thumb, offset] : offsets) {
    auto node = world.get_mut<Node>(thumb);
    if (node && node.get().style.left != px(offset)) node.edit().style.left = px(offset);
  }

  const auto readout = fmt::format("{} ms", world.res<state::Settings>().key_repeat_ms);
  for (auto [marker, label] : world.query<const KeyRepeatReadout, UiText>()) {
    (void)marker;
    if (label.get().text != readout) label.edit().text = readout;
  }
}

}  // namespace game_ui::settings::window

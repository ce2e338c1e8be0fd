/*
 * Builds the options dialog and keeps it in step with Settings. Opening spawns all pages at once;
 * clicks on tabs and rows trigger events, whose observers switch the visible page or change
 * Settings directly. The sync systems then copy state back into the nodes, so click handlers never
 * touch ticks, thumb or readout themselves. Marker components on the spawned nodes are the only
 * link between the builders and the later queries, so a node built without its marker would no
 * longer be updated.
 */
#include "game_ui/settings/window.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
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

// Equal to the default of Settings::key_repeat_ms; the two have to be changed together.
constexpr std::uint16_t kDefaultRepeat = 200;

UiText text(const assets::GameUiAssets& ui, std::string content, Color color = style::kLabelGrey) {
  return UiText{.text = std::move(content),
                .font = ui.font_bold,
                .size = 11,
                .weight = engine::text::FontWeight::Normal,
                .color = color};
}

// A node with Display::None also gives up its place in the layout, so hidden pages leave no gap.
Display shown_if(bool shown) { return shown ? Display::Flex : Display::None; }

// The first tab starts bright because on_open_options_window shows page 0; on_select_options_page
// recolours the labels afterwards.
UiTree tab_strip(const assets::GameUiAssets& ui) {
  std::vector<UiTree> tabs;
  for (std::uint8_t page = 0; page < kPageTitles.size(); ++page) {
    tabs.push_back(
        node({.height = px(20),
              .padding = {px(8), px(8), px(0), px(0)},
              .border = Edges::all(px(1)),
              .align_items = AlignItems::Center},
             OptionsTab{page}, style::raised_bevel(), BackgroundColor{style::kRaisedFace})
            .children(node({}, text(ui, std::string(kPageTitles[page]),
                                    page == 0 ? style::kBrightText : style::kDimTitle)))
            .observe<Pointer<Click>>([page](World& world, engine::On<Pointer<Click>>& on) {
              // The handler runs long after the loop has ended, so `page` is captured by value.
              // Stopping propagation keeps the click from reaching the nodes around the tab.
              on.stop_propagation();
              world.commands().trigger(SelectOptionsPage{page});
            }));
  }
  return node({.flex_direction = FlexDirection::Row, .column_gap = px(2)})
      .children(std::move(tabs));
}

// The observer sits on the whole row, so a click on the label works as well as one on the box. The
// tick is spawned without looking at the flag; sync_toggle_ticks shows or hides it.
UiTree toggle_row(const assets::GameUiAssets& ui, const ToggleRow& row) {
  return node({.height = px(18), .column_gap = px(6), .align_items = AlignItems::Center})
      .children(node({.width = px(12),
                      .height = px(12),
                      .padding = Edges::all(px(2)),
                      .border = Edges::all(px(1))},
                     style::sunken_bevel(), BackgroundColor{style::kWell})
                    .children(node({.width = pct(100), .height = pct(100)}, ToggleTick{row.key},
                                   BackgroundColor{style::kLabelGrey})),
                node({}, text(ui, std::string(row.label))))
      .observe<Pointer<Click>>([key = row.key](World& world, engine::On<Pointer<Click>>& on) {
        on.stop_propagation();
        world.commands().trigger(FlipSetting{key});
      });
}

// The slider's limits repeat the 50..500 range of key_repeat_from_slider and read_settings. If
// they differed, the thumb could stand at a value that the stored interval does not take.
UiTree key_repeat(const assets::GameUiAssets& ui, std::uint16_t repeat_ms) {
  auto readout_text = text(ui, fmt::format("{} ms", repeat_ms));
  readout_text.justify = engine::text::Justify::Right;
  return node({.flex_direction = FlexDirection::Column, .row_gap = px(4)})
      .children(
          node({}, text(ui, "Key repeat interval")),
          node({.column_gap = px(6), .align_items = AlignItems::Center})
              .children(node({.height = px(12), .border = Edges::all(px(1)), .flex_grow = 1},
                             KeyRepeatSlider{},
                             Slider{.value = static_cast<float>(repeat_ms),
                                    .min = 50,
                                    .max = 500,
                                    .step = 10,
                                    .precision = 0,
                                    .track_click = TrackClick::Snap},
                             style::sunken_bevel(), BackgroundColor{style::kWell})
                            .children(style::slider_thumb())
                            .observe<SliderValueChange>(on_key_repeat_slider),
                        node({.width = px(48)}, KeyRepeatReadout{}, std::move(readout_text))));
}

}  // namespace

// Returning a reference lets one switch serve both reading a flag and flipping it. Without a
// default case, compilers can warn when a new key is not handled.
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
  // Converting NaN to an integer is undefined, and clamping would not remove it. Infinities also
  // give the default here, not the nearest limit.
  if (!std::isfinite(value)) return kDefaultRepeat;
  // 123.6 becomes 124, 20 becomes 50 and 900 becomes 500; clamping before the cast keeps the value
  // within 16 bits.
  return static_cast<std::uint16_t>(std::clamp(std::round(value), 50.0f, 500.0f));
}

void on_open_options_window(World& world, engine::On<OpenOptionsWindow>&) {
  // A second request leaves the open window as it is, including the page it shows.
  if (world.query<const OptionsWindow>().count() != 0) return;
  const auto* ui = world.resource<assets::GameUiAssets>();
  // Without the loaded assets the request is dropped; nothing here repeats it later.
  if (!ui) return;
  auto& commands = world.commands();
  const auto dialog =
      modal::ModalDialog{
          .title = "Options", .width = px(320), .buttons = {{modal::DialogResponse::ok(), "Close"}}}
          .spawn(commands, *ui, world.res_mut<modal::ModalOrder>().edit());
  // This marker is how the handlers and the plugin's run condition recognise the window.
  commands.insert(dialog.root, OptionsWindow{});

  UiTree content = existing(dialog.content).children(tab_strip(*ui));
  for (std::uint8_t page = 0; page < kPageTitles.size(); ++page) {
    // Every page exists from the start and only the display mode tells them apart, so switching
    // pages spawns nothing.
    UiTree page_tree = node({.display = shown_if(page == 0),
                             .min_height = px(110),
                             .padding = {px(0), px(0), px(8), px(0)},
                             .flex_direction = FlexDirection::Column,
                             .row_gap = px(4)},
                            OptionsPage{page});
    for (const auto& row : kToggleRows)
      if (row.page == page) page_tree.add(toggle_row(*ui, row));
    // No entry of kToggleRows names page 2; the slider is its whole content.
    if (page == 2) page_tree.add(key_repeat(*ui, world.res<state::Settings>().key_repeat_ms));
    content.add(std::move(page_tree));
  }
  spawn(commands, std::move(content));
}

void on_select_options_page(World& world, engine::On<SelectOptionsPage>& event) {
  // The number is not checked: a value that matches no page, such as 3, hides all of them and dims
  // every tab.
  const std::uint8_t shown = event->page;
  for (auto [page, node] : world.query<const OptionsPage, Node>())
    node.edit().style.display = shown_if(page.page == shown);
  // The tab marker is on the button while the text is on its child, so the children are gathered
  // first and their UiText is changed after the query loop.
  std::vector<std::pair<Entity, Color>> labels;
  for (auto [tab, children] : world.query<const OptionsTab, const engine::Children>())
    for (const Entity child : children)
      labels.emplace_back(child, tab.page == shown ? style::kBrightText : style::kDimTitle);
  for (const auto& [entity, color] : labels)
    if (auto label = world.get_mut<UiText>(entity)) label.edit().color = color;
}

void on_flip_setting(World& world, engine::On<FlipSetting>& event) {
  // Editing the resource marks it changed, which is what makes the plugin's save and present-mode
  // systems run.
  auto& flag = setting_flag(world.res_mut<state::Settings>().edit(), event->key);
  flag = !flag;
}

void on_key_repeat_slider(World& world, engine::On<engine::ui::SliderValueChange>& event) {
  // The thumb is placed from Slider::value, so the reported value has to be stored in the
  // component as well as in Settings.
  if (auto slider = world.get_mut<Slider>(event->source)) slider.edit().value = event->value;
  world.res_mut<state::Settings>().edit().key_repeat_ms = key_repeat_from_slider(event->value);
}

void on_options_button(World& world, engine::On<modal::DialogButtonPressed>& event) {
  // Button presses of other dialogs arrive here too; only a root with the marker is closed.
  if (world.get<OptionsWindow>(event->root) == nullptr) return;
  world.commands().despawn(event->root);
}

void sync_toggle_ticks(World& world) {
  // This is a copy, because setting_flag takes a mutable reference. Going through the resource's
  // edit() would mark Settings changed on each run.
  auto settings = world.res<state::Settings>();
  for (auto [tick, node] : world.query<const ToggleTick, Node>()) {
    const auto wanted = shown_if(setting_flag(settings, tick.key));
    // Writing only on a difference avoids marking unchanged nodes as changed.
    if (node.get().style.display != wanted) node.edit().style.display = wanted;
  }
}

void sync_options_slider(World& world) {
  std::vector<std::pair<Entity, float>> offsets;
  for (auto [slider, track, children, marker] :
       world.query<const Slider, const ComputedNode, const engine::Children,
                   const KeyRepeatSlider>()) {
    (void)marker;
    // The thumb's place as a share of the range: 200 within 50..500 gives 150 / 450, about 0.33.
    // An empty range gives 0 instead of dividing by zero.
    const float fraction =
        slider.max > slider.min ? (slider.value - slider.min) / (slider.max - slider.min) : 0;
    for (const Entity child : children) {
      const auto* thumb = world.get<ComputedNode>(child);
      if (!thumb || !world.get<SliderThumb>(child)) continue;
      // Computed sizes are multiplied by the inverse scale factor to match the units of px(). A
      // track of 212 and a thumb of 12 leave 200 of travel, so a third of the range puts the thumb
      // near 66.7. A thumb wider than its track stays at 0.
      const float travel = std::max(0.0f, track.size.width * track.inverse_scale_factor -
                                              thumb->size.width * thumb->inverse_scale_factor);
      offsets.emplace_back(child, travel * fraction);
    }
  }
  // Node is written only after the query loop has collected every offset.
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

#include "game_ui/main_ui.hpp"

#include <array>
#include <limits>
#include <utility>
#include <vector>

#include <engine/state/state.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/scrollbar.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>

#include "camera.hpp"
#include "core/game_state.hpp"
#include "core/spells.hpp"
#include "game_ui/action_bar/plugin.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/chat/input.hpp"
#include "game_ui/chat/messages.hpp"
#include "game_ui/chat/panel.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/chat/tabs.hpp"
#include "game_ui/cooldown.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/leftpanel.hpp"
#include "game_ui/readouts.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/settings/state.hpp"
#include "game_ui/status_bar.hpp"
#include "game_ui/style.hpp"
#include "game_ui/toppanel.hpp"
#include "game_ui/window/components.hpp"

namespace game_ui {

namespace {

using engine::Entity;
using engine::ui::AlignContent;
using engine::ui::AlignItems;
using engine::ui::BackgroundColor;
using engine::ui::Edges;
using engine::ui::existing;
using engine::ui::FlexDirection;
using engine::ui::FlexWrap;
using engine::ui::JustifyContent;
using engine::ui::Length;
using engine::ui::Node;
using engine::ui::node;
using engine::ui::OverflowAxis;
using engine::ui::Pickable;
using engine::ui::PositionType;
using engine::ui::spawn;
using engine::ui::Style;
using engine::ui::UiImage;
using engine::ui::UiTree;
using engine::ui::ZIndex;

using engine::ui::pct;
using engine::ui::px;

// Panels stand above the game view's neighbours; docked windows one higher.
constexpr std::int32_t kPanelZ = 10;
constexpr std::int32_t kHandleZ = 100;
constexpr engine::Color kInputBackground{0.098f, 0.102f, 0.106f, 1};
constexpr engine::Color kScrollTrack{0.098f, 0.102f, 0.106f, 0.8f};
constexpr engine::Color kScrollThumb{0.486f, 0.486f, 0.529f, 1};
constexpr engine::Color kTypedText{0.95f, 0.95f, 0.95f, 1};

UiImage tiled(const assets::ImageHandle& image) {
  return UiImage{.image = image, .mode = engine::ui::ImageMode::Tile};
}

Style full(FlexDirection direction = FlexDirection::Row) {
  return {.width = pct(100), .height = pct(100), .flex_direction = direction};
}

// A side panel: exactly 180 px wide, the full height, bevelled but open at the top.
Style side_panel() {
  return {.height = pct(100),
          .min_width = px(180),
          .max_width = px(180),
          .border = {px(2), px(2), px(0), px(2)},
          .flex_direction = FlexDirection::Column};
}

// The readout texts: empty until their timers come round.
engine::ui::UiText readout_text(const assets::GameUiAssets& ui) {
  return engine::ui::UiText{
      .text = {}, .font = ui.font_bold, .size = 11, .weight = engine::text::FontWeight::Normal};
}

Style readout_style(bool shown) {
  return {.display = shown ? engine::ui::Display::Flex : engine::ui::Display::None};
}

struct Built {
  Entity root;
  Entity centre;
};

Built spawn_panels(engine::Commands& commands, const assets::GameUiAssets& ui) {
  const window::DockId left_id = window::DockId::next();
  const window::DockId right_id = window::DockId::next();
  Entity centre;
  const Entity root = spawn(
      commands,
      node({.position_type = PositionType::Absolute, .width = pct(100), .height = pct(100)},
           MainUI{}, engine::ui::UiRenderLayer{camera::kUiLayer},
           engine::StateScoped{core::GameState::InGame})
          .children(
              node(side_panel(), leftpanel::LeftPanel{}, style::raised_bevel(), ZIndex{kPanelZ})
                  .children(node(full(FlexDirection::Column), window::UIWindowDock{left_id},
                                 window::Index{1}, tiled(ui.background_light))),
              node({.flex_direction = FlexDirection::Column, .flex_grow = 1}).capture(centre),
              node(side_panel(), rightpanel::RightPanel{}, style::raised_bevel(), ZIndex{kPanelZ})
                  .children(node(full(FlexDirection::Column), window::UIWindowDock{right_id},
                                 window::Index{0}, rightpanel::RightPanelDock{},
                                 tiled(ui.background_light)))));
  return {root, centre};
}

Entity spawn_top_panel(engine::World& world, engine::Commands& commands,
                       const assets::GameUiAssets& ui) {
  const auto& statuses = world.res<status_bar::StatusAssets>();
  std::vector<UiTree> icons;
  for (std::uint8_t bit = 0; bit < 8; ++bit) {
    icons.push_back(node(
        {.display = engine::ui::Display::None, .width = px(9), .height = px(9), .flex_shrink = 0},
        status_bar::StatusIcon{bit},
        UiImage{.image = statuses.image, .atlas = engine::ui::AtlasCell{statuses.layout, bit}}));
  }
  Entity bars;
  const Entity panel = spawn(
      commands,
      node({.width = pct(100),
            .min_height = px(50),
            .max_height = px(50),
            .border = {px(2), px(2), px(1), px(2)}},
           toppanel::TopPanel{}, style::raised_bevel(), ZIndex{kPanelZ})
          .children(
              node({.width = pct(100),
                    .height = pct(100),
                    .padding = Edges::all(px(2)),
                    .flex_direction = FlexDirection::Column,
                    .justify_content = JustifyContent::SpaceBetween,
                    .align_content = AlignContent::Center},
                   tiled(ui.background_light))
                  .children(node({.width = pct(100), .row_gap = px(3)}).capture(bars),
                            node({.width = pct(100),
                                  .justify_content = JustifyContent::Center,
                                  .align_content = AlignContent::Center})
                                .children(node({.max_width = px(150),
                                                .max_height = px(14),
                                                .border = Edges::all(px(1)),
                                                .flex_grow = 1},
                                               style::sunken_bevel())
                                              .children(node({.width = pct(100),
                                                              .height = pct(100),
                                                              .padding = {.left = px(2)},
                                                              .column_gap = px(1),
                                                              .align_items = AlignItems::Center},
                                                             tiled(ui.background_dark))
                                                            .children(std::move(icons)))))));
  const auto [health_fill, health_text] = toppanel::spawn_ui_bar(bars, commands, true, 1.0f, ui);
  const auto [mana_fill, mana_text] = toppanel::spawn_ui_bar(bars, commands, false, 0.3f, ui);
  commands.insert_resource(toppanel::BarEntities{health_fill, health_text, mana_fill, mana_text});
  return panel;
}

Entity spawn_cooldown_cells(engine::World& world, engine::Commands& commands) {
  const auto& cooldowns = world.res<cooldown::CooldownAssets>();
  UiTree row = node({.position_type = PositionType::Absolute,
                     .left = px(4),
                     .bottom = px(4),
                     .column_gap = px(3)},
                    Pickable::ignore());
  for (const auto group : {core::spells::SpellGroup::Attack, core::spells::SpellGroup::Healing,
                           core::spells::SpellGroup::Support}) {
    const Entity overlay = cooldown::spawn_cooldown_overlay(
        commands, cooldown::CooldownOverlay::group(group), std::nullopt);
    const std::size_t cell = 4 + static_cast<std::size_t>(group);
    row.add(node({.width = px(20), .height = px(20), .flex_shrink = 0}, Pickable::ignore(),
                 UiImage{.image = cooldowns.image,
                         .atlas = engine::ui::AtlasCell{cooldowns.layout, cell}})
                .children(existing(overlay)));
  }
  return spawn(commands, std::move(row));
}

Entity spawn_game_view(engine::World& world, engine::Commands& commands,
                       const assets::GameUiAssets& ui, Entity cooldown_row) {
  // The cameras' images exist from start-up in the client; a screen built
  // without them shows nothing there.
  const auto* game_image = world.resource<camera::GameRenderTexture>();
  const auto* hud_image = world.resource<camera::HudRenderTexture>();
  return spawn(
      commands,
      node({.min_width = px(308),
            .min_height = px(228),
            .max_width = pct(100),
            .max_height = pct(100),
            .flex_grow = 1,
            .justify_content = JustifyContent::Center,
            .align_items = AlignItems::Center,
            .overflow = {OverflowAxis::Clip, OverflowAxis::Clip}},
           game_overlay::GameViewportContainer{}, tiled(ui.background_light), ZIndex{kPanelZ})
          .children(
              node({.margin = Edges::all(px(2)),
                    .padding = Edges::all(px(1)),
                    .border = Edges::all(px(1))},
                   game_overlay::GameViewportBorder{}, style::sunken_bevel())
                  .children(
                      node(full(), game_overlay::GameViewport{},
                           UiImage{.image = game_image ? game_image->image : assets::ImageHandle{}})
                          .children(node({.position_type = PositionType::Absolute,
                                          .width = pct(100),
                                          .height = pct(100)},
                                         UiImage{.image = hud_image ? hud_image->image
                                                                    : assets::ImageHandle{}},
                                         Pickable::ignore())),
                      existing(cooldown_row))));
}

Entity spawn_action_strip(engine::Commands& commands, const assets::GameUiAssets& ui) {
  // The bar's cells must never widen the screen's layout: the strip may wrap
  // (its narrowest content is one cell), and the bar only ever spawns as
  // many cells as fit one line, so nothing wraps in practice.
  return spawn(commands, node({.width = pct(100),
                               .height = px(42),
                               .padding = Edges::all(px(3)),
                               .flex_wrap = FlexWrap::Wrap,
                               .flex_shrink = 0,
                               .column_gap = px(2),
                               .overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden}},
                              action_bar::ActionBarRoot{}, tiled(ui.background_dark)));
}

Entity spawn_tab_strip(engine::Commands& commands, const assets::GameUiAssets& ui,
                       const chat::state::ChatState& chat) {
  Node strip_node;
  strip_node.style.width = pct(100);
  strip_node.style.height = px(22);
  strip_node.style.bottom = px(-2);
  strip_node.style.padding.left = px(4);
  strip_node.style.padding.right = px(4);
  strip_node.style.align_items = AlignItems::Stretch;
  strip_node.style.justify_content = JustifyContent::SpaceBetween;
  const Entity strip =
      commands.spawn(std::move(strip_node), chat::panel::TabStripRoot{}, ZIndex{1});

  Node tabs_node;
  tabs_node.style.flex_grow = 1;
  tabs_node.style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  tabs_node.style.align_items = AlignItems::Stretch;
  const Entity tabs = commands.spawn(std::move(tabs_node), chat::panel::TabsRow{});
  for (const auto& channel : chat.channels) {
    const bool active = channel.config.key == chat.active;
    commands.add_child(
        tabs, chat::tabs::spawn_tab_entity(commands, channel.config.key.kind, channel.config.key.id,
                                           channel.config.name, active, channel.unread, ui));
  }

  Node buttons_node;
  buttons_node.style.height = px(18);
  const Entity buttons = commands.spawn(std::move(buttons_node), chat::panel::ChannelButtons{});
  chat::tabs::add_channel_buttons(buttons, commands, chat, ui);
  commands.add_child(strip, tabs);
  commands.add_child(strip, buttons);
  return strip;
}

Entity spawn_message_frame(engine::Commands& commands, const assets::GameUiAssets& ui,
                           const chat::state::ChatState& chat) {
  Node frame_node;
  frame_node.style.width = pct(100);
  frame_node.style.min_height = px(0);
  frame_node.style.flex_grow = 1;
  frame_node.style.flex_basis = px(0);
  frame_node.style.border = {px(2), px(2), px(2), px(0)};
  const Entity frame = commands.spawn(std::move(frame_node), style::raised_bevel());

  Node inner_node{.style = full()};
  inner_node.style.padding = Edges::all(px(2));
  const Entity inner = commands.spawn(std::move(inner_node), tiled(ui.background_light));
  commands.add_child(frame, inner);

  Node outer_border_node{.style = full()};
  outer_border_node.style.border = Edges::all(px(1));
  const Entity outer_border = commands.spawn(std::move(outer_border_node), style::raised_bevel());
  commands.add_child(inner, outer_border);

  Node inner_border_node{.style = full()};
  inner_border_node.style.border = Edges::all(px(1));
  inner_border_node.style.flex_shrink = 0;
  inner_border_node.style.overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden};
  const Entity inner_border = commands.spawn(std::move(inner_border_node), style::sunken_bevel());
  commands.add_child(outer_border, inner_border);

  Node view_node{.style = full(FlexDirection::Column)};
  view_node.style.padding = Edges::axes(px(4), px(2));
  view_node.style.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
  // Opens at the bottom: the layout clamps the stored position to the end.
  view_node.scroll_position = {0, std::numeric_limits<float>::max()};
  const Entity view =
      commands.spawn(std::move(view_node), chat::panel::MessagePanel{}, engine::ui::Hovered{false});
  commands.add_child(inner_border, view);

  Node bar_node;
  bar_node.style.height = pct(100);
  bar_node.style.min_width = px(10);
  const Entity bar = commands.spawn(std::move(bar_node), engine::ui::Scrollbar{view, 10},
                                    BackgroundColor{kScrollTrack});
  Node thumb_node;
  thumb_node.style.position_type = PositionType::Absolute;
  const Entity thumb = commands.spawn(std::move(thumb_node), engine::ui::ScrollbarThumb{},
                                      engine::ui::BorderRadius::all(px(4)),
                                      engine::ui::Hovered{false}, BackgroundColor{kScrollThumb});
  commands.add_child(bar, thumb);
  commands.add_child(inner_border, bar);

  Node list_node;
  list_node.style.width = pct(100);
  list_node.style.flex_direction = FlexDirection::Column;
  list_node.style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  const Entity list = commands.spawn(std::move(list_node), chat::panel::MessageScroller{});
  commands.add_child(view, list);

  for (const auto& channel : chat.channels) {
    if (!(channel.config.key == chat.active)) continue;
    for (const auto& message : channel.messages) {
      chat::messages::spawn_message_row(commands, list, message, chat.active.kind, chat.active.id,
                                        channel.config.color, ui.font_bold);
    }
    break;
  }
  return frame;
}

Entity spawn_input_bar(engine::Commands& commands, const assets::GameUiAssets& ui) {
  Node bar_node;
  bar_node.style.width = pct(100);
  bar_node.style.border = {px(2), px(2), px(0), px(2)};
  const Entity bar =
      commands.spawn(std::move(bar_node), chat::input::ChatInputBar{}, style::raised_bevel());

  Node inner_node{.style = full()};
  inner_node.style.padding = Edges::all(px(3));
  const Entity inner = commands.spawn(std::move(inner_node), tiled(ui.background_light));
  commands.add_child(bar, inner);

  Node box_node;
  box_node.style.width = pct(100);
  box_node.style.height = px(24);
  box_node.style.padding = Edges::all(px(3));
  box_node.style.border = Edges::all(px(1));
  const Entity box =
      commands.spawn(std::move(box_node), style::sunken_bevel(), BackgroundColor{kInputBackground});
  commands.add_child(inner, box);

  engine::ui::TextInput input;
  input.prompt = "Type a message...";
  input.font = ui.font_bold;
  input.size = 12;
  input.weight = engine::text::FontWeight::Bold;
  input.color = kTypedText;
  // A sent line leaves the field, so the next Enter does not send it again.
  input.clear_on_submit = true;
  const Entity field = commands.spawn(std::move(input), chat::input::ChatInputField{});
  Node field_node;
  field_node.style.width = pct(100);
  field_node.style.height = px(16);
  commands.insert(field, std::move(field_node));
  commands.add_child(box, field);
  return bar;
}

Entity spawn_chat_handle(engine::Commands& commands, const assets::GameUiAssets& ui) {
  return spawn(commands,
               node({.width = pct(100),
                     .height = px(5),
                     .border = {.top = px(1), .bottom = px(1)},
                     .flex_shrink = 0},
                    style::raised_bevel(), ZIndex{kHandleZ})
                   .children(node(full(), tiled(ui.background_light)))
                   .observe<engine::ui::Pointer<engine::ui::Over>>(game_overlay::on_handle_over)
                   .observe<engine::ui::Pointer<engine::ui::Out>>(game_overlay::on_handle_out)
                   .observe<engine::ui::Pointer<engine::ui::Drag>>(game_overlay::on_handle_drag));
}

}  // namespace

void spawn_main_ui(engine::World& world) {
  engine::Commands& commands = world.commands();
  const auto& ui = world.res<assets::GameUiAssets>();
  const auto* found_chat = world.resource<chat::state::ChatState>();
  const chat::state::ChatState chat = found_chat ? *found_chat : chat::state::ChatState{};
  const auto* found_settings = world.resource<settings::state::Settings>();
  const settings::state::Settings options =
      found_settings ? *found_settings : settings::state::Settings{};

  const Built built = spawn_panels(commands, ui);
  const Entity top = spawn_top_panel(world, commands, ui);
  const Entity cooldown_row = spawn_cooldown_cells(world, commands);
  const Entity container = spawn_game_view(world, commands, ui, cooldown_row);
  const Entity action_strip = spawn_action_strip(commands, ui);

  Node chat_node;
  chat_node.style.width = pct(100);
  chat_node.style.height = px(170);
  chat_node.style.min_height = px(game_overlay::kMinChatHeight);
  chat_node.style.flex_direction = FlexDirection::Column;
  const Entity chat_panel =
      commands.spawn(std::move(chat_node), chat::panel::ChatRoot{}, tiled(ui.background_dark));
  const Entity tab_strip = spawn_tab_strip(commands, ui, chat);
  const Entity message_frame = spawn_message_frame(commands, ui, chat);
  const Entity input_bar = spawn_input_bar(commands, ui);
  commands.add_child(chat_panel, tab_strip);
  commands.add_child(chat_panel, message_frame);
  commands.add_child(chat_panel, input_bar);

  const Entity handle = spawn_chat_handle(commands, ui);
  for (const Entity part : {top, container, handle, action_strip, chat_panel})
    commands.add_child(built.centre, part);

  spawn(commands,
        existing(container).children(
            node({.position_type = PositionType::Absolute,
                  .left = px(15),
                  .top = px(10),
                  .flex_direction = FlexDirection::Column})
                .children(node(readout_style(options.show_ping), readout_text(ui), PingView{}),
                          node(readout_style(options.show_fps), readout_text(ui), FpsView{}))));
}

}  // namespace game_ui

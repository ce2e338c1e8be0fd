/*
 * Builds the whole in-game screen in one pass: two fixed side panels around a centre column that
 * holds the status bars, the game view, a drag handle, the action strip and the chat. Helpers
 * spawn the larger pieces as loose entities and return their ids, and `spawn_main_ui` then hangs
 * them under the centre column in display order. Where a later step needs a node from inside a
 * tree, `capture` writes its id into a local during the spawn, so such locals are valid only
 * afterwards. The root is scoped to the `InGame` state, and what is hung beneath it belongs to
 * that tree.
 */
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
// Well above `kPanelZ`, so the thin chat handle stays in front of the game view and top panel it
// shares the column with.
constexpr std::int32_t kHandleZ = 100;

UiImage tiled(const assets::ImageHandle& image) {
  return UiImage{.image = image, .mode = engine::ui::ImageMode::Tile};
}

Style full(FlexDirection direction = FlexDirection::Row) {
  return {.width = pct(100), .height = pct(100), .flex_direction = direction};
}

// A side panel: exactly 180 px wide, the full height, bevelled but open at the top.
Style side_panel() {
  // Equal minimum and maximum widths pin the panel, so neither its content nor a narrow window
  // changes it. The edges run left, right, top, bottom; the zero is the open top.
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

// A switched-off readout is still spawned with its marker; `Display::None` merely takes it out of
// the layout, so showing it needs a style change and no new entity.
Style readout_style(bool shown) {
  return {.display = shown ? engine::ui::Display::Flex : engine::ui::Display::None};
}

// What `spawn_panels` hands on: the screen's root, and the still empty column that `spawn_main_ui`
// fills.
struct Built {
  Entity root;
  Entity centre;
};

Built spawn_panels(engine::World& world, engine::Commands& commands,
                   const assets::GameUiAssets& ui) {
  // Drawn in two statements so that the left dock always gets its id first. Inside the nested
  // calls below, the order of evaluation would not be fixed.
  const window::DockId left_id = window::DockId::next(world);
  const window::DockId right_id = window::DockId::next(world);
  Entity centre;
  // The side panels keep 180 px each and the centre grows into what is left: a window 1000 px wide
  // gives it 640. The centre is spawned empty, and its id reaches the caller through `capture`.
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
  // Read by reference with no fallback, so `StatusAssets` must be in the world before the screen
  // is built.
  const auto& statuses = world.res<status_bar::StatusAssets>();
  std::vector<UiTree> icons;
  // All eight icons exist from the start but are hidden. The same number serves as the status bit
  // and as the atlas cell, so the image's cells must follow the order of the bits. Even with all
  // of them shown they need 8 * 9 + 7 * 1 = 79 px, well within the 150 px well.
  for (std::uint8_t bit = 0; bit < 8; ++bit) {
    icons.push_back(node(
        {.display = engine::ui::Display::None, .width = px(9), .height = px(9), .flex_shrink = 0},
        status_bar::StatusIcon{bit},
        UiImage{.image = statuses.image, .atlas = engine::ui::AtlasCell{statuses.layout, bit}}));
  }
  Entity bars;
  // The panel is held at 50 px by equal minimum and maximum heights. Inside, a column pushes the
  // row for the bars to the top and the icon well to the bottom. The icons are moved into the
  // tree, so the vector must not be used after this.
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
  // The bars are attached to an existing parent, so they can only be made once the spawn above has
  // filled in `bars`. The flag tells health (true) from mana (false).
  const auto [health_fill, health_text] = toppanel::spawn_ui_bar(bars, commands, true, 1.0f, ui);
  const auto [mana_fill, mana_text] = toppanel::spawn_ui_bar(bars, commands, false, 0.3f, ui);
  // Keeps the four entities where other code can find them through the world. The fields are
  // filled by position, so the order here must match the struct: fill before text, health before
  // mana.
  commands.insert_resource(toppanel::BarEntities{health_fill, health_text, mana_fill, mana_text});
  return panel;
}

Entity spawn_cooldown_cells(engine::World& world, engine::Commands& commands) {
  const auto& cooldowns = world.res<cooldown::CooldownAssets>();
  // Absolute placement keeps the row out of the centring of the viewport it will share a parent
  // with, and ignoring picks lets the pointer through to the game picture underneath.
  UiTree row = node({.position_type = PositionType::Absolute,
                     .left = px(4),
                     .bottom = px(4),
                     .column_gap = px(3)},
                    Pickable::ignore());
  for (const auto group : {core::spells::SpellGroup::Attack, core::spells::SpellGroup::Healing,
                           core::spells::SpellGroup::Support}) {
    // The overlay is spawned first as an entity of its own, then adopted through `existing` as the
    // child of its cell, so that it covers the group's picture.
    const Entity overlay = cooldown::spawn_cooldown_overlay(
        commands, cooldown::CooldownOverlay::group(group), std::nullopt);
    // The group pictures start at cell 4 of the sheet, so a group whose enum value is 1 draws cell
    // 5. Reordering either the enum or the sheet would show the wrong pictures.
    const std::size_t cell = 4 + static_cast<std::size_t>(group);
    row.add(node({.width = px(20), .height = px(20), .flex_shrink = 0}, Pickable::ignore(),
                 UiImage{.image = cooldowns.image,
                         .atlas = engine::ui::AtlasCell{cooldowns.layout, cell}})
                .children(existing(overlay)));
  }
  // The row has no parent yet; `spawn_game_view` adopts it.
  return spawn(commands, std::move(row));
}

Entity spawn_game_view(engine::World& world, engine::Commands& commands,
                       const assets::GameUiAssets& ui, Entity cooldown_row) {
  // The cameras' images exist from start-up in the client; a screen built
  // without them shows nothing there.
  const auto* game_image = world.resource<camera::GameRenderTexture>();
  const auto* hud_image = world.resource<camera::HudRenderTexture>();
  // Margin, border and padding of the inner frame take 2 + 1 + 1 = 4 px per side, so the minimum
  // of 308 by 228 leaves 300 by 220 for the picture. The HUD image is an absolute child covering
  // the game image, and it ignores picks so that the pointer still reaches the viewport. The
  // cooldown row is a sibling of the viewport, listed after it.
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

// The fixed height of 42 px less 3 px of padding above and below leaves a line of 36 px for the
// cells. `flex_shrink` 0 keeps that height when the column runs short, and anything beyond the
// strip is hidden. It is spawned empty here.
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
  Entity tabs;
  Entity buttons;
  // The negative `bottom` moves the strip 2 px down onto the message frame's 2 px top border, and
  // `ZIndex` 1 keeps it in front there, so the tabs meet the frame without a seam. The tabs' row
  // grows and scrolls sideways, while the buttons keep their place at the right end.
  const Entity strip = spawn(
      commands,
      node({.bottom = px(-2),
            .width = pct(100),
            .height = px(22),
            .padding = {.left = px(4), .right = px(4)},
            .justify_content = JustifyContent::SpaceBetween,
            .align_items = AlignItems::Stretch},
           chat::panel::TabStripRoot{}, ZIndex{1})
          .children(node({.flex_grow = 1,
                          .align_items = AlignItems::Stretch,
                          .overflow = {OverflowAxis::Scroll, OverflowAxis::Clip}},
                         chat::panel::TabsRow{})
                        .capture(tabs),
                    node({.height = px(18)}, chat::panel::ChannelButtons{}).capture(buttons)));
  // Tabs are added one by one in the order of `chat.channels`, which is therefore their order on
  // screen. This needs `tabs`, so it has to follow the spawn of the strip.
  for (const auto& channel : chat.channels) {
    // Compared by the whole key, kind and id together, since it is the key and not the name that
    // identifies the active channel.
    const bool active = channel.config.key == chat.active;
    commands.add_child(
        tabs, chat::tabs::spawn_tab_entity(commands, channel.config.key.kind, channel.config.key.id,
                                           channel.config.name, active, channel.unread, ui));
  }
  chat::tabs::add_channel_buttons(buttons, commands, chat, ui);
  return strip;
}

// The messages' scroll view, opening on the newest line, and its list.
UiTree message_view(Entity& view, Entity& list) {
  // `view` and `list` are written only when the returned tree is spawned, not when this returns,
  // so both must outlive that spawn. The outer node scrolls up and down; the inner one holds the
  // rows and clips them.
  return node({.width = pct(100),
               .height = pct(100),
               .padding = Edges::axes(px(4), px(2)),
               .flex_direction = FlexDirection::Column,
               .overflow = {OverflowAxis::Visible, OverflowAxis::Scroll}},
              chat::panel::MessagePanel{}, engine::ui::Hovered{false})
      // Opens at the bottom: the layout clamps the stored position to the end.
      .scroll_position({0, std::numeric_limits<float>::max()})
      .capture(view)
      .children(node({.width = pct(100),
                      .flex_direction = FlexDirection::Column,
                      .overflow = {OverflowAxis::Clip, OverflowAxis::Clip}},
                     chat::panel::MessageScroller{})
                    .capture(list));
}

// The bar beside the view that scrolls it.
UiTree message_scrollbar(Entity view) {
  // Takes the view by value, so it must be called with an entity that is already spawned; passing
  // the local before its capture would tie the bar to nothing.
  return node({.height = pct(100), .min_width = px(10)}, engine::ui::Scrollbar{view, 10},
              BackgroundColor{style::kChatScrollTrack})
      .children(node({.position_type = PositionType::Absolute}, engine::ui::ScrollbarThumb{},
                     engine::ui::BorderRadius::all(px(4)), engine::ui::Hovered{false},
                     BackgroundColor{style::kScrollbarThumb}));
}

Entity spawn_message_frame(engine::Commands& commands, const assets::GameUiAssets& ui,
                           const chat::state::ChatState& chat) {
  Entity well;
  Entity view;
  Entity list;
  // A zero basis and a zero minimum height let the frame take whatever the chat panel has left,
  // however many messages it holds. Without them a long history could push the input bar out of
  // the panel. The well is captured because the scrollbar joins it in a second step, beside the
  // view.
  const Entity frame = spawn(
      commands,
      node({.width = pct(100),
            .min_height = px(0),
            .border = {px(2), px(2), px(2), px(0)},
            .flex_grow = 1,
            .flex_basis = px(0)},
           style::raised_bevel())
          .children(
              node({.width = pct(100), .height = pct(100), .padding = Edges::all(px(2))},
                   tiled(ui.background_light))
                  .children(
                      node({.width = pct(100), .height = pct(100), .border = Edges::all(px(1))},
                           style::raised_bevel())
                          .children(node({.width = pct(100),
                                          .height = pct(100),
                                          .border = Edges::all(px(1)),
                                          .flex_shrink = 0,
                                          .overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden}},
                                         style::sunken_bevel())
                                        .capture(well)
                                        .children(message_view(view, list))))));
  // The bar names the view, known only once the view is spawned.
  spawn(commands, existing(well).children(message_scrollbar(view)));

  // Only the active channel gets message rows; the others have just their tabs so far. Rows go in
  // stored order, so the last message ends up at the bottom, where the view opens. If no channel
  // has the active key, the list stays empty.
  for (const auto& channel : chat.channels) {
    if (!(channel.config.key == chat.active)) continue;
    for (const auto& message : channel.messages) {
      chat::messages::spawn_message_row(commands, list, message, chat.active.kind, chat.active.id,
                                        channel.config.color, ui.font_bold);
    }
    // One channel at most matches the active key, so the search can end here.
    break;
  }
  return frame;
}

Entity spawn_input_bar(engine::Commands& commands, const assets::GameUiAssets& ui) {
  engine::ui::TextInput input;
  input.prompt = "Type a message...";
  input.font = ui.font_bold;
  input.size = 12;
  input.weight = engine::text::FontWeight::Bold;
  input.color = style::kBrightText;
  // A sent line leaves the field, so the next Enter does not send it again.
  input.clear_on_submit = true;
  // The sunken field is 24 px high; 1 px of border and 3 px of padding on both sides leave exactly
  // the 16 px of the text input. Change one of these and the others must follow. The top border is
  // zero, as the bar sits directly under the message frame.
  return spawn(
      commands,
      node({.width = pct(100), .border = {px(2), px(2), px(0), px(2)}}, chat::input::ChatInputBar{},
           style::raised_bevel())
          .children(
              node({.width = pct(100), .height = pct(100), .padding = Edges::all(px(3))},
                   tiled(ui.background_light))
                  .children(node({.width = pct(100),
                                  .height = px(24),
                                  .padding = Edges::all(px(3)),
                                  .border = Edges::all(px(1))},
                                 style::sunken_bevel(), BackgroundColor{style::kFieldBackground})
                                .children(node({.width = pct(100), .height = px(16)},
                                               std::move(input), chat::input::ChatInputField{})))));
}

// Spawns strip, frame and input bar loose, then stacks them in a column. The strip and the input
// bar take their own heights out of the 170 px, and the frame grows into the rest.
// `kMinChatHeight` is the layout's floor, whatever height is set later.
Entity spawn_chat_panel(engine::Commands& commands, const assets::GameUiAssets& ui,
                        const chat::state::ChatState& chat) {
  const Entity tab_strip = spawn_tab_strip(commands, ui, chat);
  const Entity message_frame = spawn_message_frame(commands, ui, chat);
  const Entity input_bar = spawn_input_bar(commands, ui);
  return spawn(commands,
               node({.width = pct(100),
                     .height = px(170),
                     .min_height = px(game_overlay::kMinChatHeight),
                     .flex_direction = FlexDirection::Column},
                    chat::panel::ChatRoot{}, tiled(ui.background_dark))
                   .children(existing(tab_strip), existing(message_frame), existing(input_bar)));
}

Entity spawn_chat_handle(engine::Commands& commands, const assets::GameUiAssets& ui) {
  // Only 5 px high, so `flex_shrink` 0 matters: a crowded column could otherwise squeeze it until
  // it cannot be grabbed. The three pointer observers sit on the handle itself and pass hovering
  // and dragging on to the overlay code.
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

// Must run with `GameUiAssets`, `StatusAssets` and `CooldownAssets` in the world, as those are
// read without a test. Chat state, settings and the camera images may be missing, and the screen
// still builds.
void spawn_main_ui(engine::World& world) {
  engine::Commands& commands = world.commands();
  const auto& ui = world.res<assets::GameUiAssets>();
  const auto* found_chat = world.resource<chat::state::ChatState>();
  // A missing chat state becomes a default one, so the helpers below can take a plain reference
  // and need no null test. The settings are handled alike.
  const chat::state::ChatState chat = found_chat ? *found_chat : chat::state::ChatState{};
  const auto* found_settings = world.resource<settings::state::Settings>();
  const settings::state::Settings options =
      found_settings ? *found_settings : settings::state::Settings{};

  // Comes first because it yields the centre column. The pieces that follow are spawned without a
  // parent and are not part of the screen until they are adopted below.
  const Built built = spawn_panels(world, commands, ui);
  const Entity top = spawn_top_panel(world, commands, ui);
  const Entity cooldown_row = spawn_cooldown_cells(world, commands);
  // Takes the cooldown row as a child, so the row has to be spawned before this call.
  const Entity container = spawn_game_view(world, commands, ui, cooldown_row);
  const Entity action_strip = spawn_action_strip(commands, ui);

  const Entity chat_panel = spawn_chat_panel(commands, ui, chat);
  const Entity handle = spawn_chat_handle(commands, ui);
  // This list, not the order of the spawns above, sets the column from top to bottom: bars, game
  // view, handle, action strip, chat. Any piece left out would stay without a parent, outside the
  // root that is scoped to the game state.
  spawn(commands, existing(built.centre)
                      .children(existing(top), existing(container), existing(handle),
                                existing(action_strip), existing(chat_panel)));
  // Added straight to the view's container, placed 15 px from its left and 10 px from its top.
  // Being absolute, the readouts do not disturb the centring of the game picture. Both are spawned
  // whatever the settings say; these decide only which are shown at first.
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

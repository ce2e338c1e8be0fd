// The chat's tab strip and message list drawn with the real UI fonts and
// images: three tabs (active, unread, read) with their title colours, and a
// line too long for the list wrapped onto a second line in the tab's yellow.
#include <filesystem>
#include <string>

#include <engine/render/readback.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "engine/render/render_app.hpp"
#include "game_ui/assets.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/messages.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/chat/tabs.hpp"
#include "src/game_ui/in_game_piece_pixels.hpp"
#include "support/asset_set.hpp"

namespace {

using namespace render_tests;
using ::engine::ui::pct;
using ::engine::ui::px;
using game_ui::assets::GameUiAssets;
using test_support::shows;
namespace chat = game_ui::chat;

// Narrow enough that the long message below does not fit on one line; a wider target could end the
// wrapping that the test checks.
constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 160;

using ChatPanelPixels = game_ui_tests::InGamePiecePixels;

// Builds the panel's nodes by hand and lets the chat's own events fill them, then looks for the
// expected colours inside the rectangles that layout computed. The colours are searched for within
// an area, so small shifts of the glyphs do not matter.
TEST_F(ChatPanelPixels, ThreeTabsAndAWrappedLine) {
  const auto target = add_game_ui(kWidth, kHeight);
  // GameUiAssets is inserted in the first frame, so a step has to pass before it is read below.
  t.step();

  World& w = t.world();
  // This test builds the panel by itself, without the rest of the screen.
  without_main_ui();
  const auto& ui = w.res<GameUiAssets>();
  auto& commands = w.commands();
  ::engine::ui::Node root_node;
  root_node.style.width = pct(100);
  root_node.style.height = pct(100);
  root_node.style.flex_direction = ::engine::ui::FlexDirection::Column;
  const Entity root = commands.spawn(
      root_node, ::engine::ui::UiRenderLayer{1},
      ::engine::ui::UiImage{.image = ui.background_dark, .mode = ::engine::ui::ImageMode::Tile});
  ::engine::ui::Node strip_node;
  strip_node.style.width = pct(100);
  strip_node.style.height = px(22);
  strip_node.style.padding = ::engine::ui::Edges::axes(px(4), px(0));
  // Keeps the tabs at the left end of the strip and the channel buttons at the right.
  strip_node.style.justify_content = ::engine::ui::JustifyContent::SpaceBetween;
  const Entity strip = commands.spawn(strip_node);
  ::engine::ui::Node row_node;
  row_node.style.flex_grow = 1;
  // Tabs that do not fit are cut off at the row's edge instead of running over the buttons.
  row_node.style.overflow = {::engine::ui::OverflowAxis::Clip, ::engine::ui::OverflowAxis::Clip};
  // The events below carry no entity, so the chat has to find its places by marker components such
  // as this one.
  const Entity row = commands.spawn(row_node, chat::panel::TabsRow{});
  ::engine::ui::Node buttons_node;
  buttons_node.style.height = px(18);
  const Entity buttons = commands.spawn(buttons_node, chat::panel::ChannelButtons{});
  commands.add_child(strip, row);
  commands.add_child(strip, buttons);
  const auto& state = w.res<chat::state::ChatState>();
  // The Local tab is spawned here by hand because no OpenChannel is triggered for it; Trade and
  // Help get theirs through that event.
  commands.add_child(row, chat::tabs::spawn_tab_entity(commands, chat::state::ChannelKind::Local, 0,
                                                       "Local", true, false, ui));
  chat::tabs::add_channel_buttons(buttons, commands, state, ui);
  ::engine::ui::Node panel_node;
  panel_node.style.width = pct(100);
  panel_node.style.flex_grow = 1;
  panel_node.style.padding = ::engine::ui::Edges::axes(px(4), px(2));
  panel_node.style.flex_direction = ::engine::ui::FlexDirection::Column;
  panel_node.style.overflow = {::engine::ui::OverflowAxis::Visible,
                               ::engine::ui::OverflowAxis::Scroll};
  // Starts the panel scrolled to its end, where the newest message is.
  panel_node.scroll_position = {0, chat::messages::kScrollToEnd};
  const Entity panel =
      commands.spawn(panel_node, chat::panel::MessagePanel{}, ::engine::ui::Hovered{},
                     ::engine::ui::BackgroundColor{{0.198f, 0.202f, 0.206f, 1}});
  ::engine::ui::Node list_node;
  list_node.style.width = pct(100);
  list_node.style.flex_direction = ::engine::ui::FlexDirection::Column;
  // Without this the list would be squeezed to the panel's height; it has to keep its full height
  // for the panel to scroll.
  list_node.style.flex_shrink = 0;
  commands.add_child(panel, commands.spawn(list_node, chat::panel::MessageScroller{}));
  commands.add_child(root, strip);
  commands.add_child(root, panel);
  // The spawns and parent links above are only queued. They must be applied before the first
  // trigger, or its observers would find no row and no list.
  w.flush();

  // Flushes after each event, so the next one sees its effects: a channel is open before a message
  // is added to it.
  const auto trigger = [&](auto event) {
    w.commands().trigger(std::move(event));
    w.flush();
  };
  using chat::state::ChannelConfig;
  using chat::state::ChannelKey;
  trigger(chat::events::OpenChannel{
      ChannelConfig{"Trade", chat::state::kTabColor, ChannelKey::channel(1), true}});
  trigger(chat::events::OpenChannel{
      ChannelConfig{"Help", chat::state::kTabColor, ChannelKey::channel(2), true}});
  // Opening a channel makes it active, so Help would stay in front. Going back to Local gives the
  // three states: Local active, Trade about to get an unread message, Help with nothing new.
  trigger(chat::events::ActivateChannel{ChannelKey::local()});
  // Sent to Trade while Local is active, which is what turns its title red.
  trigger(
      chat::events::AppendChatMessage{"wts shield", "Rook", std::nullopt, ChannelKey::channel(1)});
  // Goes to the active channel, so it is drawn in the list; its length forces the wrap.
  trigger(
      chat::events::AppendChatMessage{"The wolves by the old mill have been restless since the "
                                      "storm, so keep to the road after dark.",
                                      "Bram", std::nullopt, ChannelKey::local()});

  // A picture taken earlier would lack the glyphs or the backgrounds, and the colour checks would
  // fail for that reason alone.
  ASSERT_TRUE(step_until([&] {
    return server().load_state(ui.font_bold) == assets::LoadState::Loaded &&
           server().load_state(ui.background_light) == assets::LoadState::Loaded &&
           server().load_state(ui.background_dark) == assets::LoadState::Loaded;
  }));
  // One more frame, so that the text is laid out and drawn with the font that has just loaded.
  t.step();
  const Image image = shot(target);
  // Saved before the checks, so that a failing one can name a picture to look at.
  const auto drawn = std::filesystem::temp_directory_path() / "velmoran_chat_panel.png";
  ASSERT_TRUE(write_png(drawn, image).has_value());

  // Titles: the active one near white, the unread one red, the read one grey.
  const auto title_rect = [&](const std::string& name) {
    auto titles = w.query<Entity, const chat::tabs::ChannelTabTitle, const ::engine::ui::UiText,
                          const ::engine::ui::ComputedNode>();
    for (auto [e, title, text, computed] : titles)
      if (text.text == name) return computed.rect();
    // No title of that name gives an empty rectangle.
    return ::engine::ui::Rect{};
  };
  EXPECT_TRUE(shows(image, title_rect("Local"), {242, 242, 242, 255})) << drawn;
  EXPECT_TRUE(shows(image, title_rect("Trade"), {217, 51, 51, 255})) << drawn;
  EXPECT_TRUE(shows(image, title_rect("Help"), {128, 128, 128, 255})) << drawn;
  // Help received no message, so the unread red must not show in its title.
  EXPECT_FALSE(shows(image, title_rect("Help"), {217, 51, 51, 255}, 30)) << drawn;

  // The long line wraps beside its stamp and speaker, which keep one line:
  // its text node is two lines high with yellow on both.
  ::engine::ui::Rect line{};
  // The rectangle stays empty if the message is not found; its height is then 0 and the assertion
  // below ends the test.
  for (auto [e, text, computed] :
       w.query<Entity, const ::engine::ui::UiText, const ::engine::ui::ComputedNode>()) {
    if (text.text.starts_with("The wolves")) line = computed.rect();
    // The row stretches them to its height; below their first line they are empty.
    if (text.text == "Bram: " || text.text.starts_with("[")) {
      // Skips the first 16 pixels, the height of one line. In a row 32 high this leaves the lower
      // 16, where yellow would mean that the stamp or the speaker had wrapped too.
      const auto r = computed.rect();
      EXPECT_FALSE(shows(image, {{r.min.x, r.min.y + 16}, r.max}, {240, 240, 0, 255}, 60))
          << text.text;
    }
  }
  const float height = line.max.y - line.min.y;
  // One line is about 16 high, so more than 20 means the text took a second line.
  ASSERT_GT(height, 20.0f) << drawn;
  // Splits the text between its two lines: a node from y 50 to 82 is 32 high and is cut at 66.
  // Yellow is then required in both halves, so a node that is tall but drawn on one line only
  // would fail.
  const float middle = line.min.y + height / 2;
  EXPECT_TRUE(shows(image, {line.min, {line.max.x, middle}}, {240, 240, 0, 255})) << drawn;
  EXPECT_TRUE(shows(image, {{line.min.x, middle}, line.max}, {240, 240, 0, 255})) << drawn;
}

}  // namespace

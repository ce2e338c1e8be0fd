// The in-game screen's layout rules: the game view keeps 15 : 11 in whatever
// room its container gets, the fixed parts keep their sizes down to the
// smallest window, the chat handle drags the chat panel within its bounds,
// the docks of each new screen take fresh ids, and the chat panel opens on
// the active tab's messages.
#include <limits>

#include <gtest/gtest.h>

#include <engine/ecs/hierarchy.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

#include "game_ui/action_bar/plugin.hpp"
#include "game_ui/chat/panel.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/game_overlay.hpp"
#include "game_ui/leftpanel.hpp"
#include "game_ui/main_ui.hpp"
#include "game_ui/rightpanel.hpp"
#include "game_ui/toppanel.hpp"
#include "game_ui/window/components.hpp"
#include "player/interaction/mode.hpp"
#include "src/game_ui/hud/hud_app.hpp"

namespace {

using namespace hud_tests;
using game_ui::game_overlay::dragged_chat_height;
using game_ui::game_overlay::GameViewport;
using game_ui::game_overlay::GameViewportBorder;
using game_ui::game_overlay::GameViewportContainer;
using game_ui::game_overlay::viewport_frame_size;

// The frame gets the container less 8 px on each axis, cut to 15 : 11. A 640 x 308 container
// leaves 632 x 300: a height of 300 wants a width of 409.1, which fits. A 400 x 600 one leaves 392
// x 592: the width is the limit and the height comes out as 287.5.
TEST(GameViewSizing, TheLargestFifteenByElevenViewInsideTheFrame) {
  struct Case {
    const char* name;
    engine::ui::Size container;
    engine::ui::Size frame;
  };
  const Case cases[] = {
      {"the container's minimum", {308, 228}, {300, 220}},
      {"wider than the view: height decides", {640, 308}, {300 * 15.0f / 11.0f, 300}},
      {"taller than the view: width decides", {400, 600}, {392, 392 * 11.0f / 15.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frame = viewport_frame_size(c.container);
    EXPECT_FLOAT_EQ(frame.width, c.frame.width);
    EXPECT_FLOAT_EQ(frame.height, c.frame.height);
  }
}

// The results follow current - dy, held between 80 and chat + container - 228, where 228 is the
// height the container must keep. Dragging up has a negative dy: 170 + 50 = 220, under the limit
// of 342. In the last case the limit is 80 + 100 - 228 = -48, so 80 wins.
TEST(ChatHandle, DragsTheChatWithinItsBounds) {
  struct Case {
    const char* name;
    float current, dy, chat, container;
    float want;
  };
  const Case cases[] = {
      {"up grows the chat", 170, -50, 170, 400, 220},
      {"down shrinks it", 170, 30, 170, 400, 140},
      {"never below 80", 170, 130, 170, 400, 80},
      {"up stops where the view container keeps 228", 170, -500, 170, 400, 170 + 400 - 228},
      {"a container at its minimum lets the chat grow no more", 170, -20, 170, 228, 170},
      {"a maximum below 80 is raised to 80", 80, -10, 80, 100, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(dragged_chat_height(c.current, c.dy, c.chat, c.container), c.want);
  }
}

TEST(InGameScreen, FixedPartsKeepTheirSizesInAnyWindow) {
  struct Case {
    const char* name;
    float width, height;
    float chat;
  };
  // In the smallest window the chat panel gives way down to its 80 px.
  const Case cases[] = {{"the first window", 1280, 720, 170},
                        {"the smallest window", 668, 405, 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HudApp hud(c.width, c.height);
    EXPECT_FLOAT_EQ(hud.size_of<game_ui::leftpanel::LeftPanel>().width, 180);
    EXPECT_FLOAT_EQ(hud.size_of<game_ui::rightpanel::RightPanel>().width, 180);
    EXPECT_FLOAT_EQ(hud.size_of<game_ui::toppanel::TopPanel>().height, 50);
    EXPECT_FLOAT_EQ(hud.size_of<game_ui::action_bar::ActionBarRoot>().height, 42);
    EXPECT_FLOAT_EQ(hud.size_of<game_ui::chat::panel::ChatRoot>().height, c.chat);

    // The frame keeps 15 : 11 and fills its container, less its 2 px
    // margins, along one axis; the view lies inside its border and padding.
    const auto container = hud.size_of<GameViewportContainer>();
    EXPECT_GE(container.width, 308);
    EXPECT_GE(container.height, 228);
    const auto frame = hud.size_of<GameViewportBorder>();
    const auto view = hud.size_of<GameViewport>();
    EXPECT_NEAR(frame.width, view.width + 4, 0.01);
    EXPECT_NEAR(frame.width / frame.height, 15.0f / 11.0f, 0.005)
        << "the layout rounds to whole pixels";
    // The smaller of the two gaps belongs to the axis that limits the view; there the 8 px are
    // left over, while the other axis may have more to spare.
    EXPECT_NEAR(std::min(container.width - frame.width, container.height - frame.height), 8, 0.01);
  }
}

// The width adds up exactly: 180 + 308 + 180 = 668. A frame of 300 x 220 is 15 : 11 with a unit of
// 20, so at the minimum both axes are filled and neither has room to spare.
TEST(InGameScreen, TheSmallestWindowGivesTheGameViewItsMinimum) {
  HudApp hud(668, 405);
  const auto container = hud.size_of<GameViewportContainer>();
  EXPECT_FLOAT_EQ(container.width, 308);
  EXPECT_FLOAT_EQ(container.height, 228);
  const auto frame = hud.size_of<GameViewportBorder>();
  EXPECT_FLOAT_EQ(frame.width, 300);
  EXPECT_FLOAT_EQ(frame.height, 220);
}

TEST(InGameScreen, AResizedWindowResizesTheGameView) {
  HudApp hud(1280, 720);
  const auto before = hud.size_of<GameViewport>();
  hud.world().insert_resource(engine::ui::UiViewport{{1000, 900}, 1});
  // The view is sized from the layout of an earlier frame, so after a single frame it would still
  // fit the old window.
  hud.t.step_frames(3);
  EXPECT_NE(hud.size_of<GameViewport>().width, before.width);
  const auto frame = hud.size_of<GameViewportBorder>();
  EXPECT_NEAR(frame.width / frame.height, 15.0f / 11.0f, 0.005)
      << "the layout rounds to whole pixels";
}

// Starts from the chat's 170 px in this window; 60 px up makes 230, and what the chat gains the
// game view's container loses.
TEST(ChatHandle, ADragUpGrowsTheChatAndShrinksTheView) {
  HudApp hud(1280, 720);
  // The window whose pointer icon the handle sets.
  hud.world().insert_resource(engine::PrimaryWindow{.width = 1280, .height = 720});
  hud.t.step();
  const auto view_before = hud.size_of<GameViewport>();
  const Entity handle = [&] {
    // The handle is the centre column's third child.
    const Entity container = hud.single<GameViewportContainer>();
    const Entity column = hud.world().get<engine::ChildOf>(container)->parent;
    // The index depends on the order of the column's children; a part added above the handle means
    // changing it here and in the next test.
    return (*hud.world().children(column))[2];
  }();
  const auto [x, y] = hud.centre(handle);
  hud.move(x, y);
  EXPECT_EQ(hud.world().res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::RowResize);
  hud.press();
  hud.move(x, y - 60);
  hud.release();
  hud.t.step_frames(3);
  EXPECT_FLOAT_EQ(hud.size_of<game_ui::chat::panel::ChatRoot>().height, 230);
  EXPECT_LT(hud.size_of<GameViewport>().height, view_before.height);
  // Near the window's top the pointer is off the handle, and with the drag ended the ordinary icon
  // comes back.
  hud.move(x + 300, 10);
  EXPECT_EQ(hud.world().res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Default);
}

// The same hover as in the test before, but in targeting mode: leaving the handle must not fall
// back to the default icon, or the pointer would no longer show that a target is being chosen.
TEST(ChatHandle, LeavingItWhileTargetingGivesBackTheCrosshair) {
  using player::interaction::mode::InteractionMode;
  HudApp hud(1280, 720);
  hud.world().insert_resource(engine::PrimaryWindow{.width = 1280, .height = 720});
  hud.world().insert_resource(InteractionMode{InteractionMode::Targeting{}});
  hud.world().res_mut<engine::PrimaryWindow>().edit().cursor_icon = engine::SystemCursor::Crosshair;
  hud.t.step();
  const Entity container = hud.single<GameViewportContainer>();
  const Entity column = hud.world().get<engine::ChildOf>(container)->parent;
  const auto [x, y] = hud.centre((*hud.world().children(column))[2]);
  hud.move(x, y);
  EXPECT_EQ(hud.world().res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::RowResize);
  hud.move(x + 300, 10);
  EXPECT_EQ(hud.world().res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Crosshair);
}

// If the first screen took ids n and n + 1, the second must take n + 2 and n + 3: the ids of a
// screen that is gone are not used again.
TEST(InGameScreen, EachScreenTakesTwoNewDockIdsLeftFirst) {
  HudApp hud;
  const auto docks = [&] {
    // Id, index and whether the dock is the right one, in the order the query yields them. Nothing
    // is sorted, so the checks below also rely on the left dock coming first.
    std::vector<std::tuple<game_ui::window::DockId, std::size_t, bool>> out;
    for (auto [e, dock, index] :
         hud.world()
             .query<Entity, const game_ui::window::UIWindowDock, const game_ui::window::Index>()) {
      out.emplace_back(dock.id, index.value,
                       hud.world().has<game_ui::rightpanel::RightPanelDock>(e));
    }
    return out;
  };
  const auto first = docks();
  ASSERT_EQ(first.size(), 2u);
  hud.enter(core::GameState::LoginScreen);
  EXPECT_TRUE(docks().empty()) << "the screen goes with the game";
  hud.enter(core::GameState::InGame);
  const auto second = docks();
  ASSERT_EQ(second.size(), 2u);
  const auto [left_id, left_index, left_marked] = second[0];
  const auto [right_id, right_index, right_marked] = second[1];
  EXPECT_EQ(left_id.value, std::get<0>(first[1]).value + 1);
  EXPECT_EQ(right_id.value, left_id.value + 1);
  EXPECT_EQ(left_index, 1u);
  EXPECT_FALSE(left_marked);
  EXPECT_EQ(right_index, 0u);
  EXPECT_TRUE(right_marked);
}

TEST(InGameScreen, PressesOnTheCooldownCellsReachTheGameView) {
  HudApp hud;
  const Entity view = hud.single<GameViewport>();
  auto presses = std::make_shared<int>(0);
  // The observer sits on the game view itself, so a count here means that the press got past the
  // cells lying over the view.
  hud.world().observe<engine::ui::Pointer<engine::ui::Press>>(
      view, [presses](World&, engine::On<engine::ui::Pointer<engine::ui::Press>>&) { ++*presses; });
  // With a scale of 1, computed positions can be used as pointer positions directly. 10 px in from
  // the corner is 6 px past where the cells begin.
  const auto& frame = hud.computed(hud.single<GameViewportBorder>());
  // The cells sit 4 px in from the frame's bottom-left corner.
  hud.move(frame.position.x + 10, frame.position.y + frame.size.height - 10);
  hud.press();
  hud.release();
  EXPECT_EQ(*presses, 1);
}

}  // namespace

namespace {

using game_ui::chat::state::ChannelKey;
using game_ui::chat::state::ChannelKind;
using game_ui::chat::state::ChatState;

TEST(InGameScreen, TheChatPanelShowsTheTabsAndTheActiveTabsMessages) {
  using game_ui::chat::state::StoredMessage;
  struct Case {
    const char* name;
    ChannelKey active;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"the local tab, oldest first", ChannelKey::local(), {"first", "second"}},
      {"a channel", {ChannelKind::Channel, 4}, {"trade"}},
      {"no tab of that key", {ChannelKind::Private, 1}, {}},
  };
  const auto line = [](const char* text, const char* speaker, ChannelKey key, std::uint64_t id) {
    return StoredMessage{text, std::string(speaker), std::nullopt, key, {}, id};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HudApp hud;
    auto& w = hud.world();
    // HudApp has built a screen already, from the chat state it started with. Leaving the game and
    // coming back builds a new one, and the state put in between is what that one opens with.
    hud.enter(core::GameState::Connecting);
    ChatState chat;
    // The default state already holds a first channel, used here as the local tab; the trade tab
    // is added after it, which makes two tabs.
    chat.channels.front().messages = {line("first", "Ada", ChannelKey::local(), 0),
                                      line("second", "Bo", ChannelKey::local(), 1)};
    const ChannelKey trade{ChannelKind::Channel, 4};
    chat.channels.push_back(
        {{"Trade", {1, 1, 1, 1}, trade, true}, {line("trade", "Cy", trade, 0)}, 1, false, true});
    chat.active = c.active;
    w.insert_resource(chat);
    hud.enter(core::GameState::InGame);

    const Entity tabs = hud.single<game_ui::chat::panel::TabsRow>();
    // Two tabs in each case, even when the active key matches neither.
    ASSERT_EQ(w.children(tabs)->size(), 2u);
    const Entity list = hud.single<game_ui::chat::panel::MessageScroller>();
    // Each row ends with its text; the stamp and speaker come before it.
    std::vector<std::string> rows;
    // A list without messages may have no children at all, which comes back as null; rows then
    // stays empty, as the third case expects.
    if (const auto* kids = w.children(list)) {
      for (const Entity row : *kids) {
        const auto* parts = w.children(row);
        ASSERT_TRUE(parts && !parts->empty());
        rows.push_back(w.get<engine::ui::UiText>(parts->list.back())->text);
      }
    }
    EXPECT_EQ(rows, c.rows);
    // The largest float lies past the end of any content, so it means the bottom without knowing
    // how tall the messages are.
    EXPECT_EQ(w.get<engine::ui::Node>(hud.single<game_ui::chat::panel::MessagePanel>())
                  ->scroll_position.y,
              std::numeric_limits<float>::max())
        << "opens at the bottom";
  }
}

}  // namespace

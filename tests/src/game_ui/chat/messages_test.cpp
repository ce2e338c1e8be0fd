/*
 * Checks the rows of the chat message list and its scroll position as lines arrive, tabs change
 * and the wheel turns. The fixture builds a small scrolling view holding a column, and the tests
 * act on it through chat events and wheel input. They then read back the row texts, the view's
 * scroll position and the active channel's pinned flag from the chat state. The fixed view size
 * and row height make every expected scroll position simple arithmetic: rows times 16, less 100.
 */
#include "game_ui/chat/messages.hpp"
#include "game_ui/chat/panel.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>

#include "../toolkit_app.hpp"
#include "game_ui/chat/state.hpp"

namespace chat_tests {
namespace {

using engine::Entity;
using engine::ui::Node;
using engine::ui::pct;
using engine::ui::px;
using engine::ui::UiText;
using game_ui::chat::events::ActivateChannel;
using game_ui::chat::events::AppendChatMessage;
using game_ui::chat::events::OpenChannel;
using game_ui::chat::messages::ChatMessageNode;
using game_ui::chat::messages::kScrollToEnd;
using game_ui::chat::panel::MessagePanel;
using game_ui::chat::panel::MessageScroller;
using game_ui::chat::state::ChannelConfig;
using game_ui::chat::state::ChannelKey;
using game_ui::chat::state::ChatState;
using game_ui::chat::state::kTabColor;

/// The game's UI with a 300 x 100 message list at the window's top left
/// (fixed-width text: 16 px a row).
struct ListApp {
  ListApp() {
    app.without_main_ui();
    panel = app.build([](engine::Commands& commands) {
      Node view;
      view.style.width = px(300);
      view.style.height = px(100);
      view.style.flex_direction = engine::ui::FlexDirection::Column;
      view.style.overflow = {engine::ui::OverflowAxis::Visible, engine::ui::OverflowAxis::Scroll};
      // Starts at the sentinel for the end, not at a measured offset; it stays in the field as it
      // is until something such as the wheel replaces it with a real position.
      view.scroll_position = {0, kScrollToEnd};
      const Entity panel = commands.spawn(MessagePanel{}, std::move(view), engine::ui::Hovered{});
      Node column;
      column.style.width = pct(100);
      column.style.flex_direction = engine::ui::FlexDirection::Column;
      // Without this the column could be squeezed to the height of the view, and there would be
      // nothing left to scroll.
      column.style.flex_shrink = 0;
      commands.add_child(panel, commands.spawn(MessageScroller{}, std::move(column)));
      return panel;
    });
  }

  // Flushing applies the event at once, and the step then lets the systems and the layout react,
  // so callers can read rows and scroll straight after.
  template <class E>
  void trigger(E event) {
    app.world().commands().trigger(std::move(event));
    app.world().flush();
    app.t.step();
  }
  // Each line gets its own trigger and frame, so rows are added one by one as in play. Numbering
  // restarts at 0 on every call.
  void lines(int count, ChannelKey key = ChannelKey::local()) {
    for (int i = 0; i < count; ++i)
      trigger(AppendChatMessage{"line " + std::to_string(i), "Odo", std::nullopt, key});
  }

  /// Each row's texts joined, top to bottom.
  std::vector<std::string> rows() {
    // A bar after every text shows where one ends: a spoken line reads "[00:00] |Odo: |hello|",
    // and a line without a speaker has one part fewer.
    std::vector<std::string> out;
    for (Entity row : app.find<ChatMessageNode>(panel)) {
      std::string joined;
      for (Entity text : app.find<UiText>(row)) joined += app.world().get<UiText>(text)->text + "|";
      out.push_back(joined);
    }
    return out;
  }
  float scroll() { return app.world().get<Node>(panel)->scroll_position.y; }
  void set_scroll(float y) { app.world().get_mut<Node>(panel).edit().scroll_position.y = y; }
  // Reads the flag of whichever tab is active at the moment, and needs that tab to exist, as the
  // lookup is dereferenced unchecked.
  bool pinned() {
    return app.world().res<ChatState>().find(app.world().res<ChatState>().active)->pinned;
  }
  // A positive amount scrolls towards the top. The pointer must already be over the panel, which
  // the tests arrange with move().
  void wheel(float y, engine::MouseScrollUnit unit = engine::MouseScrollUnit::Line) {
    app.send(engine::MouseWheel{unit, 0, y});
    app.t.step();
  }

  toolkit_tests::ToolkitApp app;
  Entity panel;
};

// Cuts the time, which changes from run to run: "[00:00] |Odo: |hello|" becomes "|Odo: |hello|".
// The row must contain "] ".
std::string stamp_free(std::string row) { return row.substr(row.find("] ") + 2); }

TEST(ChatMessageList, RowsShowStampSpeakerAndTextInTheirColours) {
  ListApp list;
  list.trigger(AppendChatMessage{"hello", "Odo", std::nullopt, ChannelKey::local()});
  list.trigger(AppendChatMessage{"You see a sword.", std::nullopt, engine::Color{0, 0.5f, 0, 1},
                                 ChannelKey::local()});
  const auto rows = list.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(stamp_free(rows[0]), "|Odo: |hello|");
  EXPECT_EQ(stamp_free(rows[1]), "|You see a sword.|");
  // Compares lengths only, which pins the width of the stamp without depending on the hour.
  EXPECT_EQ(rows[0].size(), std::string("[00:00] |Odo: |hello|").size());
  EXPECT_EQ(rows[0][0], '[');

  const auto row_entities = list.app.find<ChatMessageNode>(list.panel);
  const auto colours = [&](Entity row) {
    std::vector<engine::Color> out;
    for (Entity text : list.app.find<UiText>(row))
      out.push_back(list.app.world().get<UiText>(text)->color);
    return out;
  };
  // Stamp, speaker and text make three parts in the default colour; the line without a speaker has
  // two, both in the colour it was given.
  EXPECT_EQ(colours(row_entities[0]), (std::vector<engine::Color>(3, kTabColor)));
  EXPECT_EQ(colours(row_entities[1]),
            (std::vector<engine::Color>(2, engine::Color{0, 0.5f, 0, 1})));
}

TEST(ChatMessageList, OnlyTheActiveTabHasRowsAndActivationShowsAllItsLines) {
  ListApp list;
  list.trigger(OpenChannel{ChannelConfig{"Trade", kTabColor, ChannelKey::channel(5), true}});
  // Puts the local tab in front again, so the two channel lines that follow are stored without
  // getting rows.
  list.trigger(ActivateChannel{ChannelKey::local()});
  list.lines(2, ChannelKey::channel(5));
  list.lines(1);
  EXPECT_EQ(list.rows().size(), 1u);
  // Moves away from the end first, so that finding the sentinel after activation proves that
  // activation set it.
  list.set_scroll(0);
  list.trigger(ActivateChannel{ChannelKey::channel(5)});
  const auto rows = list.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(stamp_free(rows[0]), "|Odo: |line 0|");
  EXPECT_EQ(stamp_free(rows[1]), "|Odo: |line 1|");
  EXPECT_EQ(list.scroll(), kScrollToEnd);
}

TEST(ChatMessageList, TheOldestRowGoesWhenItsLineIsTrimmed) {
  ListApp list;
  list.app.world().res_mut<ChatState>().edit().max_messages = 3;
  list.lines(4);
  const auto rows = list.rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(stamp_free(rows[0]), "|Odo: |line 1|");
  EXPECT_EQ(stamp_free(rows[2]), "|Odo: |line 3|");
}

TEST(ChatMessageList, TheWheelScrollsAndPinsWithinFourPixelsOfTheEnd) {
  ListApp list;
  list.lines(10);  // 160 px of rows in a 100 px view: the end is at 60
  // The middle of the 300 x 100 view, so that the wheel events go to the list.
  list.app.move(150, 50);
  EXPECT_EQ(list.scroll(), kScrollToEnd);
  struct Step {
    float amount;
    engine::MouseScrollUnit unit;
    float position;
    bool pinned;
  };
  using enum engine::MouseScrollUnit;
  // Each step starts where the one before ended: 60 - 12 = 48, then 48 + 9 = 57, then 57 + 3 = 60.
  // Ten lines are 120 px and stop at 0; twenty lines down are 240 px and stop at 60.
  const Step steps[] = {
      {1, Line, 60, true},    // from beyond the end the first step lands on it
      {1, Line, 48, false},   // one line is 12 px
      {-9, Pixel, 57, true},  // pixels move 1:1; 3 px from the end pins
      {-3, Pixel, 60, true}, {10, Line, 0, false},  // never above the top
      {-20, Line, 60, true},                        // never beyond the end
  };
  for (const Step& s : steps) {
    list.wheel(s.amount, s.unit);
    EXPECT_FLOAT_EQ(list.scroll(), s.position) << s.amount;
    EXPECT_EQ(list.pinned(), s.pinned) << s.amount;
  }
}

TEST(ChatMessageList, APinnedTabFollowsNewLinesAndAnUnpinnedOneStays) {
  ListApp list;
  list.lines(10);
  list.app.move(150, 50);
  // The first notch turns the sentinel into the real end at 60, which still counts as pinned; it
  // takes the second, to 48, to unpin.
  list.wheel(1);
  list.wheel(1);
  ASSERT_FALSE(list.pinned());
  // Takes the pointer off the list before new lines arrive.
  list.app.move(500, 500);
  list.lines(1);
  EXPECT_FLOAT_EQ(list.scroll(), 48);
  // Activating the tab that is already active pins it again, so the next line is followed to the
  // end.
  list.trigger(ActivateChannel{ChannelKey::local()});
  list.lines(1);
  EXPECT_EQ(list.scroll(), kScrollToEnd);
}

TEST(ChatMessageList, AShortListCountsAsUnpinnedAtTheTop) {
  ListApp list;
  list.lines(2);  // 32 px of rows: the end lies at -68
  list.app.move(150, 50);
  list.wheel(-1);
  // The end is 2 x 16 - 100 = -68, and scrolling down from the sentinel lands there, which counts
  // as pinned.
  EXPECT_FLOAT_EQ(list.scroll(), -68);
  EXPECT_TRUE(list.pinned());
  list.wheel(1);
  // Scrolling up stops at 0, which is 68 px from the end and far outside the four-pixel range, so
  // the tab unpins although all its rows fit.
  EXPECT_FLOAT_EQ(list.scroll(), 0);
  EXPECT_FALSE(list.pinned());
}

}  // namespace
}  // namespace chat_tests

/*
 * Checks the chat model at two levels: plain ChatState values for keys, partner names and clock
 * text, and a ChatApp for what chat events do to the state. In the second kind a test triggers an
 * event, then compares the log of announcements and server messages with an exact ordered list,
 * and last reads the tabs. Reading the log also empties it, so a bare log() call throws away the
 * entries of the setup. Log entries name a tab as kind:id, so 0:0 is Local and 1:5 is channel 5.
 */
#include "game_ui/chat/state.hpp"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/testing/run_system.hpp>

#include "chat_app.hpp"

namespace chat_tests {
namespace {

using game_ui::chat::state::ArrivalTime;
using game_ui::chat::state::ChannelKind;
using game_ui::chat::state::kTabColor;
using Log = std::vector<std::string>;

TEST(ChatState, FreshStateHasOnlyTheLocalTabActiveAndPinned) {
  const ChatState chat;
  ASSERT_EQ(chat.channels.size(), 1u);
  const auto& local = chat.channels[0];
  EXPECT_EQ(local.config.name, "Local");
  EXPECT_EQ(local.config.color, (engine::Color{0.94f, 0.94f, 0.0f, 1.0f}));
  EXPECT_FALSE(local.config.closable);
  EXPECT_TRUE(local.pinned);
  EXPECT_FALSE(local.unread);
  EXPECT_EQ(chat.active, ChannelKey::local());
  EXPECT_EQ(chat.max_messages, 500u);
}

// The id counts only for channels and private chats. A Local key equals local() even with id 3,
// while channel 3 and private chat 3 stay apart because their kinds differ.
TEST(ChatState, KeysCompareByKindAndIdExceptLocal) {
  EXPECT_EQ((ChannelKey{ChannelKind::Local, 3}), ChannelKey::local());
  EXPECT_NE(ChannelKey::channel(3), ChannelKey::private_chat(3));
  EXPECT_NE(ChannelKey::channel(3), ChannelKey::channel(4));
  EXPECT_EQ(ChannelKey::private_chat(4), ChannelKey::private_chat(4));
}

// The rows share one ChatState and depend on their order: a name not seen before takes the next
// index, a known one gives back its old index. "Mira" takes 0 and its two other spellings find it,
// "Mirax" takes 1, and the two accented names take 2 and 3. The last row folds LAN to lan and so
// lands on 2 again.
TEST(ChatState, PrivateTabsAreFoundByAsciiCaseFold) {
  ChatState chat;
  struct Case {
    const char* name;
    std::uint16_t index;
  };
  const Case cases[] = {
      {"Mira", 0},
      {"MIRA", 0},
      {"mira", 0},
      {"Mirax", 1},
      // Only A to Z fold: a non-ASCII letter in another case is another name.
      {"\xC3\x89lan", 2},
      {"\xC3\xA9lan", 3},
      {"\xC3\x89LAN", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(chat.pm_tab(c.name), c.index) << c.name;
  // The spelling that came first is the one kept; later spellings add no entry.
  EXPECT_EQ(chat.pm_names,
            (std::vector<std::string>{"Mira", "Mirax", "\xC3\x89lan", "\xC3\xA9lan"}));
}

// A partner's index must fit in 16 bits. With 65536 names the indices 0 to 65535 are all taken;
// the next would be 65536, which wraps to 0 and would put the stranger's lines in the first
// partner's tab.
TEST(ChatState, PmTabRefusesAPartnerBeyondSixteenBitsInsteadOfWrapping) {
  ChatState chat;
  chat.pm_names.resize(65536);
  // Each name is distinct, so the lookup of "p65535" has to reach the last slot.
  for (std::size_t i = 0; i < chat.pm_names.size(); ++i) chat.pm_names[i] = "p" + std::to_string(i);
  EXPECT_EQ(chat.pm_tab("p65535"), 65535);
  EXPECT_EQ(chat.pm_tab("stranger"), std::nullopt);
  EXPECT_EQ(chat.pm_names.size(), 65536u);
}

// The offset is added to the UTC arrival time and the seconds are dropped, not rounded: 23:30:59
// reads 23:30. An offset of 45 minutes gives 00:15:59 on the next day, shown as 00:15.
TEST(ChatState, ClockTextIsLocalTimeWithMidnightRollOver) {
  using namespace std::chrono;
  const auto at = sys_days{2026y / 12 / 17} + 23h + 30min + 59s;
  struct Case {
    seconds offset;
    const char* text;
  };
  const Case cases[] = {
      {0s, "23:30"}, {hours{1}, "00:30"}, {-hours{5}, "18:30"}, {minutes{45}, "00:15"}};
  for (const Case& c : cases)
    EXPECT_EQ((ArrivalTime{time_point_cast<system_clock::duration>(at), c.offset}.clock_text()),
              c.text);
}

TEST(ChatModel, OpeningActivatesBeforeAnnouncingAndReopeningOnlyActivates) {
  ChatApp app;
  app.trigger(events::OpenChannel{channel_config(5, "Trade")});
  // The model's own announcements run before the server is told.
  EXPECT_EQ(app.log(), (Log{"activate 1:5", "opened", "send OpenChannel { channel: 5 }"}));
  ASSERT_EQ(app.chat().channels.size(), 2u);
  EXPECT_EQ(app.chat().active, ChannelKey::channel(5));

  // Local is made active first, so that the second open has a tab change to announce.
  app.trigger(events::ActivateChannel{ChannelKey::local()});
  app.log();
  app.trigger(events::OpenChannel{channel_config(5, "Renamed")});
  EXPECT_EQ(app.log(), (Log{"activate 1:5", "send OpenChannel { channel: 5 }"}));
  EXPECT_EQ(app.chat().channels.size(), 2u);
  // An open for a tab that exists leaves its config alone, so the new name is not taken over.
  EXPECT_EQ(app.chat().channels[1].config.name, "Trade");
}

// Registers the two plugins in both orders and expects the same log, so the order of model and
// reactions must not rest on which plugin was added first.
TEST(ChatModel, RunsBeforeTheReactionsWhicheverPluginRegistersFirst) {
  using game_ui::chat::ChatModelPlugin;
  using game_ui::chat::ChatReactionsPlugin;
  struct Case {
    const char* what;
    AddChat add;
  };
  const Case cases[] = {
      {"model first",
       [](engine::App& a) { a.add_plugins(ChatModelPlugin{}, ChatReactionsPlugin{}); }},
      {"reactions first",
       [](engine::App& a) { a.add_plugins(ChatReactionsPlugin{}, ChatModelPlugin{}); }},
  };
  for (const Case& c : cases) {
    ChatApp app(c.add);
    app.trigger(events::OpenChannel{channel_config(5, "Trade")});
    EXPECT_EQ(app.log(), (Log{"activate 1:5", "opened", "send OpenChannel { channel: 5 }"}))
        << c.what;
    // Channel 5 is active here, so its closing activates Local before the close is announced, and
    // the server hears of it last.
    app.trigger(events::CloseChannel{ChannelKey::channel(5)});
    EXPECT_EQ(app.log(), (Log{"activate 0:0", "closed", "send CloseChannel { channel: 5 }"}))
        << c.what;
  }
}

// Each case starts with three tabs: Local, Trade and Mira. Only closing the active tab moves the
// activation, and it goes to Local. Closing a private tab sends nothing to the server, Local
// cannot be closed, and a channel without a tab still has its close sent.
TEST(ChatModel, ClosingFollowsTheClosedTabsPlace) {
  struct Case {
    const char* what;
    ChannelKey active;
    ChannelKey closed;
    Log log;
    std::size_t tabs_left;
    ChannelKey active_after;
  };
  const Case cases[] = {
      {"active tab",
       ChannelKey::private_chat(0),
       ChannelKey::private_chat(0),
       {"activate 0:0", "closed"},
       2,
       ChannelKey::local()},
      {"inactive tab",
       ChannelKey::channel(5),
       ChannelKey::private_chat(0),
       {"closed"},
       2,
       ChannelKey::channel(5)},
      {"local tab", ChannelKey::local(), ChannelKey::local(), {}, 3, ChannelKey::local()},
      {"unknown tab",
       ChannelKey::local(),
       ChannelKey::channel(9),
       {"send CloseChannel { channel: 9 }"},
       3,
       ChannelKey::local()},
  };
  for (const Case& c : cases) {
    ChatApp app;
    // Key private_chat(0) is an index into pm_names, so the name has to be there before the tab is
    // opened.
    app.world().res_mut<ChatState>().edit().pm_names = {"Mira"};
    app.trigger(events::OpenChannel{channel_config(5, "Trade")});
    app.trigger(
        events::OpenChannel{ChannelConfig{"Mira", kTabColor, ChannelKey::private_chat(0), true}});
    // Opening made Mira the active tab; this puts the case's own starting tab in its place.
    app.trigger(events::ActivateChannel{c.active});
    app.log();
    app.trigger(events::CloseChannel{c.closed});
    EXPECT_EQ(app.log(), c.log) << c.what;
    EXPECT_EQ(app.chat().channels.size(), c.tabs_left) << c.what;
    EXPECT_EQ(app.chat().active, c.active_after) << c.what;
  }
}

// The 500 lines of the setup take ids 0 to 499. The next one gets id 500 and pushes out id 0,
// which leaves 1 to 500 in the tab and 501 as the next id.
TEST(ChatModel, TheFiveHundredAndFirstLineTrimsTheOldestBeforeItIsAnnounced) {
  ChatApp app;
  for (int i = 0; i < 500; ++i) app.trigger(events::AppendChatMessage{std::to_string(i)});
  app.log();
  app.trigger(events::AppendChatMessage{"500", std::nullopt, std::nullopt, ChannelKey::local()});
  EXPECT_EQ(app.log(), (Log{"trimmed 0:0 0", "appended 0:0 500"}));
  const auto& local = app.chat().channels[0];
  ASSERT_EQ(local.messages.size(), 500u);
  EXPECT_EQ(local.messages.front().id, 1u);
  EXPECT_EQ(local.messages.back().id, 500u);
  EXPECT_EQ(local.next_id, 501u);
}

// With room for two lines, four appends to Local hand out ids 0 to 3 and keep 2 and 3. Trade
// starts from 0 regardless of what Local has used.
TEST(ChatModel, IdsAreNeverReusedWithinATabButTabsCountApart) {
  ChatApp app;
  app.world().res_mut<ChatState>().edit().max_messages = 2;
  app.trigger(events::OpenChannel{channel_config(5, "Trade")});
  for (int i = 0; i < 4; ++i)
    app.trigger(events::AppendChatMessage{"x", std::nullopt, std::nullopt, ChannelKey::local()});
  app.trigger(events::AppendChatMessage{"y", std::nullopt, std::nullopt, ChannelKey::channel(5)});
  const auto& local = app.chat().channels[0];
  EXPECT_EQ(local.messages.front().id, 2u);
  EXPECT_EQ(local.messages.back().id, 3u);
  EXPECT_EQ(app.chat().channels[1].messages.back().id, 0u);
}

TEST(ChatModel, LinesForInactiveTabsMarkThemUnreadUntilActivated) {
  ChatApp app;
  app.trigger(events::OpenChannel{channel_config(5, "Trade")});
  app.trigger(events::OpenChannel{channel_config(6, "Help")});
  app.log();
  // Without a key the line goes to every tab, each copy with its own id.
  app.trigger(
      events::AppendChatMessage{"server restarts", std::nullopt, engine::Color{1, 0, 0, 1}});
  EXPECT_EQ(app.log(), (Log{"appended 0:0 0", "appended 1:5 0", "appended 1:6 0"}));
  const auto& chat = app.chat();
  // Help was opened last and is the active tab, so it alone stays read.
  EXPECT_TRUE(chat.channels[0].unread);
  EXPECT_TRUE(chat.channels[1].unread);
  EXPECT_FALSE(chat.channels[2].unread);
  EXPECT_EQ(chat.channels[1].messages[0].color, (engine::Color{1, 0, 0, 1}));

  // Unpinned by hand, to show that activation pins the tab again as well as clearing its unread
  // mark.
  app.world().res_mut<ChatState>().edit().channels[1].pinned = false;
  app.trigger(events::ActivateChannel{ChannelKey::channel(5)});
  EXPECT_FALSE(app.chat().channels[1].unread);
  EXPECT_TRUE(app.chat().channels[1].pinned);
}

// The append leaves no log entry at all. The activation is logged because the event itself was
// triggered, yet the active tab stays Local.
TEST(ChatModel, EventsForMissingTabsChangeNothing) {
  ChatApp app;
  app.trigger(
      events::AppendChatMessage{"lost", std::nullopt, std::nullopt, ChannelKey::channel(7)});
  app.trigger(events::ActivateChannel{ChannelKey::channel(7)});
  EXPECT_EQ(app.log(), (Log{"activate 1:7"}));
  EXPECT_EQ(app.chat().active, ChannelKey::local());
  EXPECT_TRUE(app.chat().channels[0].messages.empty());
}

TEST(ChatModel, AReopenedPrivateTabKeepsItsKeyAndLosesItsLines) {
  ChatApp app;
  const ChannelConfig mira{"Mira", kTabColor, ChannelKey::private_chat(0), true};
  app.world().res_mut<ChatState>().edit().pm_names = {"Mira"};
  app.trigger(events::OpenChannel{mira});
  app.trigger(events::AppendChatMessage{"hi", std::nullopt, std::nullopt, mira.key});
  app.trigger(events::CloseChannel{mira.key});
  app.trigger(events::OpenChannel{mira});
  // The lines are gone with the closed tab, but the partner keeps index 0 in pm_names, so the old
  // key finds the new tab.
  ASSERT_NE(app.chat().find(mira.key), nullptr);
  EXPECT_TRUE(app.chat().find(mira.key)->messages.empty());
  EXPECT_EQ(app.chat().pm_names.size(), 1u);
}

// Entering while already active, or leaving while inactive, must still count as a change, though
// the value stays the same. Code that reacts to a changed ChatMode would otherwise miss the
// repeated event.
TEST(ChatModel, EveryEnterAndExitMarksTheModeChanged) {
  ChatApp app;
  // An empty run gives the starting tick, so that the creation of the resource is not taken for a
  // change in the first case.
  engine::Tick last =
      engine::testing::run_system(app.world(), engine::Tick{0}, [](engine::World&) {});
  struct Case {
    bool enter;
    bool active;
  };
  const Case cases[] = {{true, true}, {true, true}, {false, false}, {false, false}};
  for (const Case& c : cases) {
    if (c.enter) {
      app.trigger(events::EnterChatMode{});
    } else {
      app.trigger(events::ExitChatMode{});
    }
    bool changed = false;
    // Each run starts from the tick of the one before, so it sees only what the event just
    // triggered has changed.
    last = engine::testing::run_system(
        app.world(), last, [&](engine::World& w) { changed = w.resource_changed<ChatMode>(); });
    EXPECT_EQ(app.world().res<ChatMode>().active, c.active);
    EXPECT_TRUE(changed);
  }
}

}  // namespace
}  // namespace chat_tests

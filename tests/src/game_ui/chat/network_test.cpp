/*
 * Checks how chat and the server talk to each other: which tab an incoming line lands in, and
 * which message goes out for a typed line or a tab opened or closed. Most tests trigger network or
 * chat events on a ChatApp, then compare its log of events and sends, or look into the chat state.
 * In the log, a tab is written as kind and number: 0:0 is local, 1:5 is channel 5 and 2:0 is the
 * first private partner. Reading the log also empties it, so tests read it once after their setup
 * to drop the setup's entries.
 */
#include "game_ui/chat/network.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chat_app.hpp"
#include "game_ui/chat/input.hpp"

namespace chat_tests {
namespace {

using core::text::ChatMessageType;
using core::text::TextMessageType;
using game_ui::chat::state::kTabColor;
using Log = std::vector<std::string>;

// Starts from a value-initialised message, so fields not set here hold defaults. Channel 0 and no
// position are the defaults because only some kinds of line need them.
network::events::ChatMessageReceived line(
    ChatMessageType type, std::string author, std::string text, std::uint16_t channel = 0,
    std::optional<map::position::Position> at = std::nullopt) {
  network::events::ChatMessageReceived m{};
  m.author = std::move(author);
  m.text = std::move(text);
  m.message_type = type;
  m.channel = channel;
  m.position = at;
  return m;
}

TEST(ChatServer, EnteringTheGameAsksForTheChannelsEveryTime) {
  engine::testing::TestApp t;
  // Starts outside the game, so that the first switch to InGame is a real state change.
  t.app().init_state(core::GameState::LoginScreen);
  t.app().add_plugins(game_ui::chat::ChatPlugin{});
  log_chat_events(t.world());
  for (int session = 0; session < 2; ++session) {
    engine::set_next_state(t.world(), core::GameState::InGame);
    t.step();
    EXPECT_EQ(t.take_log(), (Log{"send RequestChannels"})) << session;
    // Going back to the login screen makes the second round enter the game anew; a request sent
    // only once per run would fail there.
    engine::set_next_state(t.world(), core::GameState::LoginScreen);
    t.step();
  }
}

TEST(ChatServer, LinesReachTheirTabsInOrder) {
  struct Case {
    const char* what;
    network::events::ChatMessageReceived message;
    Log log;
  };
  const Case cases[] = {
      {"speech with a place floats first",
       line(ChatMessageType::Local, "Odo", "hello", 3, map::position::Position{10, 20, 7}),
       {"float hello by Odo", "appended 0:0 0"}},
      {"speech without a place", line(ChatMessageType::Local, "Odo", "hello"), {"appended 0:0 0"}},
      {"open channel", line(ChatMessageType::Channel, "Odo", "wts", 5), {"appended 1:5 0"}},
      {"channel not open", line(ChatMessageType::Channel, "Odo", "wts", 7), {}},
      {"first private line opens the tab unread",
       line(ChatMessageType::Private, "Mira", "psst"),
       {"opened", "appended 2:0 0"}},
  };
  for (const Case& c : cases) {
    ChatApp app;
    // Opening a channel also makes it active, so the local tab is activated again; otherwise lines
    // for channel 5 would arrive in the active tab.
    app.trigger(events::OpenChannel{channel_config(5, "Trade")});
    app.trigger(events::ActivateChannel{ChannelKey::local()});
    // Discards the entries made by opening and activating, leaving only what the message itself
    // causes.
    app.log();
    app.trigger(c.message);
    EXPECT_EQ(app.log(), c.log) << c.what;
  }
}

TEST(ChatServer, SpeechIsStoredWithItsAuthorInTheLocalTab) {
  ChatApp app;
  app.trigger(line(ChatMessageType::Local, "Odo", "hello", 0, map::position::Position{1, 2, 7}));
  const auto& message = app.chat().channels[0].messages.at(0);
  EXPECT_EQ(message.text, "hello");
  EXPECT_EQ(message.speaker, "Odo");
  // No colour is stored with ordinary speech, in contrast to the look lines, which carry their
  // own.
  EXPECT_EQ(message.color, std::nullopt);
}

TEST(ChatServer, AStrangersFirstLineLeavesTheActiveTabAlone) {
  ChatApp app;
  app.trigger(events::OpenChannel{channel_config(5, "Trade")});
  app.trigger(line(ChatMessageType::Private, "Mira", "psst"));
  // The same partner in other capitals: names are matched without regard to case, so this joins
  // the first tab instead of opening another.
  app.trigger(line(ChatMessageType::Private, "MIRA", "again"));
  const auto& chat = app.chat();
  EXPECT_EQ(chat.active, ChannelKey::channel(5));
  const auto* tab = chat.find(ChannelKey::private_chat(0));
  ASSERT_NE(tab, nullptr);
  // The tab keeps the spelling of the first line, while each message keeps the spelling it came
  // with.
  EXPECT_EQ(tab->config, (ChannelConfig{"Mira", kTabColor, ChannelKey::private_chat(0), true}));
  EXPECT_TRUE(tab->unread);
  ASSERT_EQ(tab->messages.size(), 2u);
  EXPECT_EQ(tab->messages[1].speaker, "MIRA");

  // A line typed meanwhile still goes where it was typed.
  app.trigger(events::SubmitChatInput{"selling"});
  EXPECT_EQ(app.log().back(), R"(send Say { message: "selling", target: Channel(5) })");
}

TEST(ChatServer, APrivateLineFromAClosedPartnerReopensHisTab) {
  ChatApp app;
  app.trigger(line(ChatMessageType::Private, "Mira", "one"));
  app.trigger(events::ActivateChannel{ChannelKey::private_chat(0)});
  app.trigger(events::CloseChannel{ChannelKey::private_chat(0)});
  // Partner numbers outlast the tab, so the reopened one is private chat 0 again. It takes the new
  // spelling as its title and holds only the new line, because the earlier ones went with the
  // closed tab.
  app.trigger(line(ChatMessageType::Private, "mira", "two"));
  const auto* tab = app.chat().find(ChannelKey::private_chat(0));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->config.name, "mira");
  ASSERT_EQ(tab->messages.size(), 1u);
  EXPECT_EQ(tab->messages[0].text, "two");
}

TEST(ChatServer, OnlyLookLinesAreLoggedInGreen) {
  const std::pair<TextMessageType, bool> cases[] = {{TextMessageType::Look, true},
                                                    {TextMessageType::ActionDenied, false},
                                                    {TextMessageType::ServerMessage, false}};
  for (const auto& [type, logged] : cases) {
    ChatApp app;
    network::events::ShowTextMessage message{};
    message.text = "You see a sword.";
    message.message_type = type;
    app.trigger(message);
    const auto& lines = app.chat().channels[0].messages;
    // Stops the test on a wrong count, so the checks on lines[0] never read an empty list.
    ASSERT_EQ(lines.size(), logged ? 1u : 0u);
    if (logged) {
      EXPECT_EQ(lines[0].speaker, std::nullopt);
      EXPECT_EQ(lines[0].color, (engine::Color{0.0f, 188.0f / 255.0f, 0.0f, 1.0f}));
    }
  }
}

TEST(ChatServer, TheChannelListReplacesTheOfferAndLeavesTabsOpen) {
  ChatApp app;
  network::events::ChannelListReceived list{};
  list.channels = {{5, "Trade"}, {6, "Help"}};
  app.trigger(list);
  EXPECT_EQ(app.chat().available,
            (std::vector<ChannelConfig>{channel_config(5, "Trade"), channel_config(6, "Help")}));
  app.trigger(events::OpenChannel{channel_config(5, "Trade")});
  // An empty list clears the offer but does not close the tab of a channel that is no longer in
  // it.
  app.trigger(network::events::ChannelListReceived{});
  EXPECT_TRUE(app.chat().available.empty());
  EXPECT_NE(app.chat().find(ChannelKey::channel(5)), nullptr);
}

TEST(ChatServer, AConfirmedPrivateChatOpensAndActivatesItsTab) {
  ChatApp app;
  app.trigger(network::events::PrivateChatOpened{{"Mira"}});
  EXPECT_EQ(app.log(), (Log{"activate 2:0", "opened"}));
  app.trigger(events::ActivateChannel{ChannelKey::local()});
  app.log();
  // The partner is already known under another spelling: the tab is activated, but there is no
  // "opened" entry and no second name in pm_names.
  app.trigger(network::events::PrivateChatOpened{{"mIRA"}});
  EXPECT_EQ(app.log(), (Log{"activate 2:0"}));
  EXPECT_EQ(app.chat().pm_names, (std::vector<std::string>{"Mira"}));
}

TEST(ChatServer, ATypedLineGoesToTheActiveTabsTarget) {
  struct Case {
    const char* what;
    ChannelKey active;
    Log log;
  };
  const Case cases[] = {
      {"local", ChannelKey::local(), {R"(send Say { message: "hi all", target: Local })"}},
      {"channel",
       ChannelKey::channel(5),
       {R"(send Say { message: "hi all", target: Channel(5) })"}},
      {"private, echoed after sending",
       ChannelKey::private_chat(0),
       {R"(send Say { message: "hi all", target: Player("Mira") })", "appended 2:0 0"}},
      {"private to a name too long for a frame: neither sent nor shown",
       ChannelKey::private_chat(1),
       {}},
  };
  for (const Case& c : cases) {
    ChatApp app;
    app.trigger(events::OpenChannel{channel_config(5, "Trade")});
    // Partners are numbered in the order they open: Mira gets 0 and the long name below gets 1,
    // which the private cases rely on.
    app.trigger(network::events::PrivateChatOpened{{"Mira"}});
    // A name the server could send, but no frame of ours can address.
    app.trigger(network::events::PrivateChatOpened{{std::string(65530, 'n')}});
    app.trigger(events::ActivateChannel{c.active});
    app.log();
    // For the long name, 65530 bytes plus the six of "hi all" already exceed a 65535-byte body, so
    // nothing is sent and no echo appears.
    app.trigger(events::SubmitChatInput{"hi all"});
    EXPECT_EQ(app.log(), c.log) << c.what;
  }
  ChatApp app;
  app.trigger(network::events::PrivateChatOpened{{"Mira"}});
  app.trigger(events::SubmitChatInput{"hi"});
  // The echo of one's own private line is stored without speaker or colour, so it can be told from
  // a line the partner wrote.
  const auto& echo = app.chat().find(ChannelKey::private_chat(0))->messages.at(0);
  EXPECT_EQ(echo.speaker, std::nullopt);
  EXPECT_EQ(echo.color, std::nullopt);
}

TEST(ChatServer, OnlyServerChannelsAreJoinedAndLeftOnTheWire) {
  ChatApp app;
  app.trigger(network::events::PrivateChatOpened{{"Mira"}});
  // Closing the private tab, and asking to close the local one, must put nothing on the wire.
  app.trigger(events::CloseChannel{ChannelKey::private_chat(0)});
  app.trigger(events::CloseChannel{ChannelKey::local()});
  app.trigger(events::OpenChannel{channel_config(5, "Trade")});
  // Opening a channel that is already open sends the request again, hence two identical entries in
  // the expected list.
  app.trigger(events::OpenChannel{channel_config(5, "Trade")});
  app.trigger(events::CloseChannel{ChannelKey::channel(5)});
  // Keeps only the sends, as the log also holds the activations and openings that this test is not
  // about.
  Log sends;
  for (const auto& entry : app.log())
    if (entry.starts_with("send")) sends.push_back(entry);
  EXPECT_EQ(sends, (Log{"send OpenChannel { channel: 5 }", "send OpenChannel { channel: 5 }",
                        "send CloseChannel { channel: 5 }"}));
}

TEST(ChatInput, TrimsUnicodeWhiteSpaceAtBothEnds) {
  const std::pair<const char*, const char*> cases[] = {
      {"  hi there \t", "hi there"},
      {"\xE3\x80\x80hi\xC2\xA0", "hi"},
      {" \n ", ""},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
  };
  // Multi-byte white space must go as a whole, and a word ending in a multi-byte letter must keep
  // all its bytes. Input of nothing but white space gives an empty string.
  for (const auto& [in, out] : cases)
    EXPECT_EQ(game_ui::chat::input::trim_unicode_space(in), out) << in;
}

}  // namespace
}  // namespace chat_tests

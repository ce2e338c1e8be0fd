/*
 * Checks what the chat tab strip shows and how it answers clicks, with a real layout and pointer.
 * StripApp builds the strip once from the chat state; after that the tests change it only through
 * events and clicks. Each test then reads back titles, colours and button labels from the
 * entities, so it sees what a player would see and not just the model. An event has to be flushed
 * and followed by a frame before the strip is read, which trigger() and open() do.
 */
#include "game_ui/chat/tabs.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/style.hpp>
#include <engine/ui/text.hpp>

#include "../toolkit_app.hpp"
#include "game_ui/chat/channels_dialog.hpp"
#include "game_ui/chat/state.hpp"
#include "network/events.hpp"

namespace chat_tests {
namespace {

using engine::Entity;
using engine::MouseButton;
using engine::ui::Node;
using engine::ui::UiText;
using game_ui::chat::state::ChannelConfig;
using game_ui::chat::state::ChannelKey;
using game_ui::chat::state::ChatState;
using game_ui::chat::state::kTabColor;
using namespace game_ui::chat::tabs;
namespace events = game_ui::chat::events;

/// The strip as the in-game screen builds it, at the window's top left.
struct StripApp {
  StripApp() {
    app.without_main_ui();
    // The callback returns only the strip, so the buttons entity is stored in its member from
    // inside. The local named strip hides the member, which gets its value from the return.
    strip = app.build([this](engine::Commands& commands) {
      Node strip_node;
      strip_node.style.width = engine::ui::px(400);
      strip_node.style.height = engine::ui::px(22);
      strip_node.style.justify_content = engine::ui::JustifyContent::SpaceBetween;
      const Entity strip = commands.spawn(std::move(strip_node));
      Node row_node;
      row_node.style.flex_grow = 1;
      const Entity row = commands.spawn(game_ui::chat::panel::TabsRow{}, std::move(row_node));
      Node buttons_node;
      buttons_node.style.height = engine::ui::px(18);
      buttons = commands.spawn(game_ui::chat::panel::ChannelButtons{}, std::move(buttons_node));
      commands.add_child(strip, row);
      commands.add_child(strip, buttons);
      // The first tabs and buttons are drawn from the state as it stands; later ones come from the
      // strip's own reactions to events.
      const auto& chat = app.world().res<ChatState>();
      for (const auto& c : chat.channels)
        commands.add_child(
            row, spawn_tab_entity(commands, c.config.key.kind, c.config.key.id, c.config.name,
                                  c.config.key == chat.active, c.unread, app.ui()));
      add_channel_buttons(buttons, commands, chat, app.ui());
      return strip;
    });
  }

  template <class E>
  void trigger(E event) {
    // The event is queued as a command, so nothing has happened until flush() runs it. The step
    // then gives the frame's systems their turn.
    app.world().commands().trigger(std::move(event));
    app.world().flush();
    app.t.step();
  }
  void open(std::uint16_t id, std::string name) {
    trigger(events::OpenChannel{
        ChannelConfig{std::move(name), kTabColor, ChannelKey::channel(id), true}});
  }

  // What can be seen of one tab, comparable as a whole, so that a test states the full strip in
  // one expectation.
  struct TabLook {
    std::string title;
    bool raised;
    engine::Color colour;
    friend bool operator==(const TabLook&, const TabLook&) = default;
  };
  std::vector<TabLook> tabs() {
    std::vector<TabLook> out;
    for (Entity tab : app.find<ChannelTab>(strip)) {
      const auto titles = app.find<ChannelTabTitle>(tab);
      const auto* text = app.world().get<UiText>(titles.at(0));
      const auto* z = app.world().get<engine::ui::ZIndex>(tab);
      // A raised tab needs both signs: no bottom border and a z index of 1. With only one of them
      // set, or no ZIndex at all, it counts as not raised.
      const bool raised = app.world().get<Node>(tab)->style.border.bottom == engine::ui::px(0) &&
                          z && z->value == 1;
      out.push_back({text->text, raised, text->color});
    }
    return out;
  }
  // Gives the null entity when no tab has this title. With equal titles the first one found wins.
  Entity tab(const std::string& title) {
    for (Entity t : app.find<ChannelTab>(strip))
      if (app.world().get<UiText>(app.find<ChannelTabTitle>(t).at(0))->text == title) return t;
    return Entity::null();
  }
  std::vector<std::string> button_texts() {
    std::vector<std::string> out;
    for (Entity e : app.find<UiText>(buttons)) out.push_back(app.world().get<UiText>(e)->text);
    return out;
  }
  // Looks for the text below each clickable entity and returns the clickable one, not its label.
  Entity button(const std::string& text) {
    for (Entity b : app.find<engine::ui::Interaction>(buttons))
      for (Entity e : app.find<UiText>(b))
        if (app.world().get<UiText>(e)->text == text) return b;
    return Entity::null();
  }

  toolkit_tests::ToolkitApp app;
  Entity strip;
  Entity buttons;
};

constexpr engine::Color kActive = kActiveTitle;
constexpr engine::Color kGrey = kInactiveTitle;
constexpr engine::Color kRed = kUnreadTitle;
// Written as UTF-8 bytes, so the comparison does not depend on the encoding of this source file.
const char* const kClose = "\xC3\x97";

// Local is not closable, so while it is active there is no close button beside the plus.
TEST(ChatTabStrip, StartsWithTheRaisedLocalTabAndOnlyThePlusButton) {
  StripApp s;
  EXPECT_EQ(s.tabs(), (std::vector<StripApp::TabLook>{{"Local", true, kActive}}));
  EXPECT_EQ(s.button_texts(), (std::vector<std::string>{"+"}));
}

TEST(ChatTabStrip, AnOpenedTabIsAddedActiveWithTheCloseButtonFirst) {
  StripApp s;
  s.open(5, "Trade");
  EXPECT_EQ(s.tabs(),
            (std::vector<StripApp::TabLook>{{"Local", false, kGrey}, {"Trade", true, kActive}}));
  EXPECT_EQ(s.button_texts(), (std::vector<std::string>{kClose, "+"}));
}

// The title's colour and the unread flag are separate. An activation greys the other titles but
// leaves their flags set, so Trade is grey while still unread. It turns red again with its next
// line, or when the strip is rebuilt from the flags.
TEST(ChatTabStrip, UnreadTitlesTurnRedAndGreyAtTheNextActivation) {
  StripApp s;
  s.open(5, "Trade");
  s.open(6, "Help");
  s.trigger(events::AppendChatMessage{"wts", std::nullopt, std::nullopt, ChannelKey::channel(5)});
  EXPECT_EQ(s.tabs()[1].colour, kRed);
  s.trigger(events::ActivateChannel{ChannelKey::local()});
  EXPECT_EQ(s.tabs()[1].colour, kGrey);
  EXPECT_TRUE(s.app.world().res<ChatState>().channels[1].unread);
  s.trigger(events::AppendChatMessage{"wtb", std::nullopt, std::nullopt, ChannelKey::channel(5)});
  EXPECT_EQ(s.tabs()[1].colour, kRed);
  s.trigger(events::ActivateChannel{ChannelKey::channel(6)});
  s.open(7, "Rumours");  // a rebuild draws unread tabs red again
  EXPECT_EQ(s.tabs()[1].colour, kRed);
}

TEST(ChatTabStrip, AnyButtonOnAnotherTabActivatesItAndTheActiveTabIgnoresClicks) {
  StripApp s;
  s.open(5, "Trade");
  // Recording starts after the open, so the activation that came with it is not counted.
  auto activations = s.app.record<events::ActivateChannel>();
  s.app.click(s.tab("Trade"));
  EXPECT_TRUE(activations->empty());
  // The right button is used on purpose: a tab does not ask which button was pressed.
  s.app.click(s.tab("Local"), MouseButton::Right);
  ASSERT_EQ(activations->size(), 1u);
  EXPECT_EQ(s.app.world().res<ChatState>().active, ChannelKey::local());
  EXPECT_EQ(s.button_texts(), (std::vector<std::string>{"+"}));
}

// A private chat announced by the network gets a tab and becomes active, which is why the close
// button is there to click. Once it is closed only Local is left, and the close button goes too.
TEST(ChatTabStrip, CloseGoesBackToLocalAndPlusOpensTheChannelsDialog) {
  StripApp s;
  s.trigger(network::events::PrivateChatOpened{{"Mira"}});
  ASSERT_EQ(s.tabs().size(), 2u);
  s.app.click(s.button(kClose));
  EXPECT_EQ(s.tabs(), (std::vector<StripApp::TabLook>{{"Local", true, kActive}}));
  EXPECT_EQ(s.button_texts(), (std::vector<std::string>{"+"}));
  s.app.click(s.button("+"));
  EXPECT_FALSE(s.app.world()
                   .query<Entity>(engine::With<game_ui::chat::channels_dialog::ChannelsDialog>{})
                   .empty());
}

}  // namespace
}  // namespace chat_tests

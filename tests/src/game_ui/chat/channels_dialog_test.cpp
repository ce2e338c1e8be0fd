/*
 * Drives the dialog for joining channels and checks what comes out of it. DialogApp offers two
 * server channels and records two kinds of event: OpenChannel for a picked row and SendMessage for
 * a request to the server. The tests open the dialog with a trigger, then click a row, type a name
 * or answer a button. The dialog is looked up by its component whenever it is needed, so its
 * closing shows as a count of zero.
 */
#include "game_ui/chat/channels_dialog.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/testing/input.hpp>
#include <engine/ui/text.hpp>
#include <engine/ui/text_input.hpp>

#include "../toolkit_app.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/state.hpp"
#include "network/systems.hpp"

namespace chat_tests {
namespace {

using engine::Entity;
using engine::MouseButton;
using game_ui::chat::channels_dialog::ChannelsDialog;
using game_ui::chat::channels_dialog::OpenChannelsDialog;
using game_ui::chat::channels_dialog::PrivateNameField;
using game_ui::chat::state::ChannelConfig;
using game_ui::chat::state::ChannelKey;
using game_ui::chat::state::ChatState;
using game_ui::chat::state::kTabColor;
using game_ui::modal::DialogButtonPressed;
using game_ui::modal::DialogResponse;
namespace events = game_ui::chat::events;

// Builds both the offered channels and the expected ones. Configs are compared by value, so colour
// and flag must be the same on both sides.
ChannelConfig server_channel(std::uint16_t id, std::string name) {
  return ChannelConfig{std::move(name), kTabColor, ChannelKey::channel(id), true};
}

struct DialogApp {
  DialogApp() {
    auto chat = app.world().res_mut<ChatState>();
    chat.edit().available = {server_channel(5, "Trade"), server_channel(6, "Help")};
    // Recording starts before a dialog is opened, so no event of a test is missed.
    sends = app.record<network::systems::SendMessage>();
    opens = app.record<events::OpenChannel>();
  }

  // The trigger is only queued; flush runs it, and the step then gives the new dialog a frame, so
  // that its rows have a place to be clicked. With a dialog already open, the returned entity is
  // that dialog.
  Entity open() {
    app.world().commands().trigger(OpenChannelsDialog{});
    app.world().flush();
    app.t.step();
    return root();
  }
  // Gives the first dialog found, or the null entity when none is open.
  Entity root() {
    auto found = app.world().query<Entity>(engine::With<ChannelsDialog>{});
    return found.empty() ? Entity::null() : std::get<0>(*found.begin());
  }
  std::size_t dialogs() {
    return app.world().query<Entity>(engine::With<ChannelsDialog>{}).count();
  }
  /// The listed channel names, top to bottom.
  std::vector<std::string> listed(Entity root) {
    std::vector<std::string> out;
    for (Entity e : app.find<engine::ui::UiText>(root)) {
      const std::string& text = app.world().get<engine::ui::UiText>(e)->text;
      // The dialog may show other texts, so only the two offered names count. A further channel in
      // the constructor has to be added here as well.
      if (text == "Trade" || text == "Help") out.push_back(text);
    }
    return out;
  }
  // Returns the text node, not the row around it, so a click on it also shows that the row reacts
  // to clicks on its label.
  Entity row_text(Entity root, const std::string& name) {
    for (Entity e : app.find<engine::ui::UiText>(root))
      if (app.world().get<engine::ui::UiText>(e)->text == name) return e;
    return Entity::null();
  }
  // Names the open dialog as the one being answered, so a dialog must be open when this is called.
  void answer(DialogResponse response) {
    app.world().commands().trigger(DialogButtonPressed{std::move(response), root()});
    app.world().flush();
    app.t.step();
  }
  // Puts the text straight into the field, past the keyboard and its length limit.
  void name(std::string text) {
    for (Entity field : app.find<PrivateNameField>(root()))
      app.world().get_mut<engine::ui::TextInputValue>(field).edit().text = std::move(text);
  }
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& s : *sends) out.push_back(s.message.debug_form());
    return out;
  }

  toolkit_tests::ToolkitApp app{core::GameState::LoginScreen};
  // Filled by the recorder as events run, so reading it later shows everything sent since the
  // constructor.
  std::shared_ptr<std::vector<network::systems::SendMessage>> sends;
  std::shared_ptr<std::vector<events::OpenChannel>> opens;
};

TEST(ChannelsDialog, ListsOnlyTheChannelsNotYetOpen) {
  DialogApp d;
  EXPECT_EQ(d.listed(d.open()), (std::vector<std::string>{"Trade", "Help"}));
  d.answer(DialogResponse::cancel());
  // Needs no flush of its own: open() queues its trigger behind this one and flushes both, so Help
  // is already open when the list is built.
  d.app.world().commands().trigger(events::OpenChannel{server_channel(6, "Help")});
  EXPECT_EQ(d.listed(d.open()), (std::vector<std::string>{"Trade"}));
}

TEST(ChannelsDialog, OnlyOneDialogOpensAtATime) {
  DialogApp d;
  d.open();
  d.open();
  EXPECT_EQ(d.dialogs(), 1u);
}

TEST(ChannelsDialog, APrimaryClickOnARowOpensItsChannelAndClosesTheDialog) {
  DialogApp d;
  const Entity root = d.open();
  // Right and middle clicks must leave the dialog alone; the same row then works with the default
  // button, which shows that the clicks did land on it.
  d.app.click(d.row_text(root, "Help"), MouseButton::Right);
  d.app.click(d.row_text(root, "Help"), MouseButton::Middle);
  EXPECT_TRUE(d.opens->empty());
  EXPECT_EQ(d.dialogs(), 1u);
  d.app.click(d.row_text(root, "Help"));
  ASSERT_EQ(d.opens->size(), 1u);
  EXPECT_EQ(d.opens->at(0).config, server_channel(6, "Help"));
  EXPECT_EQ(d.dialogs(), 0u);
  // Picking a row also makes the new channel the active one.
  EXPECT_EQ(d.app.world().res<ChatState>().active, ChannelKey::channel(6));
}

// "  Mira  " is sent as "Mira"; three spaces trim to nothing, so no request goes out; cancel sends
// nothing even with a good name. The dialog closes in all three cases.
TEST(ChannelsDialog, OkAsksForAPrivateChatByTheTrimmedName) {
  struct Case {
    DialogResponse response;
    const char* name;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {DialogResponse::ok(), "  Mira  ", {R"(OpenPmChat { name: "Mira" })"}},
      {DialogResponse::ok(), "   ", {}},
      {DialogResponse::cancel(), "Mira", {}},
  };
  for (const Case& c : cases) {
    DialogApp d;
    d.open();
    d.name(c.name);
    d.answer(c.response);
    EXPECT_EQ(d.sent(), c.sent) << c.name;
    EXPECT_EQ(d.dialogs(), 0u) << c.name;
    // Ok only asks the server for the private chat; no channel is opened on this side yet.
    EXPECT_TRUE(d.opens->empty());
  }
}

TEST(ChannelsDialog, AnotherDialogsAnswerLeavesItOpen) {
  DialogApp d;
  d.open();
  // Answers are sent to everyone, with the dialog they belong to. This one names an unrelated
  // entity, so the open dialog has to ignore it.
  d.app.world().commands().trigger(
      DialogButtonPressed{DialogResponse::ok(), d.app.world().spawn_empty()});
  d.app.world().flush();
  EXPECT_EQ(d.dialogs(), 1u);
  EXPECT_TRUE(d.sent().empty());
}

TEST(ChannelsDialog, TheNameFieldTakesAtMostANameThatFitsAFrame) {
  DialogApp d;
  const Entity root = d.open();
  const auto fields = d.app.find<PrivateNameField>(root);
  ASSERT_EQ(fields.size(), 1u);
  // The click gives the field the focus; typed text would not reach it otherwise.
  d.app.click(fields[0]);
  // 500 must stay above kMaxNameLength, or nothing would be cut and the limit would go untested.
  engine::testing::type_text(d.app.world(), std::string(500, 'x'));
  d.app.t.step();
  EXPECT_EQ(d.app.world().get<engine::ui::TextInputValue>(fields[0])->text.size(),
            game_ui::chat::channels_dialog::kMaxNameLength);
}

}  // namespace
}  // namespace chat_tests

/*
 * Drives the chat text field through key presses, typed text and clicks, and checks what it
 * submits, when chat mode ends and who holds the keyboard. Most tests run on a fixture with two
 * absolutely placed text fields, so focus can move between the chat field and a field that has
 * nothing to do with chat. Events trigger the mode changes, and recorders collect the submit and
 * exit events as they occur. Input and triggered events take effect as frames are stepped, so
 * expectations on their results come after the step.
 */
#include "game_ui/chat/input.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/core/schedule_label.hpp>
#include <engine/input/input_state.hpp>
#include <engine/testing/input.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/style.hpp>

#include "../toolkit_app.hpp"
#include "game_ui/chat/state.hpp"
#include "network/systems.hpp"

namespace chat_tests {
namespace {

using engine::Entity;
using engine::KeyCode;
using engine::ui::InputFocus;
using engine::ui::TextInput;
using engine::ui::TextInputValue;
using game_ui::chat::input::ChatInputField;
using game_ui::chat::state::ChatMode;
namespace events = game_ui::chat::events;

/// The game's UI with a chat field built as the in-game screen builds it
/// (disabled), another text field, and the enter-chat key on Enter.
struct InputApp {
  // The main UI is switched off first, so the field spawned here is the one the tests act on. The
  // recorders come last and see the events of the test body.
  InputApp() {
    app.without_main_ui();
    // Player control's part: Enter outside chat mode asks for the keyboard.
    app.t.app().add_systems(engine::PreUpdate, [](engine::World& world) {
      const auto& input = world.res<engine::InputState>();
      // The mode check keeps an Enter pressed during chat from asking for chat mode a second time;
      // that Enter belongs to the field as its submit key.
      if (input.keys.just_pressed(KeyCode::Enter) && !world.res<ChatMode>().active)
        world.commands().trigger(events::EnterChatMode{});
    });
    // The build callback returns both entities as a pair, which std::tie unpacks into the members;
    // until then they hold no spawned entity.
    std::tie(field, other) = app.build([](engine::Commands& commands) {
      const auto text_field = [&](float top) {
        engine::ui::Node node;
        node.style.position_type = engine::ui::PositionType::Absolute;
        node.style.top = engine::ui::px(top);
        node.style.width = engine::ui::px(300);
        node.style.height = engine::ui::px(20);
        return node;
      };
      // Starting disabled makes entering chat mode visible: a test that finds the field enabled
      // knows the mode change did it.
      const Entity chat =
          commands.spawn(ChatInputField{}, TextInput{.enabled = false}, text_field(0));
      const Entity other = commands.spawn(TextInput{}, text_field(100));
      return std::pair{chat, other};
    });
    submits = app.record<events::SubmitChatInput>();
    exits = app.record<events::ExitChatMode>();
  }

  bool chat_mode() { return app.world().res<ChatMode>().active; }
  const InputFocus& focus() { return app.world().res<InputFocus>(); }
  // Dereferences the lookup without a check, so the entity must still exist and carry the
  // component; text() has the same precondition.
  const TextInput& chat_field() { return *app.world().get<TextInput>(field); }
  std::string text(Entity e) { return app.world().get<TextInputValue>(e)->text; }
  // Feeds the text and then steps one frame so that the focused field can take it in. The text
  // goes to whichever field has the keyboard, so focus must be settled before the call.
  void type(std::string text) {
    engine::testing::type_text(app.world(), std::move(text));
    app.t.step();
  }

  toolkit_tests::ToolkitApp app;
  Entity field;
  Entity other;
  // Shared with the recorders and filled while the app runs, so reading them before the step that
  // handles an event shows too few entries.
  std::shared_ptr<std::vector<events::SubmitChatInput>> submits;
  std::shared_ptr<std::vector<events::ExitChatMode>> exits;
};

TEST(ChatInput, EnterGivesTheFieldTheKeyboardWithoutTypingTheEnter) {
  InputApp in;
  in.app.keys({KeyCode::Enter});
  in.app.t.step();
  EXPECT_TRUE(in.chat_mode());
  EXPECT_TRUE(in.chat_field().enabled);
  EXPECT_TRUE(in.focus().is(in.field));
  EXPECT_TRUE(in.submits->empty());
  EXPECT_TRUE(in.exits->empty());
}

TEST(ChatInput, ASubmittedLineIsTrimmedSentAndLeavesChatMode) {
  struct Case {
    const char* typed;
    std::vector<std::string> sent;
  };
  // The first line loses the blanks at both ends but keeps the one between its words. The second
  // is nothing but blanks: no submit is expected, yet chat mode must still end exactly once.
  const Case cases[] = {{"  hello there  ", {"hello there"}}, {"   ", {}}};
  for (const Case& c : cases) {
    // A new app for each case starts the recorders empty, which the exact count of one exit relies
    // on.
    InputApp in;
    in.app.keys({KeyCode::Enter});
    in.type(c.typed);
    in.app.keys({KeyCode::Enter});
    in.app.t.step();
    // Comparing the whole list checks number and content together, so a blank line sent as an
    // empty string would fail as well.
    std::vector<std::string> sent;
    for (const auto& s : *in.submits) sent.push_back(s.text);
    EXPECT_EQ(sent, c.sent) << c.typed;
    EXPECT_EQ(in.exits->size(), 1u) << c.typed;
    // The submitting Enter does not enter chat mode again.
    EXPECT_FALSE(in.chat_mode()) << c.typed;
    EXPECT_FALSE(in.chat_field().enabled) << c.typed;
    EXPECT_FALSE(in.focus().has()) << c.typed;
  }
}

TEST(ChatInput, TheInGameScreensFieldIsEmptyOnceItsLineIsSent) {
  toolkit_tests::ToolkitApp app;  // with the in-game screen's own chat field
  const auto submits = app.record<events::SubmitChatInput>();
  Entity field;
  auto fields = app.world().query<Entity>(engine::With<ChatInputField>{});
  // Leaves the last match in field; the assertion after the loop stops the test if that entity has
  // no text input.
  for (auto [e] : fields) field = e;
  ASSERT_TRUE(app.world().get<TextInput>(field));

  // Triggered directly, because the system that turns Enter into this event is added by InputApp,
  // which is not used here.
  app.world().commands().trigger(events::EnterChatMode{});
  app.t.step();
  engine::testing::type_text(app.world(), "hello");
  app.t.step();
  app.keys({KeyCode::Enter});
  app.t.step();
  // Proves that the typed text reached the field and was sent; without it, an empty field could
  // simply mean that nothing was ever typed.
  ASSERT_EQ(submits->size(), 1u);
  EXPECT_EQ(app.world().get<TextInputValue>(field)->text, "");
}

TEST(ChatInput, OtherFieldsSubmitsAreNoChatLines) {
  InputApp in;
  in.app.click(in.other);
  ASSERT_TRUE(in.focus().is(in.other));
  in.type("not chat");
  // The other field has the keyboard here. The expectations look only at submits and exits, not at
  // chat mode, since the fixture's own system answers an Enter pressed outside chat.
  engine::testing::press_key(in.app.world(), KeyCode::Enter);
  in.app.t.step();
  EXPECT_TRUE(in.submits->empty());
  EXPECT_TRUE(in.exits->empty());
}

TEST(ChatInput, EscapeEmptiesTheFieldAndGivesTheKeyboardBackOnlyInChatMode) {
  InputApp in;
  in.app.click(in.other);
  in.type("kept");
  // First half: with chat mode off, Escape must neither report an exit nor empty the field that
  // has focus.
  in.app.keys({KeyCode::Escape});
  EXPECT_TRUE(in.exits->empty());
  EXPECT_EQ(in.text(in.other), "kept");

  in.app.keys({KeyCode::Enter});
  in.type("half a thought");
  in.app.keys({KeyCode::Escape});
  in.app.t.step();
  EXPECT_EQ(in.text(in.field), "");
  EXPECT_EQ(in.exits->size(), 1u);
  EXPECT_TRUE(in.submits->empty());
  EXPECT_FALSE(in.chat_mode());
  EXPECT_FALSE(in.focus().has());
}

TEST(ChatInput, LeavingChatModeClearsAnyFocusAndKeepsTheText) {
  InputApp in;
  in.app.keys({KeyCode::Enter});
  in.type("typing");
  // Focus is moved away from the chat field by hand, so the exit has to clear it whoever holds it.
  in.app.world().res_mut<InputFocus>().edit().set(in.other);
  in.app.world().commands().trigger(events::ExitChatMode{});
  in.app.t.step();
  EXPECT_FALSE(in.focus().has());
  // Leaving by the event alone keeps the unfinished line, unlike Escape, which empties the field.
  EXPECT_EQ(in.text(in.field), "typing");
  // A disabled field does not take the keyboard when clicked.
  in.app.click(in.field);
  EXPECT_FALSE(in.focus().has());
}

TEST(ChatInput, TheFieldHoldsAtMostALineThatFitsAFrame) {
  InputApp in;
  in.app.keys({KeyCode::Enter});
  // Four-byte characters, more than the field takes: the paste is cut at a
  // character boundary and the frame stays far below its 65535-byte body.
  std::string paste;
  for (std::size_t i = 0; i < game_ui::chat::input::kMaxLineLength + 100; ++i)
    paste += "\xF0\x9F\x98\x80";
  in.type(paste);
  const std::string held = in.text(in.field);
  // The limit counts characters, not bytes: each one here takes four bytes, so the held text is
  // four times the limit in bytes.
  EXPECT_EQ(held.size(), game_ui::chat::input::kMaxLineLength * 4);
  EXPECT_EQ(held, paste.substr(0, held.size()));
  // The longest line the field can hold is paired with a 255-byte player name, so the size check
  // covers the target as well as the text.
  const auto body = network::messages::ClientMessage{network::messages::client::Say{
      held, core::text::SayTarget{core::text::SayTarget::Player{std::string(255, 'n')}}}};
  std::vector<std::uint8_t> bytes;
  body.encode_body(bytes);
  EXPECT_LT(bytes.size(), 65535u);
}

}  // namespace
}  // namespace chat_tests

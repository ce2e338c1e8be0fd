// Modal dialogs through the game's UI plugin: keys and clicks answering the
// topmost dialog, stacking, the one-button notice, and which dialogs go with
// the game.
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/ui/focus.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/button.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/style.hpp"
#include "toolkit_app.hpp"

namespace {

using namespace toolkit_tests;
using engine::KeyCode;
using engine::MouseButton;
using game_ui::button::PanelButton;
using game_ui::modal::DialogButtonPressed;
using game_ui::modal::DialogResponse;
using game_ui::modal::ModalDialog;
using game_ui::modal::ModalDialogRoot;
using game_ui::modal::SpawnedDialog;
using Buttons = std::vector<std::pair<DialogResponse, std::string>>;

const DialogResponse kOk = DialogResponse::ok();
const DialogResponse kCancel = DialogResponse::cancel();
const DialogResponse kClear = DialogResponse::custom_of("clear");

// Spawns a dialog titled "Question" and returns its root and content entities. The builder moves
// the buttons out of the parameter, so it must run just once per call.
SpawnedDialog open(ToolkitApp& app, Buttons buttons, float width = 300) {
  return app.build([&](engine::Commands& c) {
    return ModalDialog{
        .title = "Question", .width = engine::ui::Length::px(width), .buttons = std::move(buttons)}
        .spawn(c, app.ui(), app.order());
  });
}

TEST(ModalDialog, KeysAnswerTheDialog) {
  const struct {
    const char* name;
    Buttons buttons;
    // All of a row's keys are sent before the next step, so two keys in one row arrive in the same
    // frame.
    std::vector<KeyCode> keys;
    // Puts the input focus on the dialog's content node, which stands in for a text field. It is
    // enough that something holds the focus.
    bool focused;
    // No value means that no answer may be sent at all, not that some default answer comes.
    std::optional<DialogResponse> want;
  } cases[] = {
      {"Escape picks Cancel",
       {{kOk, "Ok"}, {kCancel, "Cancel"}},
       {KeyCode::Escape},
       false,
       kCancel},
      {"Escape on a lone Ok gives Ok", {{kOk, "Ok"}}, {KeyCode::Escape}, false, kOk},
      {"Escape without Cancel and a custom default does nothing",
       {{kClear, "Clear"}, {kOk, "Ok"}},
       {KeyCode::Escape},
       false,
       std::nullopt},
      {"a Cancel in the middle still answers Escape",
       {{kClear, "Clear"}, {kCancel, "Cancel"}, {kOk, "Ok"}},
       {KeyCode::Escape},
       false,
       kCancel},
      {"Enter gives the first button, custom ones too",
       {{kClear, "Clear"}, {kOk, "Ok"}},
       {KeyCode::Enter},
       false,
       kClear},
      {"Enter gives Ok before Cancel",
       {{kOk, "Ok"}, {kCancel, "Cancel"}},
       {KeyCode::Enter},
       false,
       kOk},
      {"Enter while a field has the focus does nothing",
       {{kOk, "Ok"}, {kCancel, "Cancel"}},
       {KeyCode::Enter},
       true,
       std::nullopt},
      {"Escape while a field has the focus still acts",
       {{kOk, "Ok"}, {kCancel, "Cancel"}},
       {KeyCode::Escape},
       true,
       kCancel},
      {"Escape and Enter together give only Escape's answer",
       {{kOk, "Ok"}, {kCancel, "Cancel"}},
       {KeyCode::Enter, KeyCode::Escape},
       false,
       kCancel},
      {"the keypad's Enter is not Enter",
       {{kOk, "Ok"}},
       {KeyCode::NumpadEnter},
       false,
       std::nullopt},
      {"no buttons: Enter does nothing", {}, {KeyCode::Enter}, false, std::nullopt},
      {"no buttons: Escape does nothing", {}, {KeyCode::Escape}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new app for each row keeps focus, pressed keys and open dialogs from carrying over into
    // the next one.
    ToolkitApp app;
    const SpawnedDialog dialog = open(app, c.buttons);
    if (c.focused) app.world().res_mut<engine::ui::InputFocus>().edit().set(dialog.content);
    // Recording starts before the keys are sent, so every answer they cause is counted.
    const auto seen = app.record<DialogButtonPressed>();
    for (KeyCode k : c.keys)
      app.send(engine::KeyboardInput{k, engine::ButtonState::Pressed, false});
    // The second step gives a late or repeated answer time to appear. Without it, Enter's answer
    // could follow Escape's one frame later and go unnoticed.
    app.t.step();
    app.t.step();
    if (c.want) {
      ASSERT_EQ(seen->size(), 1u);
      EXPECT_EQ(seen->front().response, *c.want);
      EXPECT_EQ(seen->front().root, dialog.root);
    } else {
      EXPECT_TRUE(seen->empty());
    }
    EXPECT_TRUE(app.world().alive(dialog.root)) << "a dialog is closed only by its owner";
  }
}

TEST(ModalDialog, ButtonsStandRightAndAnswerClicksWithAnyButton) {
  ToolkitApp app;
  const SpawnedDialog dialog = open(app, {{kClear, "Clear"}, {kOk, "Ok"}, {kCancel, "Cancel"}});
  // The checks below index this list as Clear, Ok, Cancel, the order in which the buttons were
  // given.
  const auto buttons = app.find<PanelButton>(dialog.root);
  ASSERT_EQ(buttons.size(), 3u);

  // The root's first child is the visible frame. For a 300-pixel frame starting at x 250, the
  // right edge is 550, so the last button has to end at 550 - 15 = 535.
  const auto frame = app.computed(app.world().children(dialog.root)->list.front());
  float previous_right = 0;
  for (Entity b : buttons) {
    const ComputedNode& c = app.computed(b);
    EXPECT_GE(c.size.width, 64);
    EXPECT_EQ(c.size.height, 22);
    EXPECT_GT(c.position.x, previous_right) << "left to right, 6 pixels apart";
    // After the loop this holds the right edge of the last button, which the check of the row's
    // end uses.
    previous_right = c.position.x + c.size.width;
  }
  // The row ends 10 pixels inside the inset box: 2 frame + 2 outer + 1 inner border.
  EXPECT_EQ(previous_right, frame.position.x + frame.size.width - 2 - 2 - 1 - 10);
  EXPECT_EQ(app.computed(buttons[1]).position.x -
                (app.computed(buttons[0]).position.x + app.computed(buttons[0]).size.width),
            6);

  const auto seen = app.record<DialogButtonPressed>();
  // The clicks go out of left-to-right order and each uses another mouse button, so an answer has
  // to come from the button that was hit, not from its place or the mouse button.
  app.click(buttons[2]);
  app.click(buttons[0], MouseButton::Right);
  app.click(buttons[1], MouseButton::Middle);
  ASSERT_EQ(seen->size(), 3u);
  EXPECT_EQ((*seen)[0].response, kCancel);
  EXPECT_EQ((*seen)[1].response, kClear);
  EXPECT_EQ((*seen)[2].response, kOk);
  for (const auto& e : *seen) EXPECT_EQ(e.root, dialog.root);
  EXPECT_TRUE(app.world().alive(dialog.root));
}

TEST(ModalDialog, LaterDialogsStackAboveAndTakeTheKeysAndThePointer) {
  ToolkitApp app;
  // The first dialog is wide, so its buttons lie outside the second's frame.
  const SpawnedDialog first = open(app, {{kOk, "Ok"}, {kCancel, "Cancel"}}, 700);
  // With both frames centred on x 400, the first ends at 750 and its last button at 735, while the
  // second ends at 500. A click on the first's buttons therefore misses the second's frame.
  const SpawnedDialog second = open(app, {{kOk, "Ok"}, {kCancel, "Cancel"}}, 200);
  // Returns a copy of the marker. The root must be alive and carry the component, as the pointer
  // is not checked.
  const auto marker = [&](Entity root) { return *app.world().get<ModalDialogRoot>(root); };
  EXPECT_EQ(marker(first.root).order, 1u);
  EXPECT_EQ(marker(second.root).order, 2u);
  // The z-index is 100 plus the dialog's order, so order 1 gives 101 and order 2 gives 102.
  EXPECT_EQ(app.world().get<engine::ui::GlobalZIndex>(first.root)->value, 101);
  EXPECT_EQ(app.world().get<engine::ui::GlobalZIndex>(second.root)->value, 102);
  // The later root is compared with a button deep inside the earlier dialog: the whole earlier
  // tree has to lie below it, not just its root.
  EXPECT_GT(app.computed(second.root).stack_index,
            app.computed(app.find<PanelButton>(first.root).back()).stack_index);

  const auto seen = app.record<DialogButtonPressed>();
  app.click(app.find<PanelButton>(first.root).front());
  EXPECT_TRUE(seen->empty()) << "the later dialog's cover takes the click";
  app.keys({KeyCode::Enter});
  // One answer in total shows that Enter reached the topmost dialog alone, although both are open.
  ASSERT_EQ(seen->size(), 1u);
  EXPECT_EQ(seen->front().root, second.root);

  // Closing a dialog does not lower the count: the next one still goes on top.
  app.world().despawn(second.root);
  const SpawnedDialog third = open(app, {{kOk, "Ok"}});
  // Only the first and this dialog are open now, yet the order is 3. Counting open dialogs would
  // have given 2 again.
  EXPECT_EQ(marker(third.root).order, 3u);
  app.keys({KeyCode::Enter});
  // The record still holds the second dialog's answer, so 2 means that the third answered once and
  // the first stayed silent.
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ(seen->back().root, third.root);
}

TEST(ModalDialog, MessageIsAThreeHundredPixelNoticeWithOneOkButton) {
  ToolkitApp app;
  const Entity root = app.build([&](engine::Commands& c) {
    return ModalDialog::message("Connection Lost",
                                "You have been disconnected from the game server.", c, app.ui(),
                                app.order());
  });
  const Entity frame = app.world().children(root)->list.front();
  EXPECT_EQ(app.computed(frame).size.width, 300);
  // The notice text lies in the content node; the frame centres in the window.
  EXPECT_EQ(app.computed(frame).center().x, 400);

  const auto buttons = app.find<PanelButton>(root);
  ASSERT_EQ(buttons.size(), 1u);
  // "Ok" is short enough for the button to stay at its minimum width of 64.
  EXPECT_EQ(app.computed(buttons[0]).size.width, 64);
  EXPECT_EQ(app.computed(buttons[0]).size.height, 22);

  std::vector<std::string> texts;
  for (Entity e : app.find<engine::ui::UiText>(root)) {
    const auto& text = *app.world().get<engine::ui::UiText>(e);
    texts.push_back(text.text);
    // The style checks run only if this text is found; the comparison of the whole list below
    // makes sure that it was, and that title, text and button label come in this order.
    if (text.text == "You have been disconnected from the game server.") {
      EXPECT_EQ(text.color, game_ui::style::kLabelGrey);
      EXPECT_EQ(text.size, 11);
      EXPECT_EQ(text.weight, engine::text::FontWeight::Normal);
      EXPECT_EQ(text.font, app.ui().font_bold);
    }
  }
  EXPECT_THAT(texts,
              ::testing::ElementsAre("Connection Lost",
                                     "You have been disconnected from the game server.", "Ok"));

  const auto seen = app.record<DialogButtonPressed>();
  // The lone Ok answers Escape too. Answering does not close the notice, so the click afterwards
  // is a second answer.
  app.keys({KeyCode::Escape});
  app.click(buttons[0]);
  ASSERT_EQ(seen->size(), 2u);
  EXPECT_EQ((*seen)[0].response, kOk);
  EXPECT_EQ((*seen)[1].response, kOk);
}

TEST(ModalDialog, OnlyDialogsOfTheGameGoWhenTheGameEnds) {
  // Opened on the sign-in screen: lives through a whole game.
  ToolkitApp login(GameState::LoginScreen);
  const SpawnedDialog sign_in = open(login, {{kOk, "Ok"}});
  login.enter(GameState::InGame);
  // Going back to the login screen leaves the game, which is the moment when the game's own
  // dialogs are removed.
  login.enter(GameState::LoginScreen);
  EXPECT_TRUE(login.world().alive(sign_in.root));

  ToolkitApp game;
  const SpawnedDialog death = open(game, {{kOk, "Ok"}});
  game.enter(GameState::LoginScreen);
  // Root and content are both checked, so that no child outlives the dialog.
  EXPECT_FALSE(game.world().alive(death.root));
  EXPECT_FALSE(game.world().alive(death.content));
}

}  // namespace

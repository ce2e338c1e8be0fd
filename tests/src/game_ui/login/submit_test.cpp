// The sign-in request on the form: the check of the fields, the "Login
// Error" dialog and how it closes, the error waiting for the form, and
// "login" answers from dialogs that are not the form.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/ui/node.hpp>

#include "game_ui/button.hpp"
#include "login_app.hpp"

namespace {

using namespace login_tests;
using game_ui::login::LoginErrorText;
using game_ui::login::PendingLoginError;
using game_ui::login::form::AttemptLogin;
using game_ui::login::form::DeferredLogin;
using game_ui::login::form::LoginErrorModal;
using game_ui::modal::DialogButtonPressed;
using game_ui::modal::DialogResponse;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Title and message in the form that error_dialogs() lists them. The tests match it with
// ElementsAre, so exactly one dialog with exactly these words must be open.
const std::pair<std::string, std::string> kFieldEmpty{
    "Login Error", "Please enter your email address and password."};

// The outcome is checked in two stages. Right after the trigger, either a request waits in
// DeferredLogin or the dialog is open; one frame later the phase has either moved to
// LoadingCharacters or stayed at EnterGame.
TEST(LoginSubmit, BothFieldsMustHoldMoreThanWhiteSpace) {
  const struct {
    const char* name;
    std::string email;
    std::string password;
    bool accepted;
  } cases[] = {
      {"both empty", "", "", false},
      {"e-mail of spaces", "   ", "pw", false},
      {"password of spaces and a tab", "me@example.test", "  \t", false},
      {"password of wide Unicode spaces", "me@example.test", "\u3000\u00a0\u2003", false},
      {"e-mail empty, password filled", "", "pw", false},
      {"both filled", "me@example.test", "pw", true},
      {"spaces around both are kept", "  me@example.test ", " pw ", true},
      {"a zero-width joiner is not white space", "me@example.test", "\u200d", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new app, so no dialog or DeferredLogin is carried over from the case
    // before.
    LoginApp app;
    // Set, not typed: a typed tab never reaches a one-line field.
    app.set_text(app.email_input(), c.email);
    app.set_text(app.password_input(), c.password);
    app.world().trigger(AttemptLogin{});
    if (c.accepted) {
      ASSERT_TRUE(app.world().has_resource<DeferredLogin>());
      EXPECT_EQ(app.world().res<DeferredLogin>().email, c.email);
      EXPECT_EQ(app.world().res<DeferredLogin>().password, c.password);
      EXPECT_THAT(app.error_dialogs(), IsEmpty());
      app.t.step();
      EXPECT_EQ(app.phase(), LoginPhase::LoadingCharacters);
    } else {
      EXPECT_FALSE(app.world().has_resource<DeferredLogin>());
      EXPECT_THAT(app.error_dialogs(), ElementsAre(kFieldEmpty));
      EXPECT_TRUE(app.focus().is_null());
      app.t.step();
      EXPECT_EQ(app.phase(), LoginPhase::EnterGame);
      EXPECT_EQ(app.text_of(app.email_input()), c.email) << "the fields keep their text";
      EXPECT_EQ(app.text_of(app.password_input()), c.password);
    }
  }
}

TEST(LoginSubmit, ARequestWhileAnErrorShowsIsIgnored) {
  LoginApp app;
  app.world().trigger(AttemptLogin{});
  ASSERT_EQ(app.error_dialogs().size(), 1u);
  // The fields would now pass the check, so the open dialog is the only thing left that can hold
  // the second request back.
  app.fill("me@example.test", "pw");
  app.world().trigger(AttemptLogin{});
  EXPECT_EQ(app.error_dialogs().size(), 1u);
  EXPECT_FALSE(app.world().has_resource<DeferredLogin>());
}

// Enter in a field both submits the field and is a key the dialogs answer:
// the error it opens must not be closed by the same key press.
TEST(LoginSubmit, EnterOnAnEmptyFormLeavesTheErrorOpen) {
  LoginApp app;
  app.key(KeyCode::Enter);
  // The extra frames would also reveal a close that comes a frame or two after the key press.
  app.t.step_frames(3);
  EXPECT_THAT(app.error_dialogs(), ElementsAre(kFieldEmpty));
}

TEST(LoginSubmit, AnyAnswerClosesTheErrorAndGivesTheFocusBack) {
  enum class Answer { ClickOk, Enter, Escape };
  const struct {
    const char* name;
    Answer answer;
  } cases[] = {
      {"Ok clicked", Answer::ClickOk}, {"Enter", Answer::Enter}, {"Escape", Answer::Escape}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app;
    app.world().trigger(AttemptLogin{});
    // The click below aims at the button's ComputedNode, which has no usable position before a
    // layout.
    app.t.step();  // laid out
    ASSERT_EQ(app.error_dialogs().size(), 1u);
    switch (c.answer) {
      case Answer::ClickOk: {
        // The query covers the whole world and not just the dialog, so the button is picked by its
        // text. `ok` stays null if none matches, and the assertion stops the test before the node
        // is read.
        const auto buttons =
            app.world().query<Entity>(engine::With<game_ui::button::PanelButton>{}).entities();
        Entity ok;
        for (Entity b : buttons)
          if (app.texts_under(b) == std::vector<std::string>{"Ok"}) ok = b;
        ASSERT_FALSE(ok.is_null());
        const auto& node = *app.world().get<engine::ui::ComputedNode>(ok);
        // The move gets a frame of its own, so the cursor already rests on the button when the
        // press arrives.
        engine::send_input_event(app.world(),
                                 engine::CursorMoved{{node.center().x, node.center().y}});
        app.t.step();
        // Press and release are sent within one frame and must still count as a click.
        engine::send_input_event(
            app.world(),
            engine::MouseButtonInput{engine::MouseButton::Left, engine::ButtonState::Pressed});
        engine::send_input_event(
            app.world(),
            engine::MouseButtonInput{engine::MouseButton::Left, engine::ButtonState::Released});
        app.t.step();
        break;
      }
      case Answer::Enter: app.key(KeyCode::Enter); break;
      case Answer::Escape: app.key(KeyCode::Escape); break;
    }
    EXPECT_THAT(app.error_dialogs(), IsEmpty());
    EXPECT_EQ(app.all<game_ui::login::form::LoginForm>().size(), 1u) << "the form stays";
    EXPECT_EQ(app.focus(), app.email_input());
  }
}

TEST(LoginSubmit, TheFormShowsTheErrorLeftForIt) {
  const struct {
    const char* name;
    std::optional<LoginErrorText> pending;
  } cases[] = {{"none waiting", std::nullopt},
               {"one waiting", LoginErrorText{"Failed to connect", "Try again."}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app;
    // The login moves away from EnterGame first, so that the error can be put in place before the
    // phase is entered again; it is that entry which has to pick the error up.
    engine::set_next_state(app.world(), LoginPhase::CharacterList);
    app.t.step();
    app.world().res_mut<PendingLoginError>().edit().error = c.pending;
    engine::set_next_state(app.world(), LoginPhase::EnterGame);
    app.t.step();

    // Showing the error also takes it out of the resource, so it cannot appear a second time on a
    // later visit to the form.
    EXPECT_FALSE(app.world().res<PendingLoginError>().error.has_value());
    if (c.pending) {
      EXPECT_THAT(app.error_dialogs(),
                  ElementsAre(std::pair{c.pending->title, c.pending->message}));
      EXPECT_TRUE(app.focus().is_null()) << "typing goes nowhere while the error shows";
      app.type("x");
      EXPECT_EQ(app.text_of(app.email_input()), "");
      // Closing the dialog is what gives the e-mail field the focus that it gets at once when no
      // error waits.
      app.key(KeyCode::Enter);
      EXPECT_EQ(app.focus(), app.email_input());
    } else {
      EXPECT_THAT(app.error_dialogs(), IsEmpty());
      EXPECT_EQ(app.focus(), app.email_input());
    }
  }
}

TEST(LoginSubmit, ALoginAnswerFromAnotherDialogIsNotASignIn) {
  LoginApp app;
  // With both fields filled, an answer wrongly taken for a sign-in would not be held back by
  // missing input.
  app.fill("me@example.test", "pw");
  const auto attempts = app.record<AttemptLogin>();
  auto& w = app.world();
  // This dialog's button carries the same "login" response as the form's, so only the dialog's
  // root can tell the two answers apart.
  game_ui::modal::ModalDialog other{
      .title = "Other", .width = engine::ui::Length::px(300), .buttons = {}};
  other.buttons.emplace_back(DialogResponse::custom_of("login"), "Login");
  const auto spawned = std::move(other).spawn(w.commands(), w.res<game_ui::assets::GameUiAssets>(),
                                              w.res_mut<game_ui::modal::ModalOrder>().edit());
  // The dialog is spawned through queued commands; the flush carries them out before the event
  // below names its root.
  w.flush();
  w.trigger(DialogButtonPressed{DialogResponse::custom_of("login"), spawned.root});
  EXPECT_THAT(*attempts, IsEmpty());
  // The opposite mix: the form's own root with a different response. Together the two triggers
  // show that root and response must both match.
  w.trigger(DialogButtonPressed{DialogResponse::ok(), app.one<game_ui::login::form::LoginForm>()});
  EXPECT_THAT(*attempts, IsEmpty()) << "only the form's own \"login\" signs in";
}

}  // namespace

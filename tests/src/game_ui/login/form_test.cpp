// The sign-in form through real key events: what it opens with, Tab between
// the fields, Enter in a field or on the dialog, and what leaving its phase
// takes away.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "login_app.hpp"

namespace {

using namespace login_tests;
using game_ui::login::form::AttemptLogin;
using game_ui::login::form::LoginErrorModal;
using game_ui::login::form::LoginForm;
using game_ui::modal::DialogButtonPressed;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The version check is still unanswered here, which shows that the form does not wait for it to
// open.
TEST(LoginForm, OpensEmptyWithTheFocusOnTheEmailInput) {
  LoginApp app;
  EXPECT_EQ(app.phase(), LoginPhase::EnterGame);
  const Entity root = app.one<LoginForm>();
  ASSERT_FALSE(root.is_null());
  // The walk goes through the tree in order, so this list fixes the order of the nodes too. The
  // text typed into an input lives in its TextInputValue and would not appear here.
  EXPECT_THAT(app.texts_under(root),
              ElementsAre("Enter Game", "Email", "Password", "", "", "Login"))
      << "the title, the labels in order, the two (empty) bullet texts and the button";
  EXPECT_THAT(app.error_dialogs(), IsEmpty());

  const Entity email = app.email_input();
  const Entity password = app.password_input();
  ASSERT_FALSE(email.is_null());
  ASSERT_FALSE(password.is_null());
  EXPECT_EQ(app.focus(), email);
  EXPECT_EQ(app.text_of(email), "");
  EXPECT_EQ(app.text_of(password), "");
  const auto& email_settings = *app.world().get<engine::ui::TextInput>(email);
  EXPECT_NE(email_settings.prompt, "");
  EXPECT_EQ(email_settings.prompt_color, (engine::ui::Color{1, 1, 1, 0.2f}));
  // A submit must leave the e-mail in place, so that a refused attempt can be corrected without
  // typing it again.
  EXPECT_FALSE(email_settings.clear_on_submit);
  EXPECT_EQ(app.world().get<engine::ui::TextInput>(password)->prompt, "");
}

// Only the e-mail input sends Tab on to the password. From anywhere else, including no focus at
// all, Tab lands on the e-mail input, so two presses from outside reach the password.
TEST(LoginForm, TabMovesTheFocusBetweenTheFields) {
  enum class From { Email, Password, Nothing, Elsewhere };
  const struct {
    const char* name;
    From from;
    std::vector<KeyCode> keys;
    bool to_password;
  } cases[] = {
      {"from the e-mail input", From::Email, {KeyCode::Tab}, true},
      {"from the password input", From::Password, {KeyCode::Tab}, false},
      {"with no focus", From::Nothing, {KeyCode::Tab}, false},
      {"from another node", From::Elsewhere, {KeyCode::Tab}, false},
      {"Shift+Tab acts as Tab", From::Email, {KeyCode::ShiftLeft, KeyCode::Tab}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app;
    switch (c.from) {
      case From::Email: app.focus_on(app.email_input()); break;
      case From::Password: app.focus_on(app.password_input()); break;
      case From::Nothing: app.world().res_mut<engine::ui::InputFocus>().edit().clear(); break;
      // The form's root stands for a focused node that is neither of the two inputs.
      case From::Elsewhere: app.focus_on(app.one<LoginForm>()); break;
    }
    app.keys(c.keys);
    EXPECT_EQ(app.focus(), c.to_password ? app.password_input() : app.email_input());
  }
}

// The error takes the focus away. If Tab still worked, it would put the focus back into a field
// behind the dialog.
TEST(LoginForm, TabIsIgnoredWhileAnErrorDialogIsOpen) {
  LoginApp app;
  app.key(KeyCode::Enter);  // both fields empty: "Login Error"
  ASSERT_EQ(app.error_dialogs().size(), 1u);
  ASSERT_TRUE(app.focus().is_null());
  app.key(KeyCode::Tab);
  EXPECT_TRUE(app.focus().is_null());
}

// Enter could be handled both by the focused input and by the dialog's Login button. Exactly one
// attempt shows that a single press is not counted twice.
TEST(LoginForm, EnterInEitherInputAsksOnceAndKeepsTheText) {
  for (bool in_password : {false, true}) {
    SCOPED_TRACE(in_password ? "password" : "e-mail");
    LoginApp app;
    // An attempt with an empty password goes no further than the form, so its inputs are still
    // there to be read after Enter.
    app.fill("me@example.test", "");  // a field left empty keeps the form open
    const auto attempts = app.record<AttemptLogin>();
    app.focus_on(in_password ? app.password_input() : app.email_input());
    app.key(KeyCode::Enter);
    EXPECT_EQ(attempts->size(), 1u);
    EXPECT_EQ(app.text_of(app.email_input()), "me@example.test");
    EXPECT_EQ(app.phase(), LoginPhase::EnterGame);
  }
}

// Both attempts are raised, since the key events are handled one by one. With empty fields the
// first opens an error, and while that is open the second must not add another.
TEST(LoginForm, TwoSubmitsInOneFrameAskTwice) {
  LoginApp app;
  const auto attempts = app.record<AttemptLogin>();
  app.keys({KeyCode::Enter, KeyCode::Enter});
  EXPECT_EQ(attempts->size(), 2u);
  EXPECT_EQ(app.error_dialogs().size(), 1u)
      << "the second is ignored while the first one's error shows";
}

// With no input to take the key, Enter goes to the dialog and acts as its Login button.
TEST(LoginForm, EnterWithNoFieldFocusedPressesLogin) {
  LoginApp app;
  app.fill("me@example.test", "pw");
  app.world().res_mut<engine::ui::InputFocus>().edit().clear();
  const auto attempts = app.record<AttemptLogin>();
  app.key(KeyCode::Enter);
  EXPECT_EQ(attempts->size(), 1u);
  // Loading begins although the start-up version check has no answer yet; the login itself waits.
  EXPECT_EQ(app.phase(), LoginPhase::LoadingCharacters);
}

// Escape must neither count as a button press nor close the form, as no screen lies behind it to
// return to.
TEST(LoginForm, EscapeDoesNothing) {
  LoginApp app;
  const auto presses = app.record<DialogButtonPressed>();
  app.key(KeyCode::Escape);
  EXPECT_THAT(*presses, IsEmpty());
  EXPECT_EQ(app.all<LoginForm>().size(), 1u);
}

TEST(LoginForm, LeavingThePhaseTakesTheFormAndItsErrorsAway) {
  LoginApp app;
  app.key(KeyCode::Enter);
  ASSERT_EQ(app.error_dialogs().size(), 1u);
  // The error cleared the focus, so it is set again here. Otherwise the last check would hold
  // without the phase change doing anything; it shows that no focus stays on a removed input.
  app.focus_on(app.email_input());
  engine::set_next_state(app.world(), LoginPhase::CharacterList);
  app.t.step();
  EXPECT_THAT(app.all<LoginForm>(), IsEmpty());
  EXPECT_THAT(app.all<LoginErrorModal>(), IsEmpty());
  EXPECT_TRUE(app.email_input().is_null());
  EXPECT_TRUE(app.focus().is_null());
}

}  // namespace

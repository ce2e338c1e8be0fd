// The login road end to end against the local web site: each answer of the
// site leads to its screen, the sign-in waits for the version check, and the
// roads back from a refused game login, a lost link and an ended game.
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/session.hpp"
#include "login_app.hpp"
#include "network/events.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace login_tests;
using game_ui::login::LoginErrorText;
using game_ui::login::PendingLoginError;
using game_ui::login::PendingLoginPhase;
using game_ui::login::form::DeferredLogin;
using game_ui::login::form::LoginForm;
using network::login::FetchCharacters;
using network::version::CheckVersion;
using network::version::VersionCheck;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Dialogs = std::vector<std::pair<std::string, std::string>>;

// Compared whole with an entry of error_dialogs(), so both the title and the body must match to
// the letter.
const std::pair<std::string, std::string> kSiteUnreachable{
    "Connection Error", "Cannot reach the Velmoran site. Try again later."};

// Leaves the focus on the password input, the last field filled, so Enter is submitted from there.
// Needs the form to be open, since both inputs are looked up on it. An attempt with an empty field
// stays on the form, which is why both defaults have text.
void sign_in(LoginApp& app, const std::string& email = "me@example.test",
             const std::string& password = "pw") {
  app.fill(email, password);
  app.key(KeyCode::Enter);
}

// Runs the sign-in against real HTTP answers. The version check is settled before Enter, so the
// only thing that differs between the cases is what the site says to the sign-in itself.
TEST(SignInRoad, EachAnswerOfTheSiteLeadsToItsScreen) {
  const struct {
    const char* name;
    HttpReply auth;
    LoginPhase want;
    Dialogs dialogs;
  } cases[] = {
      {"signed in",
       HttpReply::json(200, R"({"session_token":"sess-1"})"),
       LoginPhase::CharacterList,
       {}},
      {"wrong password",
       HttpReply::json(401, R"({"error":"bad password"})"),
       LoginPhase::EnterGame,
       {{"Failed to authenticate", "Failed to authenticate. Try again later or contact support."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app;
    // Must be set before the sign-in: the server's threads read this reply without taking the
    // site's mutex, so it may not change once a request can arrive.
    app.site.auth = c.auth;
    app.answer_version(current());
    sign_in(app);
    EXPECT_EQ(app.phase(), LoginPhase::LoadingCharacters);
    EXPECT_THAT(app.all<LoginForm>(), IsEmpty()) << "the form closes while the sign-in runs";

    // The requests run in the background, so the number of frames they take is not fixed. The test
    // steps until the phase moves on rather than counting frames.
    ASSERT_TRUE(app.step_until([&] { return app.phase() != LoginPhase::LoadingCharacters; }));
    app.t.step();  // the form's phase begins a frame after it is asked for
    EXPECT_EQ(app.phase(), c.want);
    EXPECT_EQ(app.error_dialogs(), c.dialogs);
    // The list resource must exist after a successful sign-in and be absent after a refused one,
    // so a refusal leaves no characters behind.
    EXPECT_EQ(app.world().has_resource<network::login::CharacterList>(),
              c.want == LoginPhase::CharacterList);
    if (c.want == LoginPhase::EnterGame) {
      EXPECT_EQ(app.text_of(app.email_input()), "") << "a new, empty form";
      EXPECT_TRUE(app.focus().is_null()) << "nothing is typed while the error shows";
    }
  }
}

// Two spaces lead and one trails the e-mail, and the password has one on each side. The event must
// carry them byte for byte, as a space can be a real part of a password.
TEST(SignInRoad, TypedTextsTravelUntrimmed) {
  LoginApp app;
  app.answer_version(current());
  const auto fetches = app.record<FetchCharacters>();
  sign_in(app, "  me@example.test ", " pw ");
  ASSERT_TRUE(app.step_until([&] { return !fetches->empty(); }));
  EXPECT_EQ(fetches->front().email, "  me@example.test ");
  EXPECT_EQ(fetches->front().password, " pw ");
}

// The server holds the start-up check open until release_version, which makes the waiting state
// stable enough to look at. The login is parked in DeferredLogin meanwhile, and the phase already
// shows loading.
TEST(SignInRoad, TheLoginWaitsForTheVersionCheckAndGoesOnce) {
  LoginApp app;  // the start-up check has no answer yet
  const auto fetches = app.record<FetchCharacters>();
  sign_in(app);
  app.t.step_frames(5);
  EXPECT_EQ(app.phase(), LoginPhase::LoadingCharacters);
  EXPECT_TRUE(app.world().has_resource<DeferredLogin>());
  EXPECT_THAT(*fetches, IsEmpty());

  app.site.release_version(current());
  // Stops at the first frame in which the check counts as answered, so the next assertions can
  // tell how soon the parked login follows.
  ASSERT_TRUE(app.step_until(
      [&] { return app.world().res<VersionCheck>().kind == VersionCheck::Kind::Current; }));
  // The login may go out in the very frame that took the answer or in the one after. Both are
  // accepted here; the exact count is checked after one more step.
  EXPECT_LE(fetches->size(), 1u);
  app.t.step();
  ASSERT_EQ(fetches->size(), 1u) << "in the first frame after the check answered";
  EXPECT_EQ(fetches->front().email, "me@example.test");
  EXPECT_FALSE(app.world().has_resource<DeferredLogin>());
  ASSERT_TRUE(app.step_until([&] { return app.phase() == LoginPhase::CharacterList; }));
  // Counted again at the end of the road, so a parked login sent a second time in a later frame
  // would be noticed.
  EXPECT_EQ(fetches->size(), 1u);
}

// The site reports 0.3.0 where current() reports 0.2.0. The parked login must be dropped, not kept
// for later.
TEST(SignInRoad, AnOutdatedClientNeverSendsTheLogin) {
  LoginApp app;
  const auto fetches = app.record<FetchCharacters>();
  sign_in(app);
  app.answer_version(outdated());
  // Extra frames give a login that was wrongly kept the chance to go out before its absence is
  // checked.
  app.t.step_frames(3);
  EXPECT_FALSE(app.world().has_resource<DeferredLogin>());
  EXPECT_THAT(*fetches, IsEmpty());
  // Looks from the site's side as well: no sign-in request arrived, whatever the client's events
  // say.
  EXPECT_THAT(app.site.requests("/api/auth"), IsEmpty());
}

// A check that failed is no verdict on the client's version, so Enter starts a new check and the
// login hangs on that second answer.
TEST(SignInRoad, AFailedCheckIsAskedAgainBeforeTheLogin) {
  const struct {
    const char* name;
    HttpReply second_answer;
    LoginPhase want;
    Dialogs dialogs;
  } cases[] = {
      {"the site answers now", current(), LoginPhase::CharacterList, {}},
      {"the site stays away", unreachable(), LoginPhase::EnterGame, {kSiteUnreachable}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app;
    app.answer_version(unreachable());
    // Attached after the start-up check has failed, so it records just the check that the sign-in
    // asks for. That is why one event is expected here while the site counts two requests.
    const auto checks = app.record<CheckVersion>();
    sign_in(app);
    EXPECT_EQ(checks->size(), 1u);
    EXPECT_EQ(app.world().res<VersionCheck>().kind, VersionCheck::Kind::Pending);

    app.site.release_version(c.second_answer);
    // Waits for the form as well as the phase, because the form opens with the phase's beginning
    // and the dialogs and input texts are read right after. One form is expected on the way back,
    // none at the character list.
    ASSERT_TRUE(app.step_until([&] {
      return app.phase() == c.want &&
             app.all<LoginForm>().size() == (c.want == LoginPhase::EnterGame ? 1u : 0u);
    }));
    EXPECT_EQ(app.error_dialogs(), c.dialogs);
    EXPECT_EQ(checks->size(), 1u);
    EXPECT_EQ(app.site.requests("/api/client-version").size(), 2u);
    if (c.want == LoginPhase::EnterGame) {
      EXPECT_EQ(app.text_of(app.email_input()), "");
      EXPECT_EQ(app.text_of(app.password_input()), "");
      EXPECT_FALSE(app.world().res<PendingLoginError>().error.has_value()) << "shown, so taken out";
    }
  }
}

// ---- the roads back ----

template <class Event>
void trigger_event(World& world) {
  // Wraps the trigger in a plain function, so that tables of cases can hold different event types
  // behind one pointer type.
  world.trigger(Event{});
}

// Starts in Connecting, where no login phase is active. A single step must then carry the whole
// way back: the state, the phase, the form and its error dialog.
TEST(ReturnToLogin, AFailureWhileConnectingShowsTheFormWithItsError) {
  const struct {
    const char* name;
    void (*trigger)(World&);
    Dialogs dialogs;
  } cases[] = {
      {"login refused",
       trigger_event<network::events::LoginError>,
       {{"Login Failed", "Your character could not be logged in. Please try again."}}},
      {"link lost",
       trigger_event<network::events::ConnectionLost>,
       {{"Connection Error", "Cannot connect to the game server."}}},
      {"refused, then lost: the later error wins",
       [](World& w) {
         // Both events arrive before any frame runs, so the second error replaces the first while
         // it is still pending. One dialog is expected, not two.
         w.trigger(network::events::LoginError{});
         w.trigger(network::events::ConnectionLost{});
       },
       {{"Connection Error", "Cannot connect to the game server."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoginApp app(GameState::Connecting);
    c.trigger(app.world());
    app.t.step();
    EXPECT_EQ(app.state(), GameState::LoginScreen);
    EXPECT_EQ(app.phase(), LoginPhase::EnterGame);
    EXPECT_EQ(app.all<LoginForm>().size(), 1u);
    EXPECT_EQ(app.error_dialogs(), c.dialogs);
    EXPECT_FALSE(app.world().res<PendingLoginError>().error.has_value());
  }
}

// Two states with two events give four runs. An error that was already pending acts as the marker:
// it must be neither replaced by the event's own error nor taken out.
TEST(ReturnToLogin, FailuresOutsideConnectingChangeNothing) {
  const LoginErrorText earlier{"Earlier", "kept"};
  for (GameState state : {GameState::InGame, GameState::LoginScreen}) {
    for (auto trigger : {trigger_event<network::events::LoginError>,
                         trigger_event<network::events::ConnectionLost>}) {
      SCOPED_TRACE(fmt::format("{}", state));
      LoginApp app(state);
      app.world().res_mut<PendingLoginError>().edit().error = earlier;
      // Remembered rather than written out, because the phase depends on the state the app starts
      // in.
      const auto phase = app.phase();
      trigger(app.world());
      app.t.step_frames(2);
      EXPECT_EQ(app.state(), state);
      EXPECT_EQ(app.phase(), phase);
      EXPECT_EQ(app.world().res<PendingLoginError>().error, earlier);
    }
  }
}

// The road from an ended game passes through EnterGame for one pass before the pending phase takes
// over. The form must not flash up in that pass.
TEST(ReturnToLogin, TheEndOfAGameBringsTheCharacterListBackWithoutTheForm) {
  using core::session::SessionEndReason;
  for (SessionEndReason reason :
       {SessionEndReason::Logout, SessionEndReason::Disconnected, SessionEndReason::Died}) {
    SCOPED_TRACE(fmt::format("{}", reason));
    support::LogCapture logs;
    LoginApp app(GameState::InGame);
    // Shared with the observer because the app outlives this local: its destructor still steps
    // frames, and the observer must have a valid counter until then.
    auto forms_opened = std::make_shared<int>(0);
    app.world().add_observer<engine::OnInsert<LoginForm>>(
        [forms_opened](World&, engine::On<engine::OnInsert<LoginForm>>&) { ++*forms_opened; });

    app.world().trigger(core::session::EndGameSession{reason});
    // Checked before any step, so the message has to be written while the event is handled.
    EXPECT_THAT(logs.texts("game_ui::login", spdlog::level::info),
                ElementsAre(fmt::format("session ended: {}", reason)));
    app.t.step();
    EXPECT_EQ(app.state(), GameState::LoginScreen);
    EXPECT_EQ(app.phase(), LoginPhase::EnterGame)
        << "for one pass, before the pending phase applies";
    app.t.step();
    EXPECT_EQ(app.phase(), LoginPhase::CharacterList);
    // Insertions are counted because a form that opened and closed between two looks would escape
    // a check of the forms present.
    EXPECT_EQ(*forms_opened, 0);
    EXPECT_THAT(app.error_dialogs(), IsEmpty());

    // The character list's Cancel, once the list has taken the pending phase.
    app.world().remove_resource<PendingLoginPhase>();
    // With the pending phase gone, the same phase opens the form again. So what held the form back
    // was the pending phase, not the ended game.
    engine::set_next_state(app.world(), LoginPhase::EnterGame);
    app.t.step();
    EXPECT_EQ(*forms_opened, 1);
  }
}

// A pending phase left over from this visit would redirect the next entry to the login screen, so
// leaving the screen has to remove it.
TEST(ReturnToLogin, LeavingTheLoginScreenDropsAPendingPhase) {
  LoginApp app(GameState::InGame);
  app.world().trigger(core::session::EndGameSession{core::session::SessionEndReason::Logout});
  // One pass: the login screen is entered and the list is requested, but the
  // list (which takes the pending phase) has not opened yet.
  app.t.step();
  // Proves the resource was there at all; without this the check for its absence below would pass
  // for nothing.
  ASSERT_TRUE(app.world().has_resource<PendingLoginPhase>());
  engine::set_next_state(app.world(), GameState::Connecting);
  app.t.step();
  EXPECT_FALSE(app.world().has_resource<PendingLoginPhase>());
  // The login phase exists only inside the login screen, so in Connecting it has no value.
  EXPECT_EQ(app.phase(), std::nullopt);
}

}  // namespace

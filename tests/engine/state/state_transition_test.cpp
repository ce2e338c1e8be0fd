/*
 * Drives a small set of dependent states through frames and compares the exact order of the exit,
 * transition and enter schedules that ran. The fixture registers the states and attaches a logging
 * system to their schedules; a test then requests a value, steps one frame and reads the log.
 * Requests take effect only when a frame runs, so the number of steps between a request and a
 * check matters. Further tests cover entities tied to a state's value, and registration mistakes
 * that must end the process with a given message.
 */
#include <engine/app/app.hpp>
#include <engine/state/state.hpp>
#include <engine/testing/test_app.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace {

using engine::App;
using engine::OnEnter;
using engine::OnExit;
using engine::OnTransition;
using engine::set_next_state;
using engine::World;
using engine::testing::log_event;
using engine::testing::log_system;
using engine::testing::TestApp;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A small model of a login flow: a root state, a sub-state that exists only
// on the login screen, a computed state with one source and one computed
// from a required and an optional source.
enum class Game { Loading, Login, Connecting, InGame };
// Exists only while Game is Login. Form is the value it starts with when no other was requested.
enum class Phase { Form, Busy, List };
// With a single value this state can only appear or disappear, so it has enter and exit schedules
// but no transition.
enum class Title { Shown };
enum class Spinner { Spinning };

// An empty result means the state does not exist. Login and Connecting give the same value, so
// moving between them leaves Title untouched.
std::optional<Title> title_of(Game g) {
  if (g == Game::Login || g == Game::Connecting) return Title::Shown;
  return std::nullopt;
}

// `p` is empty while Phase does not exist; an empty optional never equals Busy, so no separate
// check is needed.
std::optional<Spinner> spinner_of(Game g, std::optional<Phase> p) {
  if (g == Game::Connecting || p == Phase::Busy) return Spinner::Spinning;
  return std::nullopt;
}

// Adds one enter and one exit system for each value and one transition system for each ordered
// pair of different values: for the four Game values that is 4 + 4 + 12 = 20.
template <class S>
void log_schedules(App& app, std::initializer_list<S> values) {
  for (S v : values) {
    app.add_systems(OnEnter(v), log_system("enter " + engine::enum_name(v)));
    app.add_systems(OnExit(v), log_system("exit " + engine::enum_name(v)));
    for (S to : values)
      if (to != v)
        app.add_systems(OnTransition(v, to), log_system("transition " + engine::enum_name(v) +
                                                        "->" + engine::enum_name(to)));
  }
}

class States : public ::testing::Test {
 protected:
  // The order matters: a state must be registered after those it depends on, so Game comes first
  // and Spinner, which reads Phase, after Phase. The same order shows in the log, with enters
  // following it and exits reversing it.
  States() {
    App& app = t.app();
    app.init_state(Game::Loading);
    app.add_sub_state<Phase>(Game::Login);
    app.add_computed_state<Title, Game>(title_of);
    app.add_computed_state<Spinner, Game, std::optional<Phase>>(spinner_of);
    log_schedules(app, {Game::Loading, Game::Login, Game::Connecting, Game::InGame});
    log_schedules(app, {Phase::Form, Phase::Busy, Phase::List});
    log_schedules(app, {Title::Shown});
    log_schedules(app, {Spinner::Spinning});
  }

  // Requests `value`, runs a frame, and returns what the pass ran.
  template <class S>
  std::vector<std::string> go(S value) {
    // The request must come before the step that applies it. Taking the log also empties it, so
    // the next call sees only its own frame; entries left from an earlier step would be returned
    // too.
    set_next_state(t.world(), value);
    t.step();
    return t.take_log();
  }

  TestApp t;
};

// The initial value can be read before any frame, but its enter schedule waits for the first one
// and does not run again in the second.
TEST_F(States, InitialValueIsEnteredInTheFirstFrame) {
  EXPECT_EQ(engine::current_state<Game>(t.world()), Game::Loading);
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("enter Game::Loading"));
  t.step();
  EXPECT_THAT(t.take_log(), IsEmpty());
}

// Exits run first, then the transition, then enters. Leaving Login for InGame also ends Phase,
// Title and Spinner, which log only an exit because they have no new value to go to.
TEST_F(States, ExitsRunLeafToRootThenEntersRootToLeaf) {
  t.step();
  t.take_log();
  EXPECT_THAT(go(Game::Login),
              ElementsAre("exit Game::Loading", "transition Game::Loading->Game::Login",
                          "enter Game::Login", "enter Phase::Form", "enter Title::Shown"));
  EXPECT_THAT(go(Phase::Busy),
              ElementsAre("exit Phase::Form", "transition Phase::Form->Phase::Busy",
                          "enter Phase::Busy", "enter Spinner::Spinning"));
  EXPECT_THAT(go(Game::InGame),
              ElementsAre("exit Spinner::Spinning", "exit Title::Shown", "exit Phase::Busy",
                          "exit Game::Login", "transition Game::Login->Game::InGame",
                          "enter Game::InGame"));
  // A state that does not exist has no State resource at all, rather than one holding an empty
  // value.
  EXPECT_FALSE(t.world().has_resource<engine::State<Phase>>());
  EXPECT_FALSE(t.world().has_resource<engine::State<Title>>());
}

// Only the computed result counts, not the source behind it. Spinner is first Spinning because
// Phase is Busy; when Phase goes, Game being Connecting gives the same value.
TEST_F(States, ComputedStateThatKeepsItsValueIsNeitherExitedNorEntered) {
  t.step();
  go(Game::Login);
  go(Phase::Busy);
  // Title stays Shown and Spinner stays Spinning (now through Connecting).
  EXPECT_THAT(go(Game::Connecting),
              ElementsAre("exit Phase::Busy", "exit Game::Login",
                          "transition Game::Login->Game::Connecting", "enter Game::Connecting"));
  EXPECT_EQ(engine::current_state<Spinner>(t.world()), Spinner::Spinning);
  EXPECT_EQ(engine::current_state<Title>(t.world()), Title::Shown);
}

TEST_F(States, SubStateRequestPendingAtItsCreationWinsOverTheDefault) {
  t.step();
  go(Game::InGame);
  // Phase does not exist yet, but no frame runs before `go` requests Login, so one pass handles
  // both requests and Phase starts as List instead of Form.
  set_next_state(t.world(), Phase::List);
  EXPECT_THAT(go(Game::Login),
              ElementsAre("exit Game::InGame", "transition Game::InGame->Game::Login",
                          "enter Game::Login", "enter Phase::List", "enter Title::Shown"));
}

TEST_F(States, SubStateRequestWhileItDoesNotExistIsDropped) {
  t.step();
  t.take_log();
  // Here a frame runs while Phase does not exist and uses up the request, so entering Login later
  // gives Form.
  EXPECT_THAT(go(Phase::List), IsEmpty());
  EXPECT_THAT(go(Game::Login),
              ElementsAre("exit Game::Loading", "transition Game::Loading->Game::Login",
                          "enter Game::Login", "enter Phase::Form", "enter Title::Shown"));
}

TEST_F(States, RequestForTheCurrentValueChangesNothing) {
  t.step();
  t.take_log();
  EXPECT_THAT(go(Game::Loading), IsEmpty());
}

// Busy is requested while Login is being entered, before Form is, yet Form is still entered in
// that frame. Each later step applies one waiting request: Busy in the second frame, List in the
// third.
TEST_F(States, RequestMadeDuringAPassAppliesInTheNextFrame) {
  // Like a pending login phase applied on entering the login screen, once
  // directly and once through commands.
  t.app().add_systems(OnEnter(Game::Login), [](World& w) { set_next_state(w, Phase::Busy); });
  t.app().add_systems(OnEnter(Phase::Busy),
                      [](World& w) { set_next_state(w.commands(), Phase::List); });
  t.step();
  t.take_log();
  EXPECT_THAT(go(Game::Login),
              ElementsAre("exit Game::Loading", "transition Game::Loading->Game::Login",
                          "enter Game::Login", "enter Phase::Form", "enter Title::Shown"));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("exit Phase::Form", "transition Phase::Form->Phase::Busy",
                                        "enter Phase::Busy", "enter Spinner::Spinning"));
  t.step();
  EXPECT_THAT(t.take_log(),
              ElementsAre("exit Spinner::Spinning", "exit Phase::Busy",
                          "transition Phase::Busy->Phase::List", "enter Phase::List"));
}

// An entity goes when its value is exited, not whenever that value is not current: the hud is
// spawned during Loading and lives on until and after InGame is entered. The child has no scope of
// its own and goes with its parent.
TEST_F(States, StateScopedEntitiesGoWhenTheirValueIsExited) {
  World& w = t.world();
  const engine::Entity backdrop = w.spawn(engine::StateScoped(Title::Shown));
  const engine::Entity form = w.spawn(engine::StateScoped(Game::Login));
  const engine::Entity form_child = w.spawn();
  w.add_child(form, form_child);
  const engine::Entity hud = w.spawn(engine::StateScoped(Game::InGame));
  t.step();
  go(Game::Login);
  go(Game::Connecting);
  EXPECT_TRUE(w.alive(backdrop));  // Title stayed Shown
  EXPECT_FALSE(w.alive(form));
  EXPECT_FALSE(w.alive(form_child));
  EXPECT_TRUE(w.alive(hud));
  go(Game::InGame);
  EXPECT_FALSE(w.alive(backdrop));
  EXPECT_TRUE(w.alive(hud));
}

// Exit systems can still use the entities of the value being left. The system looks the entity up
// during the exit, and the check after the frame finds it gone.
TEST_F(States, ExitSystemsRunBeforeScopedDespawn) {
  const engine::Entity form = t.world().spawn(engine::StateScoped(Game::Loading));
  t.app().add_systems(OnExit(Game::Loading), [form](World& world) {
    log_event(world, world.alive(form) ? "alive" : "gone");
  });
  t.step();
  t.take_log();
  EXPECT_THAT(go(Game::Login), ::testing::Contains("alive"));
  EXPECT_FALSE(t.world().alive(form));
}

// `message` is a regular expression searched for in the error output, so `.*` lets a qualifier
// stand before a type name.
struct RegistrationCase {
  std::string label;
  std::function<void(App&)> register_states;
  std::string message;
};
// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const RegistrationCase& c, std::ostream* os) { *os << c.label; }

class StateRegistrationErrors : public ::testing::TestWithParam<RegistrationCase> {};

// The statement runs in a child process, which must exit with code 101. The App is built inside
// it, so the test process itself carries on.
TEST_P(StateRegistrationErrors, StopTheProgram) {
  EXPECT_EXIT(
      {
        App app;
        GetParam().register_states(app);
      },
      ::testing::ExitedWithCode(101), GetParam().message);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StateRegistrationErrors,
    ::testing::Values(
        RegistrationCase{"sub_state_before_its_source",
                         [](App& a) { a.add_sub_state<Phase>(Game::Login); },
                         "state .*Phase depends on state .*Game, which must be registered first"},
        RegistrationCase{"computed_state_before_its_source",
                         [](App& a) { a.add_computed_state<Title, Game>(title_of); },
                         "state .*Title depends on state .*Game"},
        RegistrationCase{"state_twice",
                         [](App& a) {
                           a.init_state(Game::Loading);
                           // A different value does not make it another state: registration goes
                           // by the enum type.
                           a.init_state(Game::Login);
                         },
                         "state .*Game was registered twice"},
        RegistrationCase{"requesting_a_computed_state",
                         [](App& a) {
                           a.init_state(Game::Loading);
                           a.add_computed_state<Title, Game>(title_of);
                           // Both registrations succeed; it is the request that stops the program,
                           // since a computed state has no NextState resource to write to.
                           set_next_state(a.world(), Title::Shown);
                         },
                         "resource .*NextState<.*Title> does not exist"}),
    [](const auto& info) { return info.param.label; });

}  // namespace

/*
 * Checks which systems run when conditions are attached to them, to a group or to a set. A system
 * under test logs a word when it runs, and log_condition logs its own name when it is evaluated,
 * so one log shows both the outcome and which conditions were asked, in order. The tests take the
 * log after each frame or run of frames, which also empties it for the next check. Later tests
 * cover conditions that keep state between evaluations: change windows and timers.
 */
#include <engine/app/app.hpp>
#include <engine/testing/test_app.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using engine::App;
using engine::chain;
using engine::Condition;
using engine::FixedUpdate;
using engine::group;
using engine::Update;
using engine::World;
using engine::testing::log_condition;
using engine::testing::log_system;
using engine::testing::TestApp;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

enum class Mode { Menu, Play };
enum class Sub { A, B };
struct Score {
  int value = 0;
  // Needed by set_if_neq, which compares the old value with the new one.
  friend bool operator==(const Score&, const Score&) = default;
};
struct Bonus {};
struct Open {};
struct Enemy {};

struct ConditionCase {
  std::string label;
  std::function<void(App&)> setup;
  // A function that builds the condition, so that each test gets a new one with no state left from
  // another.
  std::function<Condition()> condition;
  bool runs;
};
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.label; }

class RunConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(RunConditions, DecideWhetherTheSystemRuns) {
  TestApp t;
  GetParam().setup(t.app());
  t.app().add_systems(Update,
                      engine::SystemConfigs(log_system("ran")).run_if(GetParam().condition()));
  t.step();
  // The system logs once per run and nothing else logs here, so the size of the log tells whether
  // it ran.
  EXPECT_EQ(t.take_log().size(), GetParam().runs ? 1u : 0u);
}

void nothing(App&) {}
void menu_state(App& a) { a.init_state(Mode::Menu); }
// Sub exists only under Mode::Play, so with Menu active it is registered but has no value.
void menu_with_sub(App& a) {
  a.init_state(Mode::Menu);
  a.add_sub_state<Sub>(Mode::Play);
}

// Absence is an ordinary false here, not an error: an unregistered state, a sub state whose parent
// is elsewhere, a resource that was not inserted and a component that was not used all keep the
// system from running. Only not_ turns such an absence into a run.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunConditions,
    ::testing::Values(
        ConditionCase{"in_state_matching", menu_state, [] { return engine::in_state(Mode::Menu); },
                      true},
        ConditionCase{"in_state_other_value", menu_state,
                      [] { return engine::in_state(Mode::Play); }, false},
        ConditionCase{"in_state_unregistered", nothing, [] { return engine::in_state(Mode::Menu); },
                      false},
        ConditionCase{"in_state_of_absent_sub_state", menu_with_sub,
                      [] { return engine::in_state(Sub::A); }, false},
        ConditionCase{"state_exists_root", menu_state, [] { return engine::state_exists<Mode>(); },
                      true},
        ConditionCase{"state_exists_absent_sub_state", menu_with_sub,
                      [] { return engine::state_exists<Sub>(); }, false},
        ConditionCase{"resource_exists_present", [](App& a) { a.insert_resource(Score{}); },
                      [] { return engine::resource_exists<Score>(); }, true},
        ConditionCase{"resource_exists_absent", nothing,
                      [] { return engine::resource_exists<Score>(); }, false},
        ConditionCase{"not_resource_exists_absent", nothing,
                      [] { return engine::not_(engine::resource_exists<Score>()); }, true},
        ConditionCase{"resource_changed_absent_counts_as_unchanged", nothing,
                      [] { return engine::resource_changed<Score, Bonus>(); }, false},
        ConditionCase{"any_with_component_some", [](App& a) { a.world().spawn(Enemy{}); },
                      [] { return engine::any_with_component<Enemy>(); }, true},
        ConditionCase{"any_with_component_all_gone",
                      [](App& a) { a.world().despawn(a.world().spawn(Enemy{})); },
                      [] { return engine::any_with_component<Enemy>(); }, false},
        ConditionCase{"any_with_component_never_used", nothing,
                      [] { return engine::any_with_component<Enemy>(); }, false}),
    [](const auto& info) { return info.param.label; });

// The writer is chained ahead of the gated system, so a change is seen in the frame that makes it.
// Frames without a write, such as 2 and 4, check that a change already seen does not trigger a
// second run.
TEST(RunConditions, ResourceChangedIsAnOrOverResourcesSinceTheSystemLastRan) {
  TestApp t;
  t.insert_resource(Score{});
  int frame = 0;
  t.app().add_systems(Update, chain(
                                  [&frame](World& w) {
                                    if (frame == 3) w.res_mut<Score>().edit().value = 1;
                                    // Bonus is absent until now, so this also shows that one
                                    // missing resource does not stop the condition from watching
                                    // the other.
                                    if (frame == 5) w.insert_resource(Bonus{});
                                    if (frame == 7) (void)w.res_mut<Score>().set_if_neq(Score{1});
                                  },
                                  engine::SystemConfigs(log_system("ran"))
                                      .run_if(engine::resource_changed<Score, Bonus>())));
  std::vector<int> ran;
  for (frame = 1; frame <= 8; ++frame) {
    t.step();
    if (!t.take_log().empty()) ran.push_back(frame);
  }
  // Frame 1: first run sees everything; 3: Score edited; 5: Bonus inserted;
  // 7: set_if_neq with the same value is no change.
  EXPECT_THAT(ran, ElementsAre(1, 3, 5));
}

// Both gated systems watch the same Score but have run at different times. "every" ran in frame 1
// and again after the edit in frame 2, so it has nothing new in frame 4, while "gated" has no
// earlier run and still finds the edit. In frame 5 neither finds a change.
TEST(RunConditions, ChangeWindowIsTheGatedSystemsOwn) {
  TestApp t;
  t.insert_resource(Score{});
  int frame = 0;
  t.app().add_systems(
      Update,
      chain(
          [&frame](World& w) {
            if (frame == 2) w.res_mut<Score>().edit().value = 5;
            // Opens the gate two frames after the edit, with no new write to Score, so the run in
            // frame 4 can come only from the older change.
            if (frame == 4) w.insert_resource(Open{});
          },
          group(
              engine::SystemConfigs(log_system("every")).run_if(engine::resource_changed<Score>()),
              engine::SystemConfigs(log_system("gated"))
                  .run_if(engine::and_(engine::resource_exists<Open>(),
                                       engine::resource_changed<Score>())))));
  std::vector<std::string> seen;
  for (frame = 1; frame <= 5; ++frame) {
    t.step();
    // The frame number goes in front of the entry, so one flat list shows when each system ran.
    for (auto& e : t.take_log()) seen.push_back(std::to_string(frame) + e);
  }
  // "gated" could not run when Score changed; it still sees that change on
  // its first run, two frames later, because its window starts at its own
  // last run.
  EXPECT_THAT(seen, ElementsAre("1every", "2every", "4gated"));
}

struct CombinatorCase {
  std::string label;
  std::function<Condition()> condition;
  std::vector<std::string> log;  // evaluations, then "ran" when the system ran
};
void PrintTo(const CombinatorCase& c, std::ostream* os) { *os << c.label; }

class Combinators : public ::testing::TestWithParam<CombinatorCase> {};

// The log holds the names of the conditions in the order they were asked, so a name that is
// missing was not evaluated.
TEST_P(Combinators, ShortCircuit) {
  TestApp t;
  t.app().add_systems(Update,
                      engine::SystemConfigs(log_system("ran")).run_if(GetParam().condition()));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAreArray(GetParam().log));
}

// In and_stops_at_false the left side settles the result and "r" is absent, although it would have
// been true. In and_right_false both names appear and "ran" does not: both sides were asked and
// the system was still held back.
INSTANTIATE_TEST_SUITE_P(
    Cases, Combinators,
    ::testing::Values(
        CombinatorCase{
            "and_stops_at_false",
            [] { return engine::and_(log_condition("l", false), log_condition("r", true)); },
            {"l"}},
        CombinatorCase{
            "and_both_true",
            [] { return engine::and_(log_condition("l", true), log_condition("r", true)); },
            {"l", "r", "ran"}},
        CombinatorCase{
            "and_right_false",
            [] { return engine::and_(log_condition("l", true), log_condition("r", false)); },
            {"l", "r"}},
        CombinatorCase{
            "or_stops_at_true",
            [] { return engine::or_(log_condition("l", true), log_condition("r", false)); },
            {"l", "ran"}},
        CombinatorCase{
            "or_tries_right",
            [] { return engine::or_(log_condition("l", false), log_condition("r", true)); },
            {"l", "r", "ran"}},
        CombinatorCase{
            "or_both_false",
            [] { return engine::or_(log_condition("l", false), log_condition("r", false)); },
            {"l", "r"}},
        CombinatorCase{
            "not_inverts", [] { return engine::not_(log_condition("c", false)); }, {"c", "ran"}}),
    [](const auto& info) { return info.param.label; });

TEST(RunConditions, EverySeparateConditionIsEvaluated) {
  // Separate run_if conditions do not short-circuit, so stateful ones keep
  // counting even when an earlier one fails.
  TestApp t;
  // The first condition already rules the system out, yet "c2" is logged. Joined with and_, the
  // same two conditions would log "c1" alone.
  t.app().add_systems(Update, engine::SystemConfigs(log_system("ran"))
                                  .run_if(log_condition("c1", false))
                                  .run_if(log_condition("c2", true)));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("c1", "c2"));
}

// The condition is asked once per frame for the whole group, so "checked" appears once although
// there are two members.
TEST(RunConditions, GroupConditionDecidesOnceForAllMembers) {
  TestApp t;
  // The first member creates what the condition forbids; the second still
  // runs because the group's decision was taken before the first.
  t.app().add_systems(
      Update, chain([](World& w) { w.commands().insert_resource(Open{}); }, log_system("second"))
                  .run_if(engine::and_(log_condition("checked", true),
                                       engine::not_(engine::resource_exists<Open>()))));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("checked", "second"));
  // Open now exists from the first frame, so the group is skipped. "checked" is still logged
  // because it stands on the left of and_ and is asked before the resource test fails.
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("checked"));
}

enum class Gate { Outer, Inner };

struct SetGateCase {
  std::string label;
  bool outer;
  bool inner;
  bool own;
  // True exactly when outer, inner and own are all true; the cases below fail one of the three at
  // a time.
  bool runs;
};
void PrintTo(const SetGateCase& c, std::ostream* os) { *os << c.label; }

class SetConditions : public ::testing::TestWithParam<SetGateCase> {};

TEST_P(SetConditions, EveryEnclosingSetAndTheSystemItselfMustHold) {
  const auto& c = GetParam();
  TestApp t;
  // Inner sits inside a group that is in Outer, so the system is in both.
  t.app().add_systems(Update, group(engine::SystemConfigs(log_system("ran"))
                                        .in_set(Gate::Inner)
                                        .run_if(log_condition("own", c.own)))
                                  .in_set(Gate::Outer));
  // The sets are configured after the system was added to them; a condition given later still
  // applies to members already there.
  t.app().configure_sets(Update,
                         engine::SetConfig(Gate::Outer).run_if(log_condition("outer", c.outer)));
  t.app().configure_sets(Update,
                         engine::SetConfig(Gate::Inner).run_if(log_condition("inner", c.inner)));
  t.step();
  const auto log = t.take_log();
  // The conditions write to the same log, so only the "ran" entries are counted. Which conditions
  // are still asked after one has failed is left open.
  EXPECT_EQ(std::count(log.begin(), log.end(), "ran"), c.runs ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetConditions,
                         ::testing::Values(SetGateCase{"all_hold", true, true, true, true},
                                           SetGateCase{"outer_set_fails", false, true, true, false},
                                           SetGateCase{"inner_set_fails", true, false, true, false},
                                           SetGateCase{"own_condition_fails", true, true, false,
                                                       false}),
                         [](const auto& info) { return info.param.label; });

TEST(SetConditions, DecideOncePerRunForEveryMemberAndOnlyInTheirSchedule) {
  TestApp t;
  // The first member asks for Menu while the gate demands Play. "second" still runs in that frame,
  // which shows that the gate is not asked again between members.
  t.app().init_state(Mode::Play);
  // Added before the set is configured, in two schedules; only Update's set
  // is gated, and its condition is evaluated once for both members.
  t.app().add_systems(
      Update, chain([](World& w) { engine::set_next_state(w, Mode::Menu); }, log_system("second"))
                  .in_set(Gate::Outer));
  t.app().add_systems(engine::PostUpdate,
                      engine::SystemConfigs(log_system("post")).in_set(Gate::Outer));
  t.app().configure_sets(Update, engine::SetConfig(Gate::Outer)
                                     .run_if(engine::and_(log_condition("checked", true),
                                                          engine::in_state(Mode::Play))));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("checked", "second", "post"));
  // The state change has taken effect before Update in this frame, so the gate is asked and fails.
  // "post" runs regardless, because the condition was given for Update and not for PostUpdate.
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("checked", "post"));
}

// Steps the app and returns the frames in which something was logged. Numbers start at 1 with each
// call, whatever frames the app has run before, and any entry counts, so the app should have no
// other logging system.
std::vector<int> frames_where_it_ran(TestApp& t, int frames) {
  std::vector<int> out;
  for (int f = 1; f <= frames; ++f) {
    t.step();
    const auto log = t.take_log();
    if (!log.empty()) out.push_back(f);
  }
  return out;
}

struct TimerCase {
  std::string label;
  std::function<Condition()> condition;
};
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.label; }

class Timers : public ::testing::TestWithParam<TimerCase> {};

// The carried 50 ms make the gaps alternate between three and two frames. A timer that started
// from zero after each tick would give frames 3, 6 and 9 instead.
TEST_P(Timers, RepeatAndCarryTheRemainder) {
  TestApp t;
  t.set_frame_length(100ms);
  t.app().add_systems(Update,
                      engine::SystemConfigs(log_system("tick")).run_if(GetParam().condition()));
  // 300 ms (50 carried), 500 ms, 800 ms (50 carried), 1000 ms.
  EXPECT_THAT(frames_where_it_ran(t, 10), ElementsAre(3, 5, 8, 10));
}

// The test clock moves game time and real time alike here, so both timers must tick in the same
// frames.
INSTANTIATE_TEST_SUITE_P(
    Both, Timers,
    ::testing::Values(TimerCase{"frame_time", [] { return engine::on_timer(250ms); }},
                      TimerCase{"real_time", [] { return engine::on_real_timer(250ms); }}),
    [](const auto& info) { return info.param.label; });

// A frame holds four fixed steps of 15625 us. The frame timer gains one step per evaluation and
// reaches 31250 us at the second and fourth. The real timer gains the full 62500 us at the first
// step and nothing at the other three, so it fires once, ahead of both others, although its system
// was added second.
TEST(Timers, InFixedUpdateTimerCountsFixedStepsAndRealTimerCountsFramesOnce) {
  TestApp t;
  t.set_frame_length(62500us);  // four fixed steps of 1/64 s per frame
  t.app().add_systems(
      FixedUpdate, engine::SystemConfigs(log_system("fixed")).run_if(engine::on_timer(31250us)),
      engine::SystemConfigs(log_system("real")).run_if(engine::on_real_timer(62500us)));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("real", "fixed", "fixed"));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("real", "fixed", "fixed"));
}

TEST(Timers, TimerAdvancesOnlyWhenEvaluated) {
  TestApp t;
  t.set_frame_length(100ms);
  t.app().init_state(Mode::Menu);
  // The order inside and_ matters: with the state test on the left, its false keeps the timer from
  // being evaluated.
  t.app().add_systems(
      Update, engine::SystemConfigs(log_system("tick"))
                  .run_if(engine::and_(engine::in_state(Mode::Play), engine::on_timer(250ms))));
  t.step_frames(5);  // the timer is never reached while in Menu
  // The five Menu frames add nothing, and the change takes effect before Update in the next frame.
  // The timer then reads 100, 200 and 300 ms, fires in frame 3, carries 50 and reaches 250 in
  // frame 5. Had it counted the 500 ms spent in Menu, it would fire in frame 1.
  engine::set_next_state(t.world(), Mode::Play);
  EXPECT_THAT(frames_where_it_ran(t, 5), ElementsAre(3, 5));
}

}  // namespace

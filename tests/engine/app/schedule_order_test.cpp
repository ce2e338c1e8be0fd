/*
 * Checks how a schedule turns insertion order, names, sets, chains and groups into one running
 * order, and which contradictions stop the program. The systems mostly do nothing but log their
 * name, so the log of a frame is the order itself. Table cases receive the App and add their
 * systems to it; the test then runs the frame and compares. Wrong orderings run in death tests,
 * because they end the process with code 101. Other tests check that commands reach later systems
 * and that systems can be added after the start.
 */
#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/testing/test_app.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using engine::App;
using engine::chain;
using engine::group;
using engine::SetConfig;
using engine::Update;
using engine::World;
using engine::testing::log_event;
using engine::testing::log_system;
using engine::testing::TestApp;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

enum class Phase { Input, Simulate, Present };
// An empty type that serves as a set key, to show that a set can be named by a type as well as by
// an enum value.
struct Cleanup {};

// Named so the ordering targets below can name it.
engine::SystemConfigs sys(const std::string& name) {
  // One string is both the log entry and the name that before and after look up, so the expected
  // lists read as system names.
  return engine::SystemConfigs(log_system(name)).named(name);
}

void plain_function_system(World& world) { log_event(world, "fn"); }

struct OrderCase {
  std::string label;
  std::function<void(App&)> add;
  std::vector<std::string> expected;
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.label; }

class ScheduleOrder : public ::testing::TestWithParam<OrderCase> {};

// The second frame must repeat the first, so an order that changed after being worked out once
// would be caught.
TEST_P(ScheduleOrder, RunsInTheDerivedOrder) {
  TestApp t;
  GetParam().add(t.app());
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAreArray(GetParam().expected));
  // The order is the same every frame.
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAreArray(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleOrder,
    ::testing::Values(
        OrderCase{"ties_keep_insertion_order",
                  [](App& a) { a.add_systems(Update, sys("c"), sys("a"), sys("b")); },
                  {"c", "a", "b"}},
        OrderCase{"before_by_name",
                  [](App& a) {
                    a.add_systems(Update, sys("a"));
                    // Added last but must run first; the constraint outweighs insertion order.
                    a.add_systems(Update, sys("b").before("a"));
                  },
                  {"b", "a"}},
        OrderCase{"after_by_name_declared_before_its_target",
                  [](App& a) {
                    // The target does not exist yet at this point. Names are resolved later, so a
                    // system may refer to one that is added after it.
                    a.add_systems(Update, sys("a").after("b"));
                    a.add_systems(Update, sys("b"));
                  },
                  {"b", "a"}},
        OrderCase{"transitive_constraints",
                  [](App& a) {
                    // "a" waits for "c" and "c" waits for "b", so "b" is the only one free to
                    // start although it was added second.
                    a.add_systems(Update, sys("a").after("c"), sys("b"), sys("c").after("b"));
                  },
                  {"b", "c", "a"}},
        OrderCase{"earliest_added_ready_system_runs_first",
                  [](App& a) {
                    // "b" has to wait for "d", the others are free. After "a" the earliest free
                    // system is "c", then "d", and only then "b". "d" is not pulled forward to
                    // bring "b" closer to its old place.
                    a.add_systems(Update, sys("a"), sys("b"), sys("c"), sys("d").before("b"));
                  },
                  {"a", "c", "d", "b"}},
        OrderCase{"system_after_enum_set",
                  [](App& a) {
                    // Waits for all members of the set, including those that the next call adds.
                    a.add_systems(Update, sys("late").after(Phase::Simulate));
                    a.add_systems(Update, sys("sim1").in_set(Phase::Simulate),
                                  sys("sim2").in_set(Phase::Simulate));
                  },
                  {"sim1", "sim2", "late"}},
        OrderCase{"system_before_tag_set",
                  [](App& a) {
                    a.add_systems(Update, sys("clean").in_set(Cleanup{}));
                    a.add_systems(Update, sys("early").before(Cleanup{}));
                  },
                  {"early", "clean"}},
        OrderCase{"configured_sets_order_their_members",
                  [](App& a) {
                    // Inserted in an order that disagrees with the sets, so the result can come
                    // only from the two set constraints below, one stated with before and one with
                    // after.
                    a.add_systems(Update, sys("present").in_set(Phase::Present),
                                  sys("input").in_set(Phase::Input),
                                  sys("sim").in_set(Phase::Simulate));
                    a.configure_sets(Update, SetConfig(Phase::Input).before(Phase::Simulate));
                    a.configure_sets(Update, SetConfig(Phase::Present).after(Phase::Simulate));
                  },
                  {"input", "sim", "present"}},
        OrderCase{"ordering_against_an_empty_set_is_allowed",
                  [](App& a) {
                    // No system in this schedule belongs to that set, so the constraint has
                    // nothing to wait for. An unknown name is treated differently and stops the
                    // program, as the error cases show.
                    a.add_systems(Update, sys("a").after(engine::EngineSet::UiLayout), sys("b"));
                  },
                  {"a", "b"}},
        OrderCase{"chain_orders_against_insertion",
                  [](App& a) { a.add_systems(Update, chain(sys("c"), sys("b"), sys("a"))); },
                  {"c", "b", "a"}},
        OrderCase{"chain_of_groups_orders_whole_groups",
                  [](App& a) {
                    // A chain fixes the order of its parts but does not keep others out. Once "b2"
                    // has run, both "x" and "a" are free, and "x" goes first because it was added
                    // earlier.
                    a.add_systems(Update, sys("x").after("b2"));
                    a.add_systems(Update, chain(group(sys("b1"), sys("b2")), sys("a")));
                  },
                  {"b1", "b2", "x", "a"}},
        OrderCase{"group_settings_apply_to_every_member",
                  [](App& a) {
                    a.add_systems(Update, sys("first"));
                    // The constraint is given once on the group, yet both members must move ahead
                    // of "first"; between themselves they keep insertion order.
                    a.add_systems(Update, group(sys("g1"), sys("g2")).before("first"));
                  },
                  {"g1", "g2", "first"}},
        OrderCase{"function_system_as_target",
                  [](App& a) {
                    // The function itself is the target, with no name given, and it is added only
                    // in the next call.
                    a.add_systems(Update, sys("a").after(plain_function_system));
                    a.add_systems(Update, plain_function_system);
                  },
                  {"fn", "a"}},
        OrderCase{"system_in_a_set_ordered_against_that_set",
                  [](App& a) {
                    // "a" is a member of the set it must follow. It waits for the other members
                    // but not for itself, which would be a cycle.
                    a.add_systems(Update, sys("a").in_set(Phase::Input).after(Phase::Input),
                                  sys("b").in_set(Phase::Input));
                  },
                  {"b", "a"}}),
    [](const auto& info) { return info.param.label; });

TEST(ScheduleOrder, NamedAfterTheFunction) {
  TestApp t;
  // The function is a template argument here, so the system can take its name from it. The match
  // is on a substring because the full name may hold more than the function's own.
  t.app().add_systems(Update, engine::system<&plain_function_system>());
  EXPECT_THAT(t.app().schedule(Update)->system_names(),
              ElementsAre(HasSubstr("plain_function_system")));
}

// A spawn through commands is deferred; a count of 1 in the second member shows that it was
// applied between the two.
TEST(ScheduleOrder, ChainAppliesCommandsBetweenMembers) {
  struct Marker {};
  TestApp t;
  std::vector<std::size_t> seen;
  t.app().add_systems(
      Update, chain([](World& w) { w.commands().spawn(Marker{}); },
                    [&seen](World& w) { seen.push_back(w.query<const Marker>().count()); }));
  t.step();
  EXPECT_THAT(seen, ElementsAre(1u));
}

TEST(ScheduleOrder, UnchainedSystemsSeeEarlierCommandsToo) {
  // Unchained systems get their commands applied too: each system sees the
  // world as every earlier system left it.
  struct Marker {};
  TestApp t;
  std::size_t seen = 0;
  t.app().add_systems(
      Update, [](World& w) { w.commands().spawn(Marker{}); },
      [&seen](World& w) { seen = w.query<const Marker>().count(); });
  t.step();
  EXPECT_EQ(seen, 1u);
}

TEST(ScheduleOrder, MoveOnlySystemsAndConditionsAreAccepted) {
  TestApp t;
  auto owned = std::make_unique<int>(0);
  auto gate = std::make_unique<bool>(true);
  // The unique_ptr captures make both lambdas move-only, so a wrapper that needs copyable
  // callables, such as std::function, could not hold them. "ran 2" in the second frame shows that
  // the same closure is kept and reused.
  t.app().add_systems(Update, engine::SystemConfigs([owned = std::move(owned)](World& w) {
                                ++*owned;
                                log_event(w, "ran " + std::to_string(*owned));
                              }).run_if([gate = std::move(gate)](World&) { return *gate; }));
  t.step_frames(2);
  EXPECT_THAT(t.take_log(), ElementsAre("ran 1", "ran 2"));
}

TEST(ScheduleOrder, SystemsAddedAfterStartJoinTheOrder) {
  TestApp t;
  t.app().add_systems(Update, sys("a"));
  t.step();
  // Throws away the first frame's entry, so the check below covers the second frame alone.
  t.take_log();
  // The order was already in use for a frame; it has to be worked out again to put "b" ahead of
  // the older "a".
  t.app().add_systems(Update, sys("b").before("a"));
  t.step();
  EXPECT_THAT(t.take_log(), ElementsAre("b", "a"));
}

struct FatalCase {
  std::string label;
  std::function<void(App&)> add;
  std::string message;  // a regular expression
};
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.label; }

class ScheduleErrors : public ::testing::TestWithParam<FatalCase> {};

// The app is built inside the death test, so the exit happens in the child process whether a case
// fails while adding its systems or in the first update.
TEST_P(ScheduleErrors, StopTheProgramAtStartNamingBothEnds) {
  EXPECT_EXIT(
      {
        App app;
        GetParam().add(app);
        app.update();
      },
      ::testing::ExitedWithCode(101), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduleErrors,
    ::testing::Values(
        FatalCase{"two_system_cycle",
                  [](App& a) { a.add_systems(Update, sys("a").after("b"), sys("b").after("a")); },
                  "cycle: 'a' runs before 'b' runs before 'a'"},
        FatalCase{"cycle_through_sets",
                  [](App& a) {
                    // Neither system names the other. The two set constraints below pull them in
                    // opposite directions, and the message reports the systems caught between
                    // them.
                    a.add_systems(Update, sys("in").in_set(Phase::Input),
                                  sys("sim").in_set(Phase::Simulate));
                    a.configure_sets(Update, SetConfig(Phase::Input).before(Phase::Simulate));
                    a.configure_sets(Update, SetConfig(Phase::Simulate).before(Phase::Input));
                  },
                  "Update are ordered in a cycle: 'in' runs before 'sim' runs before 'in'"},
        FatalCase{
            "chain_against_after",
            [](App& a) { a.add_systems(Update, chain(sys("a"), sys("b"), sys("c").before("a"))); },
            "cycle: 'a' runs before 'b' runs before 'c' runs before 'a'"},
        FatalCase{"unknown_name",
                  [](App& a) { a.add_systems(Update, sys("reader").after("writer")); },
                  "system 'reader' in Update is ordered after 'writer', which is not a system of "
                  "that schedule"},
        FatalCase{"target_only_in_another_schedule",
                  [](App& a) {
                    // "writer" does exist, but in another schedule; names are looked up within the
                    // schedule of the system that uses them.
                    a.add_systems(engine::PostUpdate, sys("writer"));
                    a.add_systems(Update, sys("reader").before("writer"));
                  },
                  "'reader' in Update is ordered before 'writer'"},
        FatalCase{"set_ordered_after_unknown_name",
                  [](App& a) { a.configure_sets(Update, SetConfig(Cleanup{}).after("missing")); },
                  "set .*Cleanup in Update is ordered after 'missing'"},
        FatalCase{"cycle_in_a_state_schedule",
                  [](App& a) {
                    // Nothing registers or enters a Phase state here, so the schedule does not
                    // have to run for its cycle to be reported. The message escapes its
                    // parentheses because it is matched as a regular expression.
                    a.add_systems(engine::OnEnter(Phase::Input), sys("a").after("b"),
                                  sys("b").after("a"));
                  },
                  "OnEnter\\(Phase::Input\\) are ordered in a cycle"}),
    [](const auto& info) { return info.param.label; });

// A name used as an ordering target stands for one system, so a group is refused as soon as named
// is called, without any app.
TEST(SystemNames, GroupCannotTakeOneName) {
  EXPECT_EXIT((void)group(sys("a"), sys("b")).named("both"), ::testing::ExitedWithCode(101),
              "cannot name a group of systems 'both'");
}

TEST(EnumName, NamesValuesAndFallsBackToNumbers) {
  EXPECT_EQ(engine::enum_name(Phase::Simulate), "Phase::Simulate");
  // Neither 7 nor -2 is an enumerator, but both are valid values because an enum class is based on
  // int by default. They print as the type name with the number, sign included.
  EXPECT_EQ(engine::enum_name(static_cast<Phase>(7)), "Phase(7)");
  EXPECT_EQ(engine::enum_name(static_cast<Phase>(-2)), "Phase(-2)");
}

}  // namespace

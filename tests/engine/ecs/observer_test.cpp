/*
 * Tests how events reach observers, how queued commands are applied, and which lifecycle events a
 * component change fires. Handlers mostly append a line to a Log resource, and the test compares
 * the lines, so the order of calls is checked along with their number. A direct trigger runs its
 * observers at once, whereas commands wait until flush() and are then applied in the order they
 * were queued.
 */
#include <engine/ecs/world.hpp>

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

using engine::Entity;
using engine::On;
using engine::World;

// Kept as a resource because handlers receive the world and can reach it there without capturing
// anything.
struct Log {
  std::vector<std::string> lines;
};
// init_resource creates the log on first use and afterwards gives back the existing one, so lines
// add up.
void log(World& w, std::string line) { w.init_resource<Log>().lines.push_back(std::move(line)); }
std::vector<std::string> lines(World& w) { return w.init_resource<Log>().lines; }

struct Ping {
  int n = 0;
};
struct Click {
  // Opts the event into travelling from its target up through the parents; Ping lacks it and stays
  // at its target.
  static constexpr bool kBubbles = true;
  std::string who;
};
struct Hp {
  int value = 0;
};
struct Marker {};
// Names the components that are added along with this one when the entity does not already have
// them.
struct NeedsHp {
  using Required = std::tuple<Hp, Marker>;
};

TEST(Observers, RunInRegistrationOrderGlobalBeforeEntity) {
  World w;
  Entity e = w.spawn();
  // Registered first but expected last: global observers run before those of the entity, and
  // registration order counts only within each group.
  w.observe<Ping>(e, [](World& w, On<Ping>&) { log(w, "entity"); });
  w.add_observer<Ping>([](World& w, On<Ping>& on) { log(w, fmt::format("g1 {}", on->n)); });
  w.add_observer<Ping>([](World& w, On<Ping>&) { log(w, "g2"); });
  w.trigger_on(e, Ping{3});
  // Has no target, so the entity's observer stays silent and only g1 and g2 add lines.
  w.trigger(Ping{4});
  EXPECT_EQ(lines(w), (std::vector<std::string>{"g1 3", "g2", "entity", "g1 4", "g2"}));
}

TEST(Observers, BubbleUpTheParentsUntilStopped) {
  World w;
  Entity dialog = w.spawn();
  Entity panel = w.spawn();
  Entity button = w.spawn();
  w.add_child(dialog, panel);
  w.add_child(panel, button);
  w.observe<Click>(button, [](World& w, On<Click>& on) { log(w, "button " + on->who); });
  w.observe<Click>(dialog, [](World& w, On<Click>& on) {
    log(w, on.original_target() == on.target() ? "dialog" : "dialog (bubbled)");
  });
  // The panel has no observer yet, but the event still passes it on the way to the dialog.
  w.trigger_on(button, Click{"a"});
  EXPECT_EQ(lines(w), (std::vector<std::string>{"button a", "dialog (bubbled)"}));

  w.observe<Click>(panel, [](World& w, On<Click>& on) {
    log(w, "panel stops");
    on.stop_propagation();
  });
  w.trigger_on(button, Click{"b"});
  EXPECT_EQ(lines(w).back(), "panel stops");
  // Two lines from the first click, then "button b" and "panel stops"; the dialog adds none.
  EXPECT_EQ(lines(w).size(), 4u);
}

TEST(Observers, EntityObserversDieWithTheirEntity) {
  World w;
  Entity e = w.spawn();
  int calls = 0;
  w.observe<Ping>(e, [&calls](World&, On<Ping>&) { ++calls; });
  w.trigger_on(e, Ping{});
  w.despawn(e);
  Entity reused = w.spawn();
  // The check below means something only if the slot really is reused, hence the assertion.
  ASSERT_EQ(reused.index, e.index);
  w.trigger_on(reused, Ping{});
  EXPECT_EQ(calls, 1);
}

TEST(Observers, ObserverCanRemoveItselfWhileRunning) {
  World w;
  int calls = 0;
  // The observer takes itself out during its own call, so the list of observers changes while the
  // event is being delivered. The running call finishes normally and the second trigger finds
  // nobody.
  w.add_observer<Ping>([&calls](World& w, On<Ping>& on) {
    ++calls;
    w.remove_observer(on.observer());
  });
  w.trigger(Ping{});
  w.trigger(Ping{});
  EXPECT_EQ(calls, 1);
}

// The order several subsystems rely on: commands issued inside an observer are
// applied right after it returns, before the rest of the outer queue.
TEST(Commands, ObserverCommandsApplyDepthFirst) {
  World w;
  w.add_observer<Ping>([](World& w, On<Ping>& on) {
    log(w, fmt::format("observe {}", on->n));
    // Only Ping 1 queues more work; without this condition each Ping 2 would trigger another one
    // without end.
    if (on->n == 1) {
      w.commands().queue([](World& w) { log(w, "inner command"); });
      w.commands().trigger(Ping{2});
    }
  });
  w.commands().queue([](World& w) { log(w, "first"); });
  w.commands().trigger(Ping{1});
  w.commands().queue([](World& w) { log(w, "last"); });
  EXPECT_TRUE(lines(w).empty());  // nothing happens before the flush
  // Ping 1 queues two commands of its own while "last" is still waiting. They run first, so "inner
  // command" and "observe 2" come before "last".
  w.flush();
  EXPECT_EQ(lines(w),
            (std::vector<std::string>{"first", "observe 1", "inner command", "observe 2", "last"}));
}

TEST(Commands, SpawnedIdIsUsableBeforeApplication) {
  World w;
  // The id is reserved and alive immediately, which lets later commands refer to it, but its
  // components arrive only with the flush.
  Entity parent = w.commands().spawn(Hp{1});
  Entity child = w.commands().spawn(Hp{2});
  w.commands().add_child(parent, child);
  EXPECT_TRUE(w.alive(child));
  EXPECT_FALSE(w.has<Hp>(child));
  w.flush();
  EXPECT_EQ(w.get<Hp>(child)->value, 2);
  EXPECT_EQ(w.parent(child), parent);
}

TEST(Commands, ObserverCommandsDuringIterationWaitForTheQueue) {
  World w;
  w.spawn(Hp{1});
  w.spawn(Hp{2});
  // Spawning an Hp directly would change the storage that the loop below is walking; as a command
  // it waits.
  w.add_observer<Ping>([](World& w, On<Ping>&) { w.commands().spawn(Hp{100}); });
  int visited = 0;
  for (auto [hp] : w.query<const Hp>()) {
    visited += hp.value > 0;
    w.trigger(Ping{});
  }
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(w.query<const Hp>().count(), 2u);
  w.flush();
  // The two original entities plus one for each of the two pings.
  EXPECT_EQ(w.query<const Hp>().count(), 4u);
}

TEST(Commands, ObserveAttachesInCommandOrderAndSkipsAGoneEntity) {
  World w;
  Entity node = w.commands().spawn(Hp{1});
  // Queued before the observer: not seen by it.
  w.commands().trigger_on(node, Ping{1});
  w.commands().observe<Ping>(node,
                             [](World& w, On<Ping>& on) { log(w, fmt::format("node {}", on->n)); });
  w.commands().trigger_on(node, Ping{2});
  Entity gone = w.commands().spawn(Hp{2});
  // By the time the next command is applied the entity is dead, so the observer is dropped and its
  // line never appears.
  w.commands().despawn(gone);
  w.commands().observe<Ping>(gone, [](World& w, On<Ping>&) { log(w, "gone"); });
  w.commands().trigger_on(gone, Ping{3});
  EXPECT_FALSE(w.has<Hp>(node));  // the observer waits for the node's components
  w.flush();
  EXPECT_EQ(lines(w), (std::vector<std::string>{"node 2"}));
  w.trigger_on(node, Ping{4});
  EXPECT_EQ(lines(w), (std::vector<std::string>{"node 2", "node 4"}));
}

TEST(Lifecycle, AddInsertReplaceRemoveWithValuesReadable) {
  World w;
  w.add_observer<engine::OnAdd<Hp>>([](World& w, On<engine::OnAdd<Hp>>& on) {
    log(w, fmt::format("add {}", w.get<Hp>(on.target())->value));
  });
  w.add_observer<engine::OnInsert<Hp>>([](World& w, On<engine::OnInsert<Hp>>& on) {
    log(w, fmt::format("insert {}", w.get<Hp>(on.target())->value));
  });
  w.add_observer<engine::OnReplace<Hp>>([](World& w, On<engine::OnReplace<Hp>>& on) {
    log(w, fmt::format("replace {}", w.get<Hp>(on.target())->value));
  });
  w.add_observer<engine::OnRemove<Hp>>([](World& w, On<engine::OnRemove<Hp>>& on) {
    log(w, fmt::format("remove {}", w.get<Hp>(on.target())->value));
  });
  Entity e = w.spawn(Hp{1});
  // Overwriting fires replace while the old value 1 is still stored, then insert with 2. There is
  // no add, because the component was already there.
  w.insert(e, Hp{2});
  // Removal fires replace and then remove, both before the value goes, so both read 2. The despawn
  // further down does the same with 3.
  w.remove<Hp>(e);
  w.insert(e, Hp{3});
  w.despawn(e);
  EXPECT_EQ(lines(w),
            (std::vector<std::string>{"add 1", "insert 1", "replace 1", "insert 2", "replace 2",
                                      "remove 2", "add 3", "insert 3", "replace 3", "remove 3"}));
}

TEST(Lifecycle, RequiredComponentsAreAddedWhenAbsent) {
  World w;
  Entity a = w.spawn(NeedsHp{});
  EXPECT_TRUE(w.has<Hp>(a));
  EXPECT_TRUE(w.has<Marker>(a));
  // A required component only fills a gap: the Hp given here keeps its 7 and is not reset to the
  // default 0.
  Entity b = w.spawn(Hp{7}, NeedsHp{});
  EXPECT_EQ(w.get<Hp>(b)->value, 7);
}

}  // namespace

namespace {

// Task handles and channel ends are move-only; they travel through commands.
TEST(Commands, CarryMoveOnlyValues) {
  engine::World w;
  auto owned = std::make_unique<int>(5);
  w.commands().insert_resource(std::move(owned));
  engine::Entity e = w.commands().spawn(std::make_unique<int>(6));
  w.flush();
  // The first star goes through the pointer to the resource, the second through the unique_ptr
  // stored there.
  EXPECT_EQ(**w.resource<std::unique_ptr<int>>(), 5);
  EXPECT_EQ(**w.get<std::unique_ptr<int>>(e), 6);
}

}  // namespace

namespace {

// A map of move-only values claims to be copyable; commands must still take it.
TEST(Commands, CarryContainersOfMoveOnlyValues) {
  engine::World w;
  std::unordered_map<int, std::unique_ptr<int>> owned;
  owned.emplace(1, std::make_unique<int>(7));
  // The closure owns the map, so queueing must move it; copying would have to copy a unique_ptr,
  // which does not compile.
  w.commands().queue([m = std::move(owned)](engine::World& w) { w.insert_resource(*m.at(1)); });
  w.flush();
  EXPECT_EQ(w.res<int>(), 7);
}

}  // namespace

/*
 * Covers the core of the world: entity handles, queries with filters, change detection, resources
 * and the record of removals. Change detection works on ticks. begin_run() takes the tick of a
 * system's previous run, 0 if there was none, and returns the tick of the new run, which the test
 * keeps and passes in next time. Anything written after the previous run then counts as changed.
 * Each begin_run() is closed by an end_run() before the next begins.
 */
#include <engine/ecs/world.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::Added;
using engine::Changed;
using engine::Entity;
using engine::Mut;
using engine::Opt;
using engine::With;
using engine::Without;
using engine::World;

struct Pos {
  int x = 0;
  friend bool operator==(const Pos&, const Pos&) = default;
};
struct Vel {
  int dx = 0;
};
struct Tag {};
struct Name {
  std::string text;
};

// Collects the values in iteration order, which is what the ordering tests compare.
std::vector<int> xs(World& w) {
  std::vector<int> out;
  for (auto [p] : w.query<const Pos>()) out.push_back(p.x);
  return out;
}

TEST(WorldEntities, StaleHandleAfterReuseIsNotAlive) {
  World w;
  Entity a = w.spawn(Pos{1});
  w.despawn(a);
  Entity b = w.spawn(Pos{2});
  // Both handles name the same slot, so only the generation tells the dead one from the living.
  EXPECT_EQ(a.index, b.index);
  EXPECT_FALSE(w.alive(a));
  EXPECT_TRUE(w.alive(b));
  EXPECT_EQ(w.get<Pos>(a), nullptr);
  w.insert(a, Pos{9});  // warns, changes nothing
  // The insert through the stale handle must not land on the entity that now owns the slot.
  EXPECT_EQ(w.get<Pos>(b)->x, 2);
  w.despawn(a);  // warns, never fails
  EXPECT_EQ(w.entity_count(), 1u);
}

TEST(WorldQuery, IterationFollowsSpawnOrderWhateverTheInsertOrder) {
  World w;
  Entity e1 = w.spawn();
  Entity e2 = w.spawn(Pos{2});
  Entity e3 = w.spawn(Pos{3});
  w.insert(e1, Pos{1});  // added last, spawned first
  EXPECT_EQ(xs(w), (std::vector<int>{1, 2, 3}));
  w.remove<Pos>(e2);
  // Removing and adding again does not move the entity to the end; its place depends on when it
  // was spawned.
  w.insert(e2, Pos{22});
  EXPECT_EQ(xs(w), (std::vector<int>{1, 22, 3}));
  w.despawn(e3);
  Entity e4 = w.spawn(Pos{4});  // reuses e3's slot but is newer
  EXPECT_EQ(e4.index, e3.index);
  EXPECT_EQ(xs(w), (std::vector<int>{1, 22, 4}));
}

TEST(WorldQuery, OrderSurvivesManyRemovalsAndCompaction) {
  World w;
  std::vector<Entity> es;
  for (int i = 0; i < 100; ++i) es.push_back(w.spawn(Pos{i}));
  // The even numbers go with their entities, then 1, 5, 9 and so on up to 97 lose only their Pos.
  // What remains is 3, 7, 11 and so on up to 99.
  for (int i = 0; i < 100; i += 2) w.despawn(es[i]);
  for (int i = 1; i < 100; i += 4) w.remove<Pos>(es[i]);
  std::vector<int> expect;
  for (int i = 3; i < 100; i += 4) expect.push_back(i);
  EXPECT_EQ(xs(w), expect);
  // Entity 1 is still alive and older than entity 3, so its new component belongs at the front.
  w.insert(es[1], Pos{1});
  expect.insert(expect.begin(), 1);
  EXPECT_EQ(xs(w), expect);
}

TEST(WorldQuery, FiltersAndOptionalItems) {
  World w;
  Entity a = w.spawn(Pos{1}, Vel{10});
  Entity b = w.spawn(Pos{2}, Tag{});
  w.spawn(Vel{30});

  std::vector<std::pair<Entity, int>> seen;
  // An optional term does not narrow the match but yields null where the component is absent,
  // recorded here as -1. The third entity has no Pos and does not appear.
  for (auto [e, p, v] : w.query<Entity, const Pos, Opt<const Vel>>())
    seen.push_back({e, v ? v->dx : -1});
  EXPECT_EQ(seen, (std::vector<std::pair<Entity, int>>{{a, 10}, {b, -1}}));

  EXPECT_EQ(w.query<Entity>(With<Tag>{}).entities(), std::vector<Entity>{b});
  auto untagged = w.query<Entity, const Pos>(Without<Tag>{}).entities();
  EXPECT_EQ(untagged, std::vector<Entity>{a});
  using TagOrVel = engine::Or<With<Tag>, With<Vel>>;
  // The first and third entities match through Vel, the second through Tag.
  EXPECT_EQ(w.query<Entity>(TagOrVel{}).count(), 3u);
  EXPECT_EQ(w.query<const Name>().count(), 0u);  // never stored: empty, no crash
}

TEST(WorldQuery, EmptyAnswersForTheFilteredMatches) {
  World w;
  EXPECT_TRUE(w.query<Entity>(With<Tag>{}).empty());  // never stored
  w.spawn(Pos{1});
  w.spawn(Pos{2}, Tag{});
  EXPECT_FALSE(w.query<Entity>(With<Pos>{}).empty());
  EXPECT_FALSE(w.query<const Pos>(With<Tag>{}).empty());
  // Entities hold the component but none passes the filter.
  EXPECT_TRUE(w.query<const Pos>(With<Tag>{}, Without<Tag>{}).empty());
}

TEST(WorldQuery, SingleNeedsExactlyOneMatch) {
  World w;
  // No match and more than one match give the same empty answer, so a caller cannot tell them
  // apart.
  EXPECT_FALSE(w.single<Entity>(With<Tag>{}));
  Entity a = w.spawn(Tag{});
  auto one = w.single<Entity>(With<Tag>{});
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, a);
  w.spawn(Tag{});
  EXPECT_FALSE(w.single<Entity>(With<Tag>{}));
}

// A query of one term gives its element itself; of several, their tuple.
TEST(WorldQuery, SingleOfOneTermGivesTheElement) {
  World w;
  // A read-only term gives a plain pointer, a writable one an optional-like wrapper whose edit()
  // marks the change.
  EXPECT_EQ(w.single<const Pos>(), nullptr);
  EXPECT_FALSE(w.single<Pos>());
  const Entity a = w.spawn(Pos{3}, Tag{});

  const Pos* read = w.single<const Pos>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->x, 3);
  EXPECT_EQ(read, w.get<Pos>(a)) << "the stored component, not a copy";

  auto written = w.single<Pos>();
  ASSERT_TRUE(written);
  written->edit().x = 4;
  EXPECT_EQ(w.get<Pos>(a)->x, 4);

  const auto both = w.single<Entity, const Pos>();
  ASSERT_TRUE(both);
  EXPECT_EQ(std::get<0>(*both), a);
  EXPECT_EQ(std::get<1>(*both).x, 4);

  // A second Pos makes every form of the question ambiguous, so all three come back empty.
  w.spawn(Pos{5});
  EXPECT_EQ(w.single<const Pos>(), nullptr);
  EXPECT_FALSE(w.single<Pos>());
  EXPECT_FALSE((w.single<Entity, const Pos>()));
}

// Change detection: each case writes in one "system" run and checks what a
// second system (which ran before the write) sees.
struct WriteCase {
  const char* name;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  void (*write)(Mut<Pos>&);
  bool changed;
  int value;
};

TEST(WorldChangeDetection, WriteModesTable) {
  const WriteCase cases[] = {
      {"read only", [](Mut<Pos>& p) { (void)p->x; }, false, 1},
      {"edit", [](Mut<Pos>& p) { p.edit().x = 5; }, true, 5},
      {"set_if_neq equal", [](Mut<Pos>& p) { p.set_if_neq(Pos{1}); }, false, 1},
      {"set_if_neq different", [](Mut<Pos>& p) { p.set_if_neq(Pos{7}); }, true, 7},
      {"set_changed", [](Mut<Pos>& p) { p.set_changed(); }, true, 1},
      {"bypass", [](Mut<Pos>& p) { p.bypass().x = 9; }, false, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Entity e = w.spawn(Pos{1});
    // The returned tick marks how far the reader has seen; it is handed back below as the reader's
    // last run.
    engine::Tick reader_last = w.begin_run(0);  // the reader's first run sees the spawn
    EXPECT_EQ(w.query<Entity>(Added<Pos>{}).count(), 1u);
    w.end_run();
    w.begin_run(0);  // the writer
    // Fetching a Mut does not count as a write by itself, as the "read only" case shows.
    auto m = w.get_mut<Pos>(e);
    c.write(m);
    w.end_run();
    w.begin_run(reader_last);
    EXPECT_EQ(w.query<Entity>(Changed<Pos>{}).count(), c.changed ? 1u : 0u);
    // The spawn is older than the reader's last run, so the component may count as changed but no
    // longer as added.
    EXPECT_EQ(w.query<Entity>(Added<Pos>{}).count(), 0u);
    EXPECT_EQ(w.get<Pos>(e)->x, c.value);
    w.end_run();
  }
}

TEST(WorldChangeDetection, SystemDoesNotSeeItsOwnWritesNextRun) {
  World w;
  Entity e = w.spawn(Pos{1});
  engine::Tick last = w.begin_run(0);
  w.get_mut<Pos>(e).edit().x = 2;
  w.end_run();
  // The write happened during the run that is now the last one, and only later writes count as
  // changes.
  w.begin_run(last);
  EXPECT_FALSE(w.is_changed<Pos>(e));
  w.end_run();
}

TEST(WorldResources, InsertReplaceRemoveAndChangeFlags) {
  World w;
  EXPECT_EQ(w.resource<Pos>(), nullptr);
  w.insert_resource(Pos{1});
  // False means that a value was already there and stays: the 1 is kept and the 5 dropped.
  EXPECT_FALSE(w.insert_resource_if_absent(Pos{5}));
  EXPECT_EQ(w.res<Pos>().x, 1);

  engine::Tick last = w.begin_run(0);
  EXPECT_TRUE(w.resource_added<Pos>());
  w.end_run();
  w.insert_resource(Pos{2});  // replacement counts as a change, not an add
  w.begin_run(last);
  EXPECT_TRUE(w.resource_changed<Pos>());
  EXPECT_FALSE(w.resource_added<Pos>());
  // this_run() gives the tick from inside a run, for use like the result of begin_run().
  last = w.this_run();
  w.end_run();

  w.begin_run(last);
  EXPECT_FALSE(w.resource_changed<Pos>());
  w.res_mut<Pos>().set_if_neq(Pos{2});
  w.end_run();

  auto taken = w.remove_resource<Pos>();
  // Removing hands the value back to the caller, so the resource can be taken out and still be
  // used.
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->x, 2);
  EXPECT_FALSE(w.has_resource<Pos>());
  EXPECT_EQ(w.init_resource<Vel>().dx, 0);
}

TEST(WorldResources, MissingRequiredResourceStopsTheProgram) {
  // The block runs in a child process, so its exit with code 101 does not end the test program;
  // the pattern is matched against what the child wrote to stderr.
  EXPECT_EXIT(
      {
        World w;
        (void)w.res<Pos>();
      },
      testing::ExitedWithCode(101), "requested resource .*Pos.* does not exist");
}

TEST(WorldRemoved, RemovalsAreSeenOncePerSystem) {
  World w;
  Entity a = w.spawn(Pos{1});
  Entity b = w.spawn(Pos{2});
  engine::Tick last = w.begin_run(0);
  w.end_run();
  w.remove<Pos>(a);
  // A despawn counts as a removal of each component the entity had, so b is listed next to a, in
  // the order of the two calls.
  w.despawn(b);
  w.begin_run(last);
  EXPECT_EQ(w.removed<Pos>(), (std::vector<Entity>{a, b}));
  // Moving the reader's tick forward is what makes the same removals disappear from the next run.
  last = w.this_run();
  w.end_run();
  w.begin_run(last);
  EXPECT_TRUE(w.removed<Pos>().empty());
  w.end_run();
}

}  // namespace

/*
 * Checks how local transforms become global ones along the entity hierarchy. Most tests spawn
 * entities, link them, step a test app that has the transform plugin, and then read
 * GlobalTransform, which is brought up to date during the step and not when a Transform or a
 * parent link changes. The rest cover which entities count as changed, how other systems can order
 * themselves around propagation, and the refusal of parent loops, which the last test checks on a
 * bare World.
 */
#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/transform.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <string>

namespace {

using engine::Entity;
using engine::GlobalTransform;
using engine::Transform;
using engine::World;
using engine::testing::TestApp;

// A quarter turn in radians.
constexpr float kQuarter = std::numbers::pi_v<float> / 2;

struct Expected {
  float x, y, z, scale_x, scale_y, rotation;
};

void expect_global(const GlobalTransform& g, const Expected& e) {
  EXPECT_NEAR(g.x(), e.x, 1e-4f);
  EXPECT_NEAR(g.y(), e.y, 1e-4f);
  EXPECT_NEAR(g.z, e.z, 1e-4f);
  EXPECT_NEAR(g.scale_x(), e.scale_x, 1e-4f);
  // Angles are compared modulo a full turn: remainder() brings the difference into the range from
  // -pi to pi, so a half turn reported as -pi still matches an expected pi.
  EXPECT_NEAR(g.scale_y(), e.scale_y, 1e-4f);
  EXPECT_NEAR(std::remainder(g.rotation() - e.rotation, 2 * std::numbers::pi_v<float>), 0.0f,
              1e-4f);
}

struct ComposeCase {
  std::string label;
  Transform parent;
  Transform child;
  Expected child_global;
};
void PrintTo(const ComposeCase& c, std::ostream* os) { *os << c.label; }

class Propagation : public ::testing::TestWithParam<ComposeCase> {
 protected:
  // The plugin is added during construction, so it is in place before the test body spawns
  // anything or steps the app.
  Propagation() { t.app().add_plugin<engine::TransformPlugin>(); }
  TestApp t;
};

TEST_P(Propagation, ChildGlobalComposesParentAndLocal) {
  World& w = t.world();
  const Entity parent = w.spawn(GetParam().parent);
  const Entity child = w.spawn(GetParam().child);
  w.add_child(parent, child);
  t.step();
  expect_global(*w.get<GlobalTransform>(child), GetParam().child_global);
}

// The parent's scale acts on the child's offset first, then its rotation, then its translation. In
// the last row the offset (0, 1) is scaled to (0, 2) and turned a quarter counter-clockwise to
// (-2, 0). Depth is simply added, so 1 + 3 = 4 whatever the scale.
INSTANTIATE_TEST_SUITE_P(Cases, Propagation,
                         ::testing::Values(ComposeCase{"translations_add",
                                                       Transform::from_xyz(10, 20, 1),
                                                       Transform::from_xyz(1, 2, 0.5f),
                                                       {11, 22, 1.5f, 1, 1, 0}},
                                           ComposeCase{"parent_scale_scales_offset_but_not_depth",
                                                       Transform{0, 0, 1, 2, 3, 0},
                                                       Transform{1, 2, 3},
                                                       {2, 6, 4, 2, 3, 0}},
                                           ComposeCase{
                                               "parent_rotation_turns_offset_counter_clockwise",
                                               Transform{5, 0, 0, 1, 1, kQuarter},
                                               Transform{1, 0, 0},
                                               {5, 1, 0, 1, 1, kQuarter}},
                                           ComposeCase{"rotations_and_scales_combine",
                                                       Transform{0, 0, 0, 2, 2, kQuarter},
                                                       Transform{0, 1, 0, 1, 1, kQuarter},
                                                       {-2, 0, 0, 2, 2, 2 * kQuarter}}),
                         [](const auto& info) { return info.param.label; });

class Transforms : public ::testing::Test {
 protected:
  Transforms() { t.app().add_plugin<engine::TransformPlugin>(); }
  TestApp t;
};

TEST_F(Transforms, ChainsAndRootsAndReparenting) {
  World& w = t.world();
  const Entity grandparent = w.spawn(Transform::from_xyz(100, 0, 0));
  const Entity parent = w.spawn(Transform::from_xyz(10, 0, 0));
  const Entity child = w.spawn(Transform::from_xyz(1, 0, 0));
  const Entity holder = w.spawn();  // no transform: its children are roots
  const Entity orphan = w.spawn(Transform::from_xyz(7, 0, 0));
  w.add_child(grandparent, parent);
  w.add_child(parent, child);
  w.add_child(holder, orphan);
  t.step();
  // 100 + 10 + 1 through both ancestors. The orphan keeps its own 7, since its parent has no
  // transform to add.
  EXPECT_FLOAT_EQ(w.get<GlobalTransform>(child)->x(), 111);
  EXPECT_FLOAT_EQ(w.get<GlobalTransform>(orphan)->x(), 7);

  // The child's own Transform and parent stay as they are here, so its new value, 10 + 1 = 11,
  // shows that a changed link higher up reaches the descendants. Below the orphan it becomes 7 +
  // 10 + 1 = 18.
  w.remove_parent(parent);
  t.step();
  EXPECT_FLOAT_EQ(w.get<GlobalTransform>(child)->x(), 11);

  w.add_child(orphan, parent);
  t.step();
  EXPECT_FLOAT_EQ(w.get<GlobalTransform>(child)->x(), 18);
}

TEST_F(Transforms, OnlyMovedEntitiesAreMarkedChanged) {
  World& w = t.world();
  const Entity parent = w.spawn(Transform::from_xyz(1, 0, 0));
  const Entity child = w.spawn(Transform::from_xyz(1, 0, 0));
  const Entity still = w.spawn(Transform::from_xyz(5, 0, 0));
  w.add_child(parent, child);
  std::vector<Entity> moved;
  // Runs in Last, after propagation, and replaces the list each step, so moved describes the
  // latest step alone. It is captured by reference and has to outlive the steps below.
  t.app().add_systems(engine::Last, [&moved](World& world) {
    moved =
        world.query<Entity, const GlobalTransform>(engine::Changed<GlobalTransform>{}).entities();
  });
  t.step();
  EXPECT_THAT(moved, ::testing::ElementsAre(parent, child, still));
  t.step();
  // Nothing moved in the second step, so propagation must not mark globals whose value stays the
  // same.
  EXPECT_THAT(moved, ::testing::IsEmpty());
  // Only the parent is edited, but the child's global position depends on it, so both are reported
  // while the unrelated entity is not.
  w.get_mut<Transform>(parent).edit().x = 2;
  t.step();
  EXPECT_THAT(moved, ::testing::ElementsAre(parent, child));
}

TEST_F(Transforms, SystemsOrderAgainstThePropagationSet) {
  World& w = t.world();
  const Entity e = w.spawn(Transform{});
  // Starts at a value the systems cannot produce, so a reader that never ran would not pass the
  // check.
  float seen_after = -1;
  t.app().add_systems(engine::PostUpdate, engine::SystemConfigs([e](World& world) {
                                            world.get_mut<Transform>(e).edit().x += 1;
                                          }).before(engine::EngineSet::TransformPropagate));
  t.app().add_systems(engine::PostUpdate, engine::SystemConfigs([&, e](World& world) {
                                            seen_after = world.get<GlobalTransform>(e)->x();
                                          }).after(engine::EngineSet::TransformPropagate));
  t.step();
  // The reader sees 1 only if the edit, the propagation and the read happen in that order within
  // one step. With propagation ahead of the edit it would see 0.
  EXPECT_FLOAT_EQ(seen_after, 1);
}

TEST(HierarchyLoops, AttachingBelowOwnDescendantIsRefused) {
  // Otherwise the loop makes recursive despawn run until the stack overflows.
  World w;
  const Entity a = w.spawn(Transform{});
  const Entity b = w.spawn(Transform{});
  const Entity c = w.spawn(Transform{});
  w.add_child(a, b);
  w.add_child(b, c);
  // a is already above c through b, so this link would close a loop. The call leaves both ends
  // untouched: a still has no parent and c stays below b.
  w.add_child(c, a);
  EXPECT_EQ(w.parent(a), Entity::null());
  EXPECT_EQ(w.parent(c), b);
  engine::propagate_transforms(w);
  // Despawning the root takes the whole chain with it, which also shows that the links from a to b
  // and from b to c survived the refused call.
  w.despawn(a);
  EXPECT_FALSE(w.alive(b));
  EXPECT_FALSE(w.alive(c));
}

}  // namespace

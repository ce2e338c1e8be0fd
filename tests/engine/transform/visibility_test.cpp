/*
 * Checks how hiding and showing an entity spreads down a parent/child hierarchy. Each test builds
 * a small tree in a TestApp with the visibility plugin, steps the app, then reads the computed
 * flag back through one helper. The parameterised test covers the pairings of parent and child
 * settings over three levels; the other follows one tree through edits and reparenting. The
 * computed flag changes in a step, so each change is followed by one before its effect is checked.
 */
#include <engine/app/app.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/transform/visibility.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using engine::Entity;
using engine::InheritedVisibility;
using engine::Visibility;
using engine::World;
using engine::testing::TestApp;

// Dereferences without a null check, so pass only entities spawned with a Visibility; one spawned
// bare, like `holder` below, will not do.
bool visible(const World& w, Entity e) { return w.get<InheritedVisibility>(e)->visible; }

struct VisibilityCase {
  Visibility parent;
  Visibility child;
  // Expected of the grandchild too, since it inherits from the child.
  bool child_visible;
};
void PrintTo(const VisibilityCase& c, std::ostream* os) {
  *os << engine::enum_name(c.parent) << " over " << engine::enum_name(c.child);
}

class VisibilityPropagation : public ::testing::TestWithParam<VisibilityCase> {
 protected:
  VisibilityPropagation() { t.app().add_plugin<engine::VisibilityPlugin>(); }
  TestApp t;
};

TEST_P(VisibilityPropagation, ChildFollowsOrOverridesItsParent) {
  World& w = t.world();
  const Entity parent = w.spawn(GetParam().parent);
  const Entity child = w.spawn(GetParam().child);
  const Entity grandchild = w.spawn(Visibility::Inherited);
  w.add_child(parent, child);
  w.add_child(child, grandchild);
  t.step();
  // A root has nothing to inherit from, so Inherited counts as visible there.
  EXPECT_EQ(visible(w, parent), GetParam().parent != Visibility::Hidden);
  EXPECT_EQ(visible(w, child), GetParam().child_visible);
  EXPECT_EQ(visible(w, grandchild), GetParam().child_visible);
}

INSTANTIATE_TEST_SUITE_P(
    All, VisibilityPropagation,
    ::testing::Values(VisibilityCase{Visibility::Inherited, Visibility::Inherited, true},
                      VisibilityCase{Visibility::Inherited, Visibility::Hidden, false},
                      VisibilityCase{Visibility::Inherited, Visibility::Visible, true},
                      VisibilityCase{Visibility::Hidden, Visibility::Inherited, false},
                      VisibilityCase{Visibility::Hidden, Visibility::Hidden, false},
                      VisibilityCase{Visibility::Hidden, Visibility::Visible, true},
                      VisibilityCase{Visibility::Visible, Visibility::Inherited, true},
                      VisibilityCase{Visibility::Visible, Visibility::Hidden, false},
                      VisibilityCase{Visibility::Visible, Visibility::Visible, true}));

class Visibilities : public ::testing::Test {
 protected:
  Visibilities() { t.app().add_plugin<engine::VisibilityPlugin>(); }
  TestApp t;
};

TEST_F(Visibilities, HiddenUntilFirstPropagationAndFollowsChanges) {
  World& w = t.world();
  const Entity parent = w.spawn(Visibility::Inherited);
  const Entity child = w.spawn(Visibility::Inherited);
  const Entity holder = w.spawn();  // no visibility: its child is a root
  const Entity orphan = w.spawn(Visibility::Inherited);
  w.add_child(parent, child);
  w.add_child(holder, orphan);
  EXPECT_FALSE(visible(w, child));
  t.step();
  EXPECT_TRUE(visible(w, child));
  EXPECT_TRUE(visible(w, orphan));
  // The child's own setting stays Inherited; only the parent is edited.
  w.get_mut<Visibility>(parent).edit() = Visibility::Hidden;
  t.step();
  EXPECT_FALSE(visible(w, child));
  // The parent is still hidden, so the child shows again only because it is now a root.
  w.remove_parent(child);
  t.step();
  EXPECT_TRUE(visible(w, child));
}

}  // namespace

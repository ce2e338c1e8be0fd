/*
 * Exercises the parent and child links of a world: the order of children, moving a child between
 * parents, and what despawning does to a subtree. The links are kept from both sides, so the tests
 * check the parent's list as well as the child's parent().
 */
#include <engine/ecs/world.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::Children;
using engine::Entity;
using engine::World;

// Treats a missing list like an empty one; tests that care about the difference ask children()
// directly.
std::vector<Entity> kids(const World& w, Entity e) {
  auto* c = w.children(e);
  return c ? c->list : std::vector<Entity>{};
}

TEST(Hierarchy, AttachOrderIndexAndReparent) {
  World w;
  Entity root = w.spawn();
  Entity a = w.spawn(), b = w.spawn(), c = w.spawn();
  EXPECT_EQ(w.children(root), nullptr);  // no list at all yet
  w.add_child(root, a);
  w.add_child(root, b);
  w.insert_child(root, 0, c);
  EXPECT_EQ(kids(w, root), (std::vector<Entity>{c, a, b}));
  // Taking c out leaves {a, b}, and 99 is clamped to the end, index 2.
  w.insert_child(root, 99, c);  // moving within the list, index clamped
  EXPECT_EQ(kids(w, root), (std::vector<Entity>{a, b, c}));

  Entity other = w.spawn();
  // A child has one parent at a time, so this also takes a out of root's list.
  w.add_child(other, a);
  EXPECT_EQ(kids(w, root), (std::vector<Entity>{b, c}));
  EXPECT_EQ(w.parent(a), other);

  w.remove_parent(b);
  EXPECT_TRUE(w.parent(b).is_null());
  EXPECT_EQ(kids(w, root), (std::vector<Entity>{c}));
}

TEST(Hierarchy, DespawnIsRecursiveAndDetaches) {
  World w;
  Entity root = w.spawn();
  Entity mid = w.spawn();
  Entity leaf = w.spawn();
  Entity sibling = w.spawn();
  w.add_child(root, mid);
  w.add_child(mid, leaf);
  w.add_child(root, sibling);
  w.despawn(mid);
  EXPECT_FALSE(w.alive(leaf));
  EXPECT_EQ(kids(w, root), std::vector<Entity>{sibling});
}

TEST(Hierarchy, DespawnChildrenLeavesAnEmptyList) {
  World w;
  Entity root = w.spawn();
  Entity a = w.spawn();
  w.add_child(root, a);
  w.despawn_children(root);
  EXPECT_FALSE(w.alive(a));
  ASSERT_NE(w.children(root), nullptr);
  EXPECT_TRUE(w.children(root)->empty());
}

}  // namespace

// What spawning a declared UI tree puts in the world: the children in the
// order written, each node's style and components, captured and adopted
// entities, and entities reserved depth first.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ecs/world.hpp>
#include <engine/ui/build.hpp>

namespace {

using engine::Entity;
using engine::World;
using namespace engine::ui;

struct Tag {
  std::string name;
};

struct Ping {};

std::vector<std::string> child_tags(const World& w, Entity parent) {
  std::vector<std::string> out;
  if (const auto* children = w.children(parent)) {
    for (Entity c : *children) {
      const Tag* tag = w.get<Tag>(c);
      out.push_back(tag ? tag->name : "?");
    }
  }
  return out;
}

TEST(UiBuild, SpawnsTheTreeAsWritten) {
  World w;
  const Entity loose = w.spawn(Tag{"loose"});
  Entity b = Entity::null();
  Entity b1 = Entity::null();
  std::vector<std::string> log;
  std::vector<UiTree> rows;
  for (int i = 0; i < 2; ++i)
    rows.push_back(node({.height = px(10.0f * i)}, Tag{"r" + std::to_string(i)}));

  const Entity root = spawn(
      w.commands(),
      node({.width = pct(100), .flex_direction = FlexDirection::Column}, Tag{"root"}, ZIndex{3})
          .children(node({.flex_grow = 1}, Tag{"a"}),
                    node({.padding = Edges::all(px(2))}, Tag{"b"})
                        .visibility(engine::Visibility::Hidden)
                        .scroll_position({0, 5})
                        .capture(b)
                        .observe<Ping>([&log](World&, engine::On<Ping>&) { log.push_back("b 1"); })
                        .observe<Ping>([&log](World&, engine::On<Ping>&) { log.push_back("b 2"); })
                        .children(node({}, Tag{"b1"}).capture(b1)),
                    existing(loose))
          .children(std::move(rows)));
  // Entities are reserved as soon as they are spawned; nothing is in place
  // until the commands run.
  EXPECT_FALSE(b.is_null());
  EXPECT_EQ(w.get<Node>(root), nullptr);
  w.flush();

  EXPECT_EQ(child_tags(w, root), (std::vector<std::string>{"a", "b", "loose", "r0", "r1"}));
  EXPECT_EQ(child_tags(w, b), (std::vector<std::string>{"b1"}));
  ASSERT_NE(w.get<Tag>(b1), nullptr);
  EXPECT_EQ(w.get<Tag>(b1)->name, "b1");

  const Node* r = w.get<Node>(root);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->style.width, pct(100));
  EXPECT_EQ(r->style.flex_direction, FlexDirection::Column);
  EXPECT_EQ(r->style.height, Length::automatic());
  ASSERT_NE(w.get<ZIndex>(root), nullptr);
  EXPECT_EQ(w.get<ZIndex>(root)->value, 3);
  EXPECT_NE(w.get<ComputedNode>(root), nullptr);

  const Node* bn = w.get<Node>(b);
  ASSERT_NE(bn, nullptr);
  EXPECT_EQ(bn->style.padding, Edges::all(px(2)));
  EXPECT_EQ(bn->visibility, engine::Visibility::Hidden);
  EXPECT_EQ(bn->scroll_position.y, 5);
  EXPECT_EQ(w.get<Node>((*w.children(root))[4])->style.height, px(10));

  // Observers are on the node they were written on, in the order written.
  w.commands().trigger_on(b, Ping{});
  w.commands().trigger_on(root, Ping{});
  w.flush();
  EXPECT_EQ(log, (std::vector<std::string>{"b 1", "b 2"}));

  // An adopted entity keeps what it had and gets no node.
  EXPECT_EQ(w.get<Node>(loose), nullptr);

  // Depth first: root, a, b, b1, then the rows.
  const auto& kids = *w.children(root);
  EXPECT_LT(root.index, kids[0].index);
  EXPECT_LT(kids[0].index, b.index);
  EXPECT_LT(b.index, b1.index);
  EXPECT_LT(b1.index, kids[3].index);
  EXPECT_LT(kids[3].index, kids[4].index);
}

TEST(UiBuild, InsertsFurtherComponentsOnlyWhenGiven) {
  World w;
  const Entity loose = w.spawn(Tag{"loose"});
  Entity with = Entity::null();
  Entity without = Entity::null();
  spawn(w.commands(), node({}, Tag{"root"})
                          .children(existing(loose).insert(ZIndex{4}),
                                    node({}).insert(std::optional<Tag>{Tag{"given"}}).capture(with),
                                    node({}).insert(std::optional<Tag>{}).capture(without)));
  w.flush();

  ASSERT_NE(w.get<ZIndex>(loose), nullptr);
  EXPECT_EQ(w.get<ZIndex>(loose)->value, 4);
  EXPECT_EQ(w.get<Tag>(loose)->name, "loose");
  ASSERT_NE(w.get<Tag>(with), nullptr);
  EXPECT_EQ(w.get<Tag>(with)->name, "given");
  EXPECT_NE(w.get<Node>(without), nullptr);
  EXPECT_EQ(w.get<Tag>(without), nullptr);
}

}  // namespace

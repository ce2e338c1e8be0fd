// The layout pass through the ECS: rectangles written to ComputedNode,
// scroll clamping, visibility, offsets, stacking, re-layout after changes.
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/ui/look.hpp>

#include "engine/assets/asset_folder.hpp"
#include "engine/ui/layout_fixture.hpp"
#include "engine/ui/ui_app_fixture.hpp"

namespace {

using namespace ui_fixture;
using engine::Visibility;
using ::testing::ElementsAre;

// Border 2 and padding 3 put the root's content box at 5, with a width of 400 - 10 = 390. The
// column then runs down from y = 5: the header takes 20 and ends at 25, one line of text takes 16
// and ends at 41, and the box takes 40 and ends at 81.
TEST(UiLayoutPass, WritesRectanglesOfEveryNode) {
  UiApp app;
  const Entity root = app.node({}, S().size(400, 300).column().border(2).padding(3));
  const Entity header = app.node(root, S().h(px(20)));
  const Entity label = app.node(root, Node{}, UiText{.text = "hello"});
  const Entity box = app.node(root, S().size(50, 40));
  const Entity corner = app.node({}, S().size(100, 100).abs(700, 500));
  app.step();

  struct Case {
    const char* name;
    Entity e;
    Rect rect;
  };
  const Case cases[] = {
      {"root", root, {{0, 0}, {400, 300}}},
      {"header stretched across the content box", header, {{5, 5}, {395, 25}}},
      {"text sized by the measurer, stretched", label, {{5, 25}, {395, 41}}},
      {"fixed box", box, {{5, 41}, {55, 81}}},
      {"second root placed by its offsets", corner, {{700, 500}, {800, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ComputedNode& n = app.computed(c.e);
    EXPECT_EQ(n.rect(), c.rect);
    EXPECT_TRUE(n.displayed);
    EXPECT_TRUE(n.visible);
    EXPECT_EQ(n.inverse_scale_factor, 1.0f);
  }
  // The far edges lose the same 5 px as the near ones: 400 - 5 = 395 and 300 - 5 = 295.
  EXPECT_EQ(app.computed(root).content_rect(), (Rect{{5, 5}, {395, 295}}));
}

// A size that is no finite number is refused: the node is laid out as if
// it had not been set, and nothing that is not a number reaches a rectangle.
TEST(UiLayoutPass, SizesThatAreNoFiniteNumberAreIgnored) {
  UiApp app;
  const float inf = std::numeric_limits<float>::infinity();
  const Entity root = app.node({}, S().size(200, 100));
  const Entity wide = app.node(root, S().w(px(inf)).h(px(10)));
  // Both kinds of length are tried with a value that is not a number, since a percentage is
  // multiplied by the parent's size and would carry it on into the result.
  const Entity nan_width = app.node(root, S().w(pct(std::nanf(""))).h(px(std::nanf(""))));
  const Entity fixed = app.node(root, S().size(30, 10));
  app.step();
  for (Entity e : {wide, nan_width, fixed}) {
    const Rect r = app.computed(e).rect();
    EXPECT_TRUE(std::isfinite(r.min.x) && std::isfinite(r.max.x) && std::isfinite(r.min.y) &&
                std::isfinite(r.max.y));
  }
  // With its width ignored the node falls back to its content, which is empty, hence 0. The fixed
  // node keeping its full 30 shows that the infinite width took no part in sharing out the row
  // either; a huge sibling would have made it shrink.
  EXPECT_EQ(app.computed(wide).rect().width(), 0.0f);
  EXPECT_EQ(app.computed(fixed).rect().width(), 30.0f);
}

// Styles are in logical pixels and ComputedNode is in physical ones. At scale 2 the root's 100 x
// 50 becomes 200 x 100, and the child starts at the padding, 5 * 2 = 10, and ends at 10 + 10 * 2 =
// 30. Multiplying by inverse_scale_factor leads back to logical pixels.
TEST(UiLayoutPass, ScaleFactorGivesPhysicalPixels) {
  UiApp app;
  app.world().insert_resource(UiViewport{{400, 300}, 2});
  const Entity root = app.node({}, S().size(100, 50).padding(5));
  const Entity child = app.node(root, S().size(10, 10));
  app.step();
  EXPECT_EQ(app.computed(root).rect(), (Rect{{0, 0}, {200, 100}}));
  EXPECT_EQ(app.computed(child).rect(), (Rect{{10, 10}, {30, 30}}));
  EXPECT_EQ(app.computed(child).inverse_scale_factor, 0.5f);
}

TEST(UiLayoutPass, ScrollPositionIsClampedOnlyInTheLayout) {
  UiApp app;
  Node scroller = S().size(100, 50).column().scroll_y();
  // The largest finite float stands for "scrolled to the end", whatever the content's size turns
  // out to be.
  scroller.scroll_position = {0, 3.4028235e38f};
  const Entity view = app.node({}, scroller);
  std::vector<Entity> rows;
  // Without shrink 0 the five empty rows would be squeezed to 10 px each to fit the 50 px view,
  // and there would be nothing to scroll.
  for (int i = 0; i < 5; ++i) rows.push_back(app.node(view, S().size(100, 20).shrink(0)));
  app.step();
  EXPECT_EQ(app.computed(view).content_size.height, 100);
  // The furthest offset is content minus view: 100 - 50 = 50. Children are moved up by that
  // clamped offset, so the first row lies at -50.
  EXPECT_EQ(app.computed(view).scroll_offset.y, 50);
  EXPECT_EQ(app.computed(rows[0]).position.y, -50);

  // The stored "end" keeps following as rows are added.
  rows.push_back(app.node(view, S().size(100, 20).shrink(0)));
  rows.push_back(app.node(view, S().size(100, 20).shrink(0)));
  app.step();
  // Seven rows make 140 px, so the end is now at 140 - 50 = 90. The Node must still hold the value
  // that was written: if the clamped 50 had been stored back, the view would have stayed at 50
  // when the rows were added.
  EXPECT_EQ(app.computed(view).scroll_offset.y, 90);
  EXPECT_EQ(app.world().get<Node>(view)->scroll_position.y, 3.4028235e38f);

  // The lower bound is 0: a negative position must not push the first row down.
  app.world().get_mut<Node>(view).edit().scroll_position.y = -5;
  app.step();
  EXPECT_EQ(app.computed(view).scroll_offset.y, 0);
  EXPECT_EQ(app.computed(rows[0]).position.y, 0);
}

// The second root has no display, and its child must lose its own along with it even though its
// style says nothing about that. Hidden is weaker: such nodes are not drawn but are still laid out
// and stacked.
TEST(UiLayoutPass, VisibilityIsInheritedAndDisplayNoneLeavesTheStack) {
  UiApp app;
  Node hidden = S().size(100, 100);
  hidden.visibility = Visibility::Hidden;
  const Entity parent = app.node({}, hidden);
  const Entity inherits = app.node(parent, S().size(10, 10));
  Node shown = S().size(10, 10);
  shown.visibility = Visibility::Visible;
  const Entity overrides = app.node(parent, shown);
  const Entity gone = app.node({}, S().size(10, 10).none());
  const Entity under_gone = app.node(gone, S().size(5, 5));
  app.step();

  EXPECT_FALSE(app.computed(parent).visible);
  EXPECT_FALSE(app.computed(inherits).visible);
  // An explicit Visible wins over a hidden parent, while a node that sets nothing takes its
  // parent's state.
  EXPECT_TRUE(app.computed(overrides).visible);
  // Hidden nodes keep their place in the layout.
  EXPECT_EQ(app.computed(overrides).position.x, 10);
  EXPECT_FALSE(app.computed(gone).displayed);
  EXPECT_FALSE(app.computed(under_gone).displayed);
  // The hidden nodes are still in the stack; the two without a display are missing from it.
  EXPECT_THAT(app.world().res<UiStack>().order, ElementsAre(parent, inherits, overrides));

  // A change of visibility alone changes no rectangle, yet reaches the nodes.
  app.world().get_mut<Node>(parent).edit().visibility = Visibility::Visible;
  // The child without a setting of its own has to follow, so the new state must be passed down the
  // subtree even if no layout is needed.
  app.step();
  EXPECT_TRUE(app.computed(parent).visible);
  EXPECT_TRUE(app.computed(inherits).visible);
}

// Counts the measurements, which every layout of a text makes afresh.
struct CountingMeasurer final : TextMeasurer {
  FixedWidthMeasurer inner{8, 16};
  // Set back to 0 before each case; a value above 0 after the step means that the tree was laid
  // out.
  int calls = 0;
  Size measure(std::string_view text, const TextStyle& style, float max_width,
               float scale) override {
    ++calls;
    return inner.measure(text, style, max_width, scale);
  }
};

// Writing a component through edit() marks it as changed, but a mark alone must not cost a layout.
// The cases share one app and run in order, so each starts from the state the one before it left.
TEST(UiLayoutPass, OnlyWhatTheLayoutReadsLaysTheTreeOutAgain) {
  UiApp app;
  const auto counter = std::make_shared<CountingMeasurer>();
  // The test keeps its own pointer to the measurer, which is how it can read and reset the count
  // while the app uses the same object.
  app.world().insert_resource(UiTextMeasurer{counter});
  engine::assets::AssetServer server(".");
  const auto picture = server.add(engine::assets::Image::filled(64, 32, {255, 255, 255, 255}));
  app.world().insert_resource(server);
  const Entity root = app.node({}, S().column());
  const Entity label = app.node(root, S(), UiText{.text = "ab"});
  const Entity shown =
      app.node(root, S(), UiImage{.image = picture, .rect = engine::assets::URect{0, 0, 16, 16}});
  // This first step does the initial layout, so that the cases measure the effect of their own
  // change and nothing else.
  app.step();
  const struct {
    const char* name;
    std::function<void(World&)> act;
    bool lays_out;
  } cases[] = {
      {"another part of the image of the same size",
       [&](World& w) {
         // The part moves from (0, 0) to (8, 8) but stays 16 x 16. Layout reads its size, not its
         // place in the image.
         w.get_mut<UiImage>(shown).edit().rect = engine::assets::URect{8, 8, 16, 16};
       },
       false},
      {"a part of another size",
       [&](World& w) {
         // The height drops from 16 to 8, which changes the natural size of the node and its
         // proportions.
         w.get_mut<UiImage>(shown).edit().rect = engine::assets::URect{8, 8, 16, 8};
       },
       true},
      {"the text written unchanged", [&](World& w) { w.get_mut<UiText>(label).edit(); }, false},
      {"the text's colour", [&](World& w) { w.get_mut<UiText>(label).edit().color = Color{}; },
       false},
      {"another text", [&](World& w) { w.get_mut<UiText>(label).edit().text = "abc"; }, true},
      {"the node written with its own style", [&](World& w) { w.get_mut<Node>(root).edit(); },
       false},
      {"another style",
       [&](World& w) { w.get_mut<Node>(root).edit().style.padding = Edges::all(px(1)); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    counter->calls = 0;
    c.act(app.world());
    app.step();
    // What counts is whether the text was measured, not how often: one layout may measure the same
    // text several times.
    EXPECT_EQ(counter->calls > 0, c.lays_out);
  }
  // The last layout saw every change: "abc" widens the column, and the
  // 16 x 8 part stretched across it keeps its proportions.
  EXPECT_EQ(app.computed(label).size, (Size{24, 16}));
  // 24 wide at the proportions 16 : 8 gives 24 * 8 / 16 = 12. The padding added by the last case
  // moves both children but leaves their sizes alone.
  EXPECT_EQ(app.computed(shown).size, (Size{24, 12}));
}

// The offset is applied on top of the layout result, so the child moves by the same amount as the
// panel. Its clip has to move too, or the shifted content would be cut at the panel's old place.
TEST(UiLayoutPass, VisualOffsetMovesTheSubtreeAndItsClip) {
  UiApp app;
  const Entity panel = app.node({}, S().size(100, 100).clip());
  const Entity inner = app.node(panel, S().size(20, 20));
  app.step();
  ASSERT_EQ(app.computed(inner).clip, (Rect{{0, 0}, {100, 100}}));

  // For the panel's height of 100 the 10 percent come to 10 px.
  app.world().insert(panel, VisualOffset{px(30), pct(10)});
  app.step();
  EXPECT_EQ(app.computed(panel).position, (Point{30, 10}));
  EXPECT_EQ(app.computed(inner).position, (Point{30, 10}));
  EXPECT_EQ(app.computed(inner).clip, (Rect{{30, 10}, {130, 110}}));

  // Removing the component must be noticed like a change to it, otherwise the subtree would stay
  // where the offset had put it.
  app.world().remove<VisualOffset>(panel);
  app.step();
  EXPECT_EQ(app.computed(inner).position, (Point{0, 0}));
}

// ZIndex compares siblings: with 2, the first child rises above the second but stays under the
// other root, which has no index at all. GlobalZIndex leaves the parent's group, so 5 lifts the
// second child over the other root as well. With both removed the stack is back in tree order.
TEST(UiLayoutPass, ZIndexComponentsOrderTheStack) {
  UiApp app;
  const Entity root = app.node({}, S().size(100, 100));
  const Entity low = app.node(root, S().size(10, 10), ZIndex{2});
  const Entity high = app.node(root, S().size(10, 10));
  const Entity other_root = app.node({}, S().size(10, 10));
  app.step();
  EXPECT_THAT(app.world().res<UiStack>().order, ElementsAre(root, high, low, other_root));

  app.world().insert(high, GlobalZIndex{5});
  app.step();
  EXPECT_THAT(app.world().res<UiStack>().order, ElementsAre(root, low, other_root, high));
  // The index is the node's place in UiStack::order, counted from 0 at the bottom.
  EXPECT_EQ(app.computed(high).stack_index, 3u);

  app.world().remove<GlobalZIndex>(high);
  app.world().remove<ZIndex>(low);
  app.step();
  EXPECT_THAT(app.world().res<UiStack>().order, ElementsAre(root, low, high, other_root));
}

// Systems that filter on Changed<ComputedNode> rely on this: a node is marked when its computed
// values differ from before, not each time the pass runs.
TEST(UiLayoutPass, UnchangedLayoutLeavesComputedNodesUnmarked) {
  UiApp app;
  const Entity root = app.node({}, S().size(200, 100));
  const Entity a = app.node(root, S().size(50, 50));
  const Entity b = app.node(root, S().size(50, 50));
  std::vector<std::vector<Entity>> changed;
  // Added before the first step so that it records one list for every frame. It has to run after
  // the layout of that frame to see its marks.
  app.t.app().add_systems(engine::Last, [&changed](World& w) {
    changed.push_back(w.query<Entity>(engine::Changed<ComputedNode>{}).entities());
  });
  app.step();
  app.step();
  // Going from 50 to 80 resizes this node, pushes its neighbour from x = 50 to 80 and widens the
  // root's content from 100 to 130, so all three are marked.
  app.world().get_mut<Node>(a).edit().style.width = px(80);
  app.step();
  app.world().get_mut<Node>(a).edit();  // marked, but equal
  app.step();
  // The root's content size grows with a; b moves.
  EXPECT_THAT(changed, ElementsAre(ElementsAre(root, a, b), ElementsAre(), ElementsAre(root, a, b),
                                   ElementsAre()));
  EXPECT_EQ(app.computed(b).position.x, 80);
}

TEST(UiLayoutPass, FollowsReparentingDespawnAndNewChildren) {
  UiApp app;
  const Entity left = app.node({}, S().size(100, 100));
  const Entity right = app.node({}, S().size(100, 100).abs(200, 0));
  const Entity item = app.node(left, S().size(10, 10));
  app.step();
  EXPECT_EQ(app.computed(item).position, (Point{0, 0}));

  // The node already has a parent, so this moves it from the left root to the right one, whose
  // origin is x = 200.
  app.world().add_child(right, item);
  app.step();
  EXPECT_EQ(app.computed(item).position, (Point{200, 0}));

  const Entity first = app.node({}, S().size(5, 5));
  // A former root becomes the first child and takes 5 px of the row, which pushes the item to 205.
  // The index given here decides the order in the row, not the age of the entities.
  app.world().insert_child(right, 0, first);
  app.step();
  EXPECT_EQ(app.computed(item).position, (Point{205, 0}));

  app.world().despawn(first);
  // Two structural changes fall into the same frame: one child is gone and the other becomes a
  // root. As a new root it comes last, above the two that were there before.
  app.world().remove_parent(item);
  app.step();
  EXPECT_EQ(app.computed(item).position, (Point{0, 0}));
  EXPECT_THAT(app.world().res<UiStack>().order, ElementsAre(left, right, item));
}

// A chat-like list followed frame by frame (rows despawned at the top and
// appended at the bottom, now and then one inserted at the top) must lay out
// exactly as the same list built afresh.
TEST(UiLayoutPass, AListChangedFrameByFrameMatchesOneBuiltAfresh) {
  // Each list owns its whole app, so the live one and a fresh one share no state. The deque holds
  // the rows in the same order as the view's children, which the comparison by index depends on.
  struct List {
    UiApp app;
    Entity view;
    std::deque<Entity> rows;
    List() { view = app.node({}, S().size(200, 100).column().scroll_y()); }
    Entity row(const std::string& text, bool front = false) {
      // The row is spawned without a parent so that it can then be attached at either end. Shrink
      // 0 keeps the row at the height of its text when the list overflows: 8 rows of 16 px are 128
      // px in a view of 100.
      const Entity r = app.world().spawn(Node{S().shrink(0)});
      if (front) {
        app.world().insert_child(view, 0, r);
        rows.push_front(r);
      } else {
        app.world().add_child(view, r);
        rows.push_back(r);
      }
      app.node(r, Node{}, UiText{.text = text});
      return r;
    }
  };
  List live;
  std::deque<std::string> texts;
  for (int i = 0; i < 8; ++i) {
    texts.push_back("line " + std::to_string(i));
    live.row(texts.back());
  }
  live.app.step();
  // One row goes and one comes in every frame, so the list stays at 8 rows. The texts follow the
  // same steps and are what the fresh list is built from.
  for (int frame = 8; frame < 160; ++frame) {
    live.app.world().despawn(live.rows.front());
    live.rows.pop_front();
    texts.pop_front();
    // Frames 37, 74, 111 and 148 insert at the top. Such a row is the first one, so the next frame
    // despawns it again.
    if (frame % 37 == 0) {
      texts.push_front(std::string(frame % 5 + 1, 'x'));
      live.row(texts.front(), true);
    } else {
      texts.push_back(std::string(frame % 11 + 1, 'w') + " " + std::to_string(frame));
      live.row(texts.back());
    }
    live.app.step();
    // The frames in between are stepped without a comparison, so an error that builds up over
    // several of them shows at the next multiple of 13.
    if (frame % 13 != 0) continue;
    SCOPED_TRACE("frame " + std::to_string(frame));
    List fresh;
    for (const std::string& t : texts) fresh.row(t);
    fresh.app.step();
    // Asserted rather than expected, because the loop below indexes both lists up to the same
    // count.
    ASSERT_EQ(live.rows.size(), fresh.rows.size());
    for (std::size_t i = 0; i < live.rows.size(); ++i) {
      // The whole ComputedNode is compared, not just its rectangle. Entities of the two worlds
      // need not be equal, hence the pairing by index.
      EXPECT_EQ(live.app.computed(live.rows[i]), fresh.app.computed(fresh.rows[i])) << "row " << i;
      // The text is the row's single child, so index 0 exists for every row.
      const Entity live_text = (*live.app.world().children(live.rows[i]))[0];
      const Entity fresh_text = (*fresh.app.world().children(fresh.rows[i]))[0];
      EXPECT_EQ(live.app.computed(live_text), fresh.app.computed(fresh_text)) << "text " << i;
    }
    // The stacks hold entities of different worlds, so their lengths are compared: the view, 8
    // rows and 8 texts make 17.
    EXPECT_EQ(live.app.world().res<UiStack>().order.size(),
              fresh.app.world().res<UiStack>().order.size());
  }
}

// Without a measurer text has no size, and wrapping text inside a narrow
// box is laid out all the same.
TEST(UiLayoutPass, WithoutAMeasurerTextIsLaidOutWithNoSize) {
  UiApp app;
  // The fixture supplies a measurer, so it has to be taken away for this case.
  app.world().remove_resource<UiTextMeasurer>();
  const Entity box = app.node({}, S().abs(0, 0).size(30, 100));
  const Entity label = app.node(box, S(), UiText{.text = "a text of several words"});
  app.step();
  EXPECT_EQ(app.computed(label).size.width, 0);
}

// A changed text must lead to a new measurement. At 8 px a character and 16 px a line "abc" is 24
// x 16. In the second text the longest line counts, 5 * 8 = 40, and the two lines make 32. The
// node is placed by offsets and has no set size, so it takes exactly these values.
TEST(UiLayoutPass, TextChangesResizeTheNode) {
  UiApp app;
  const Entity label = app.node({}, S().abs(0, 0), UiText{.text = "abc"});
  app.step();
  EXPECT_EQ(app.computed(label).size, (Size{24, 16}));
  app.world().get_mut<UiText>(label).edit().text = "ab\nabcde";
  app.step();
  EXPECT_EQ(app.computed(label).size, (Size{40, 32}));
}

TEST(UiLayoutPass, RootsPassTheirRenderLayerDown) {
  UiApp app;
  const Entity hud = app.node({}, S().size(10, 10), UiRenderLayer{2});
  // The child has no UiRenderLayer of its own; the 2 expected below comes from its root. A root
  // without the component passes on layer 0.
  const Entity child = app.node(hud, S().size(5, 5));
  const Entity plain = app.node({}, S().size(10, 10));
  app.step();
  EXPECT_EQ(app.computed(child).render_layer, 2u);
  EXPECT_EQ(app.computed(plain).render_layer, 0u);
}

TEST(UiLayoutPass, ImagesSizeNodesByTheShownPart) {
  UiApp app;
  engine::assets::AssetServer server(".");
  const auto image = server.add(engine::assets::Image::filled(64, 32, {255, 255, 255, 255}));
  app.world().insert_resource(server);
  struct Case {
    const char* name;
    UiImage look;
    Size size;
  };
  UiImage whole{.image = image};
  UiImage part{.image = image, .rect = engine::assets::URect{8, 8, 16, 4}};
  // The 4 x 2 grid of 16 px cells covers the 64 x 32 image exactly, and index 5 is one of its 8
  // cells. The node takes the size of one cell, not of the whole image.
  UiImage cell{
      .image = image,
      .atlas = AtlasCell{engine::assets::TextureAtlasLayout::from_grid({16, 16}, 4, 2), 5}};
  // The rectangle asks for 16 x 16 from (60, 30), but only 64 - 60 = 4 columns and 32 - 30 = 2
  // rows are left in the image.
  UiImage past_end{.image = image, .rect = engine::assets::URect{60, 30, 16, 16}};
  const Case cases[] = {{"whole image", whole, {64, 32}},
                        {"sub-rectangle", part, {16, 4}},
                        {"atlas cell", cell, {16, 16}},
                        {"rectangle cut at the image's edge", past_end, {4, 2}}};
  std::vector<Entity> nodes;
  // Every node is a root placed by offsets, so the cases can share one app without affecting each
  // other's size.
  for (const Case& c : cases) nodes.push_back(app.node({}, S().abs(0, 0), c.look));
  app.step();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(app.computed(nodes[i]).size, cases[i].size);
  }
}

// The UiImage components are not touched between the two steps. The arrival of the picture must
// therefore be enough by itself to have the node laid out again.
TEST(UiLayoutPass, ImageNodesAreSizedWhenTheirImageArrives) {
  asset_tests::AssetFolder folder;
  folder.put("ui/icon.png", asset_tests::solid_png(24, 12, {0, 0, 255, 255}));
  UiApp app;
  engine::assets::AssetServer server(folder.root);
  app.world().insert_resource(server);
  const Entity icon = app.node({}, S().abs(0, 0),
                               UiImage{.image = server.load<engine::assets::Image>("ui/icon.png")});
  const Entity missing = app.node(
      {}, S().abs(0, 0), UiImage{.image = server.load<engine::assets::Image>("ui/missing.png")});
  app.step();
  EXPECT_EQ(app.computed(icon).size, (Size{0, 0}));

  // Both loads must have ended before the second step. Waiting for the failed one as well makes
  // its size of 0 the result of a failure and not of a load still under way.
  asset_tests::poll_until(server, [&] {
    return server.load_state(app.world().get<UiImage>(icon)->image) ==
               engine::assets::LoadState::Loaded &&
           server.load_state(app.world().get<UiImage>(missing)->image) ==
               engine::assets::LoadState::Failed;
  });
  app.step();
  EXPECT_EQ(app.computed(icon).size, (Size{24, 12}));
  EXPECT_EQ(app.computed(missing).size, (Size{0, 0}));
}

}  // namespace

// World-space text layout without a GPU: where glyph quads land for each
// anchor and box, that rasterising at a higher scale factor keeps the text's
// size in world units, and when the layout system lays a text out again.
#include <engine/render/text2d.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>
#include <engine/text/layout.hpp>
#include <engine/window/plugin.hpp>

#include "../assets/asset_folder.hpp"

namespace {

using namespace engine;
using namespace engine::render;
using engine::testing::TestApp;

// The bounds start inside out, so the first glyph replaces all four. With no glyphs they stay that
// way, left greater than right, so check that there are glyphs before using them.
struct Extent {
  float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
};

// A quad's x and y are its left and bottom edges with y pointing up, so the top is y plus height.
// This measures the glyph quads, which can differ from the layout's box.
Extent extent_of(const Text2dLayout& layout) {
  Extent e;
  for (const GlyphQuad& q : layout.glyphs) {
    e.left = std::min(e.left, q.x);
    e.right = std::max(e.right, q.x + q.width);
    e.bottom = std::min(e.bottom, q.y);
    e.top = std::max(e.top, q.y + q.height);
  }
  return e;
}

Text2d text_of(std::string s, Anchor anchor = Anchor::center()) {
  Text2d t;
  t.text = std::move(s);
  t.size = 20;
  t.anchor = anchor;
  return t;
}

TEST(Text2dLayout, AnchorPlacesTheBoxOnTheOrigin) {
  text::GlyphAtlas atlas(256);
  const auto font = text::default_font();
  ASSERT_NE(font, nullptr);
  struct Case {
    const char* name;
    Anchor anchor;
    float box_left;    // as a fraction of the box width
    float box_bottom;  // as a fraction of the box height
  };
  // The fractions say where the box's left and bottom edges fall from the origin. For a box 30
  // wide, -0.5 puts the left edge at -15 and the right at 15. Top left has a bottom of -1 because
  // the whole box hangs below the origin.
  const Case cases[] = {
      {"bottom left", Anchor::bottom_left(), 0, 0},
      {"centre", Anchor::center(), -0.5f, -0.5f},
      {"centre left", Anchor::center_left(), 0, -0.5f},
      {"bottom centre", Anchor::bottom_center(), -0.5f, 0},
      {"top left", Anchor::top_left(), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Text2dLayout layout = lay_out_text2d(text_of("Hg", c.anchor), font, 1, atlas);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    const Extent e = extent_of(layout);
    const float w = layout.size.x, h = layout.size.y;
    // These floors give the tolerances below their meaning: a box collapsed to nothing would pass
    // checks that allow 3 units either way.
    ASSERT_GT(w, 10);
    ASSERT_GT(h, 15);
    // Ink stays within the box but for the side bearings; "H" reaches near the
    // box's top and "g" below the baseline, near its bottom.
    EXPECT_NEAR(e.left, c.box_left * w, 3);
    EXPECT_NEAR(e.right, (c.box_left + 1) * w, 3);
    EXPECT_GE(e.bottom, c.box_bottom * h - 1);
    EXPECT_LE(e.top, (c.box_bottom + 1) * h + 1);
    EXPECT_NEAR(e.bottom, c.box_bottom * h, 6);
    // Glyph corners sit on whole pixels at a scale factor of 1.
    for (const GlyphQuad& q : layout.glyphs) {
      EXPECT_EQ(q.x, std::round(q.x));
      EXPECT_EQ(q.y, std::round(q.y));
    }
  }
}

TEST(Text2dLayout, BoundsWidthWrapsAndJustifiesWithinTheBox) {
  text::GlyphAtlas atlas(256);
  const auto font = text::default_font();
  Text2d t = text_of("wide words here", Anchor::center());
  t.bounds_width = 70;
  t.justify = text::Justify::Center;
  const Text2dLayout wrapped = lay_out_text2d(t, font, 1, atlas);
  // The box takes the whole bound, not the width of its longest line, so that justification and
  // anchor work from the same 70 units.
  EXPECT_FLOAT_EQ(wrapped.size.x, 70);
  const Text2dLayout one_line = lay_out_text2d(text_of("wide words here"), font, 1, atlas);
  EXPECT_GT(wrapped.size.y, 2 * one_line.size.y) << "three lines";
  const Extent e = extent_of(wrapped);
  // Left plus right is twice the distance of the text's middle from the origin, so a tolerance of
  // 4 lets the middle be 2 units off.
  EXPECT_NEAR(e.left + e.right, 0, 4) << "centred lines in a centred box";
  EXPECT_GE(e.left, -35 - 1);
  EXPECT_LE(e.right, 35 + 1);
}

TEST(Text2dLayout, HigherScaleFactorKeepsTheWorldSize) {
  text::GlyphAtlas atlas(512);
  const auto font = text::default_font();
  const Text2dLayout at1 = lay_out_text2d(text_of("Hi"), font, 1, atlas);
  const Text2dLayout at2 = lay_out_text2d(text_of("Hi"), font, 2, atlas);
  EXPECT_NEAR(at2.size.x, at1.size.x, 1);
  EXPECT_NEAR(at2.size.y, at1.size.y, 1);
  ASSERT_EQ(at1.glyphs.size(), at2.glyphs.size());
  // Texture coordinates are fractions of the atlas page, so this must match the size given to the
  // atlas above for the products to be texels.
  const float page = 512;
  for (std::size_t i = 0; i < at1.glyphs.size(); ++i) {
    // A glyph 15 texels high at scale 1 should be about 30 at scale 2, while its quad stays about
    // 15 world units high.
    const float texels1 = (at1.glyphs[i].uv.v1 - at1.glyphs[i].uv.v0) * page;
    const float texels2 = (at2.glyphs[i].uv.v1 - at2.glyphs[i].uv.v0) * page;
    EXPECT_NEAR(texels2, 2 * texels1, 3) << "twice the pixels";
    EXPECT_NEAR(at2.glyphs[i].height, at1.glyphs[i].height, 1) << "in the same world height";
  }
}

TEST(Text2dLayout, BoundsThatAreNoNumberBoundNothing) {
  text::GlyphAtlas atlas(256);
  const auto font = text::default_font();
  const Text2dLayout unbounded = lay_out_text2d(text_of("a b c"), font, 1, atlas);
  // NaN makes every ordered comparison false, so a simple range check can let it through. All
  // three values must give the very layout that has no bound, hence the exact comparisons.
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    Text2d t = text_of("a b c");
    t.bounds_width = bad;
    const Text2dLayout got = lay_out_text2d(t, font, 1, atlas);
    EXPECT_EQ(got.size.x, unbounded.size.x) << bad;
    ASSERT_EQ(got.glyphs.size(), unbounded.glyphs.size()) << bad;
    EXPECT_EQ(got.glyphs[0].x, unbounded.glyphs[0].x) << bad;
  }
}

TEST(Text2dLayout, NoFontOrEmptyTextGivesNothingToDraw) {
  text::GlyphAtlas atlas(256);
  EXPECT_TRUE(lay_out_text2d(text_of("x"), nullptr, 1, atlas).glyphs.empty());
  EXPECT_TRUE(lay_out_text2d(text_of(""), text::default_font(), 1, atlas).glyphs.empty());
  EXPECT_TRUE(lay_out_text2d(text_of("   "), text::default_font(), 1, atlas).glyphs.empty())
      << "spaces have no ink";
}

// The layout system in a headless app, with what the render plugin would
// insert for it.
class Text2dSystem : public ::testing::Test {
 protected:
  // The layout system finds its atlas and asset server in place before the first step. Polling in
  // PreUpdate takes in finished loads ahead of the layout in PostUpdate, so a font can be used in
  // the step it arrives.
  void SetUp() override {
    t.world().init_resource<text::FontAtlas>();
    t.world().insert_resource(assets::AssetServer(folder.root));
    t.app().add_systems(PreUpdate,
                        [](World& w) { (void)w.res_mut<assets::AssetServer>().bypass().poll(); });
    t.app().add_systems(PostUpdate, system<&layout_text2d>());
  }
  // The result is dereferenced unchecked, so the entity must carry a Text2dLayout; spawning a
  // Text2d brings one.
  const Text2dLayout& layout(Entity e) { return *t.world().get<Text2dLayout>(e); }

  // Members are destroyed in reverse order, so the folder has to be declared before the app: the
  // asset server rooted in it then goes first.
  asset_tests::AssetFolder folder;
  TestApp t;
};

TEST_F(Text2dSystem, LaysOutAgainOnlyWhenSomethingChanged) {
  const Entity e = t.world().spawn(text_of("ab"));
  t.step();
  ASSERT_EQ(layout(e).glyphs.size(), 2u);
  EXPECT_EQ(layout(e).raster_scale, 1.0f);

  struct Watch {
    std::size_t relayouts = 0;
  };
  t.world().init_resource<Watch>();
  // Running in Last, after the layout in PostUpdate, the watcher counts a new layout in the same
  // step that made it.
  t.app().add_systems(Last, [](World& w) {
    for (auto [lay] : w.query<const Text2dLayout>(Changed<Text2dLayout>{})) {
      (void)lay;
      ++w.res_mut<Watch>().edit().relayouts;
    }
  });
  t.step();  // the watcher's first run sees everything as changed
  t.world().res_mut<Watch>().edit().relayouts = 0;
  t.step();
  EXPECT_EQ(t.world().res<Watch>().relayouts, 0u) << "nothing changed";

  // Going through edit() marks the component as changed, which is what the layout system reacts
  // to.
  t.world().get_mut<Text2d>(e).edit().text = "abc";
  t.step();
  EXPECT_EQ(t.world().res<Watch>().relayouts, 1u);
  EXPECT_EQ(layout(e).glyphs.size(), 3u);

  // Until now there was no window and the scale was 1. The window's arrival alone must cause one
  // more layout, with the text left untouched.
  PrimaryWindow window;
  window.scale_factor = 2;
  t.world().insert_resource(window);
  t.step();
  EXPECT_EQ(t.world().res<Watch>().relayouts, 2u);
  EXPECT_EQ(layout(e).raster_scale, 2.0f);
}

// A text longer than any window shows, in a 640 x 360 window at scale 2:
// the wrapped block keeps the lines that fit the window's height, the one
// line what fits its width.
TEST_F(Text2dSystem, NoTextLaysOutMoreThanTheWindowShows) {
  std::string words;
  while (words.size() < 60000) words += "the wolves came down from the hills ";
  Text2d block = text_of(words);
  // The bound applies to width only; the height is cut by the window, not by anything set on the
  // text.
  block.bounds_width = 180.0f;
  const Entity wrapped = t.world().spawn(std::move(block));
  Text2d one_line = text_of(std::string(60000, 'w'));
  one_line.line_break = text::LineBreak::NoWrap;
  const Entity line = t.world().spawn(std::move(one_line));
  PrimaryWindow window;
  // 640 x 360 logical units at scale 2 make 1280 x 720 physical pixels. The limits below are in
  // logical units, so cutting by physical size would give a block twice too tall.
  window.width = 640;
  window.height = 360;
  window.physical_width = 1280;
  window.physical_height = 720;
  window.scale_factor = 2;
  t.world().insert_resource(window);
  t.step();
  // With 24 units to a line, the block's height may lie between 336 and 384: one line short of the
  // window or one line over.
  const float line_height = 20 * 1.2f;  // a generous line of the 20-unit text
  EXPECT_GE(layout(wrapped).size.y, 360 - line_height);
  EXPECT_LE(layout(wrapped).size.y, 360 + line_height);
  EXPECT_FLOAT_EQ(layout(wrapped).size.x, 180);
  // The line must reach the window's far edge and may pass it by 20 units, about one glyph. Fewer
  // than 200 of the 60000 letters are left.
  EXPECT_GE(layout(line).size.x, 640);
  EXPECT_LE(layout(line).size.x, 640 + 20);
  EXPECT_LT(layout(line).glyphs.size(), 200u);
}

TEST_F(Text2dSystem, WaitsForItsFontAndSkipsABrokenOne) {
  const auto dejavu = std::filesystem::path(text::default_font_path);
  std::filesystem::copy_file(dejavu, folder.root / "face.ttf");
  folder.put("broken.ttf", "not a font");
  auto& server = t.world().res_mut<assets::AssetServer>().bypass();
  Text2d good = text_of("ok");
  good.font = server.load<assets::FontData>("face.ttf");
  Text2d broken = text_of("no");
  broken.font = server.load<assets::FontData>("broken.ttf");
  const Entity a = t.world().spawn(std::move(good));
  const Entity b = t.world().spawn(std::move(broken));

  // One step lets the layout system set the waiting flags before they are read, so the wait below
  // does not end on a new component's defaults.
  t.step();
  // Loading can take several steps, so the test steps until neither text is waiting. A font that
  // fails to load must end its wait as well, leaving an empty layout instead of one that waits
  // forever.
  ASSERT_TRUE(engine::testing::step_until(
      t, [&] { return !layout(a).waiting_for_font && !layout(b).waiting_for_font; }));
  EXPECT_FALSE(layout(a).waiting_for_font);
  EXPECT_EQ(layout(a).glyphs.size(), 2u);
  EXPECT_FALSE(layout(b).waiting_for_font);
  EXPECT_TRUE(layout(b).glyphs.empty());
}

TEST(Text2dComponents, BringTheirTransformVisibilityAndLayout) {
  // A bare World with no app or plugins shows that Text2d itself brings the other components.
  World w;
  const Entity e = w.spawn(Text2d{});
  EXPECT_TRUE(w.has<Transform>(e));
  EXPECT_TRUE(w.has<GlobalTransform>(e));
  EXPECT_TRUE(w.has<InheritedVisibility>(e));
  EXPECT_TRUE(w.has<Text2dLayout>(e));
}

}  // namespace

// What the outline extraction appends: four copies per glyph in a fixed
// order, shifted by the rim width in whole physical pixels, in the rim
// colour faded with the text, split into runs where the atlas page changes;
// nothing for rims that round to no pixel, empty or hidden texts.
#include <text_outline/extract.hpp>

#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/render/components.hpp>
#include <engine/render/texture.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/text/layout.hpp>
#include <engine/transform/visibility.hpp>
#include <text_outline/component.hpp>

namespace {

using namespace engine::render;
using engine::GlobalTransform;
using engine::InheritedVisibility;
using engine::World;
using text_outline::TextOutline;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rim is width times scale, rounded: 1.0 at 1.5 gives 2 and 0.4 at 1.0 gives 0. Negative
// widths give 0 even where rounding would reach -1, and a NaN in either argument gives 0 as well.
TEST(RimPixels, RoundsHalfAwayAndDropsWhatIsNoPixel) {
  struct Case {
    float width;
    float scale;
    int pixels;
  };
  const Case cases[] = {
      {1.0f, 1.0f, 1}, {1.0f, 2.0f, 2},  {0.5f, 1.0f, 1},  {1.0f, 1.5f, 2}, {0.4f, 1.0f, 0},
      {0.0f, 1.0f, 0}, {-1.0f, 1.0f, 0}, {-0.5f, 1.0f, 0}, {kNaN, 1.0f, 0}, {1.0f, kNaN, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_outline::rim_pixels(c.width, c.scale), c.pixels) << c.width << " at " << c.scale;
  }
}

// ---- world-space text ---------------------------------------------------

// A text whose layout is given glyph by glyph, at (100, 50), depth 3.
struct WorldText : testing::Test {
  World world;
  Texture page0, page1;
  // The index in this list is the page number a GlyphQuad carries. The textures are default-made
  // and told apart by address.
  std::vector<const Texture*> pages{&page0, &page1};
  DrawList draws;

  // Glyph positions are relative to the text's origin, so a glyph at (10, 5) has its corner at
  // (110, 55) in the world. The outline's default width is one unit, which tests passing
  // TextOutline{} build on.
  engine::Entity spawn(std::vector<GlyphQuad> glyphs, float raster_scale, TextOutline outline,
                       Color text_color = Color::white(), bool visible = true) {
    Text2d text;
    text.color = text_color;
    Text2dLayout layout;
    layout.glyphs = std::move(glyphs);
    layout.raster_scale = raster_scale;
    GlobalTransform t;
    t.tx = 100;
    t.ty = 50;
    t.z = 3;
    return world.spawn(std::move(text), std::move(layout), t, outline, InheritedVisibility{visible},
                       RenderLayers::layer(2));
  }

  // Appends to draws without clearing it, so a test that extracts more than once has to clear the
  // list itself.
  void extract() {
    ExtractContext ctx{world, pages, draws};
    text_outline::extract_text2d_outlines(ctx);
  }

  // Left and bottom of each appended quad, in world units.
  std::vector<std::pair<float, float>> corners() const {
    std::vector<std::pair<float, float>> out;
    for (const Drawable& d : draws.items()) {
      const DrawInstance i = make_instance(d);
      out.emplace_back(i.rect[0], i.rect[1]);
    }
    return out;
  }
};

// The quad is 4 wide and 6 high, with x and y as its left and bottom edges in the layout's units.
GlyphQuad glyph(float x, float y, std::uint32_t page = 0) {
  return GlyphQuad{page, x, y, 4, 6, UvRect{}};
}

TEST_F(WorldText, FourCopiesRightLeftUpDownByWholePhysicalPixels) {
  struct Case {
    float width;
    float scale;
    float shift;  // in the layout's units
  };
  // At scale 2 the layout's unit is two physical pixels: a 1.0 rim is 2 px,
  // one unit; a 0.5 rim is 1 px, half a unit.
  for (const Case& c : {Case{1.0f, 1.0f, 1.0f}, Case{1.0f, 2.0f, 1.0f}, Case{0.5f, 2.0f, 0.5f},
                        Case{2.0f, 1.0f, 2.0f}}) {
    draws.clear();
    const auto e = spawn({glyph(10, 5)}, c.scale, TextOutline{c.width, Color::black()});
    extract();
    const float s = c.shift;
    // The unshifted corner is (100 + 10, 50 + 5). ElementsAre also checks the order, so swapped
    // passes fail here.
    EXPECT_THAT(corners(),
                testing::ElementsAre(std::pair{110 + s, 55.0f}, std::pair{110 - s, 55.0f},
                                     std::pair{110.0f, 55 + s}, std::pair{110.0f, 55 - s}))
        << c.width << " at scale " << c.scale;
    for (const Drawable& d : draws.items()) {
      EXPECT_EQ(d.depth, 3.0f) << "the text's own depth";
      EXPECT_EQ(d.layers, RenderLayers::layer(2));
      EXPECT_EQ(d.texture, &page0);
      EXPECT_EQ(d.color, Color::black());
    }
    // The text would otherwise still be in the world and be drawn again with the next case.
    world.despawn(e);
  }
}

TEST_F(WorldText, RimsOfNoWholePixelAppendNothing) {
  // The four texts share one world and one extraction, so a single rim that gets through makes the
  // list non-empty.
  for (float width : {0.4f, 0.0f, -1.0f, kNaN})
    spawn({glyph(0, 0)}, 1.0f, TextOutline{width, Color::black()});
  extract();
  EXPECT_TRUE(draws.empty());
}

TEST_F(WorldText, EmptyHiddenOrUnlaidTextsAppendNothing) {
  spawn({}, 1.0f, TextOutline{});
  spawn({glyph(0, 0)}, 1.0f, TextOutline{}, Color::white(), false);
  // This text has a glyph and is visible; the raster scale of 0 is what must keep it from being
  // outlined.
  spawn({glyph(0, 0)}, 0.0f, TextOutline{});
  // A text without TextOutline is not outlined.
  world.spawn(Text2d{}, Text2dLayout{{}, {glyph(0, 0)}, 1.0f, false}, GlobalTransform{});
  extract();
  EXPECT_TRUE(draws.empty());
}

TEST_F(WorldText, RimAlphaFollowsTheTextsAlpha) {
  // The two alphas are multiplied: 0.8 of the outline times 0.5 of the text gives 0.4, while the
  // outline's red, green and blue stay as they are.
  spawn({glyph(0, 0)}, 1.0f, TextOutline{1.0f, Color{0.2f, 0.3f, 0.4f, 0.8f}},
        Color{1, 1, 1, 0.5f});
  spawn({glyph(0, 0)}, 1.0f, TextOutline{1.0f, Color::black()}, Color{1, 0, 0, 0});
  extract();
  // Two texts of one glyph give 2 * 4 copies, since a fully transparent text is still extracted.
  // Index 4 is therefore the first copy of the second text.
  ASSERT_EQ(draws.size(), 8u);
  EXPECT_EQ(draws.items()[0].color, (Color{0.2f, 0.3f, 0.4f, 0.4f}));
  EXPECT_EQ(draws.items()[4].color, (Color{0, 0, 0, 0}))
      << "a transparent text has a transparent rim";
}

TEST_F(WorldText, EachPassWalksEveryGlyphInOrderAcrossAtlasPages) {
  // The third glyph sits on page 1 between glyphs of page 0, which shows that the order of the
  // glyphs is kept and not sorted by page.
  spawn({glyph(0, 0, 0), glyph(5, 0, 0), glyph(10, 0, 1), glyph(15, 0, 0)}, 1.0f, TextOutline{});
  extract();
  ASSERT_EQ(draws.size(), 16u);
  std::vector<const Texture*> textures;
  std::vector<float> lefts;
  for (const Drawable& d : draws.items()) {
    textures.push_back(d.texture);
    lefts.push_back(make_instance(d).rect[0]);
  }
  const std::vector<const Texture*> pass{&page0, &page0, &page1, &page0};
  // The list is laid out pass by pass, so pass p covers the four entries from p * 4 onwards.
  for (int p = 0; p < 4; ++p) {
    EXPECT_TRUE(std::equal(pass.begin(), pass.end(), textures.begin() + p * 4)) << "pass " << p;
  }
  // The first pass is shifted right by 1, so the glyph at 0 lands on 100 + 0 + 1 = 101. The second
  // is shifted left and starts at 99.
  EXPECT_THAT(std::vector(lefts.begin(), lefts.begin() + 4),
              testing::ElementsAre(101, 106, 111, 116));
  EXPECT_THAT(std::vector(lefts.begin() + 4, lefts.begin() + 8),
              testing::ElementsAre(99, 104, 109, 114));

  // Consecutive copies on one page are drawn together; a page change splits.
  PassPlan plan;
  plan_pass(draws.items(), RenderLayers::layer(2), plan);
  std::vector<const Texture*> runs;
  for (const Batch& b : plan.batches) runs.push_back(b.texture);
  // A pass alone has three runs, page0, page1, page0. The last run of a pass joins the first of
  // the next, so four passes give 4 * 3 - 3 = 9 batches.
  EXPECT_THAT(runs, testing::ElementsAre(&page0, &page1, &page0, &page1, &page0, &page1, &page0,
                                         &page1, &page0));
}

TEST_F(WorldText, GlyphsOnAPageNotOnTheGpuAreLeftOut) {
  // Page 1 is now a null entry and page 7 lies past the end of the two-entry list. Both glyphs are
  // skipped, which leaves four copies of the glyph on page 0.
  pages[1] = nullptr;
  spawn({glyph(0, 0, 0), glyph(5, 0, 1), glyph(10, 0, 7)}, 1.0f, TextOutline{});
  extract();
  EXPECT_EQ(draws.size(), 4u);
}

// ---- UI text ------------------------------------------------------------

// A UI text node in the default font, with a glyph atlas of tiny pages so
// that different glyphs land on different pages.
struct UiText : testing::Test {
  World world;
  engine::ui::ComputedNode node;
  engine::text::TextLayout layout;
  std::vector<engine::ui::UiDrawItem> items;
  // Initialised from world, so it has to be declared after it.
  engine::Entity entity = world.spawn(TextOutline{});

  explicit UiText(std::uint32_t page_size = 1024) {
    world.insert_resource(engine::text::FontAtlas(page_size));
    node.size = {200, 40};
    node.render_layer = 1;
    // Smaller than the node's size of 200 by 40, so the clip expected on the items cannot be
    // mistaken for the node's own rectangle.
    node.clip = engine::ui::Rect{{0, 0}, {50, 30}};
  }

  // Replaces the layout that extract() and own_rect() work from, so it comes before either of
  // them.
  void lay_out(std::string_view text) {
    engine::text::TextStyle style;
    style.size = 14;
    layout = engine::text::layout_text(text, style);
  }

  void extract(float scale = 1.0f, Color color = Color::white()) {
    // The text's origin (20, 10) is repeated as constants in own_rect(); the two have to change
    // together.
    const engine::ui::UiTextView view{entity, node, layout, {20, 10}, color, scale};
    text_outline::extract_ui_text_outlines(world, view, items);
  }

  engine::text::GlyphAtlas& atlas() {
    return world.res_mut<engine::text::FontAtlas>().bypass().glyphs();
  }

  // Where the text's own glyph `i` is drawn, as the layout documents it.
  engine::ui::Rect own_rect(std::size_t i) {
    const auto& g = layout.glyphs[i];
    // The lookup is dereferenced unchecked, so the glyph must already be in the atlas. Layout does
    // not touch the atlas, so extract() has to run before this.
    const auto placed = *atlas().find(g.key);
    const float x = 20 + std::round(g.x) + static_cast<float>(placed.left);
    // Screen y grows downwards, so the glyph's rise above the baseline is subtracted, while its
    // left offset is added to x.
    const float y = 10 + std::round(g.y) - static_cast<float>(placed.top);
    return {
        {x, y},
        {x + static_cast<float>(placed.rect.width), y + static_cast<float>(placed.rect.height)}};
  }

  const engine::ui::UiGlyphQuads& run(std::size_t i) {
    // at() and std::get throw on a missing item or another kind of primitive, so a wrong index
    // fails the test instead of reading garbage.
    return std::get<engine::ui::UiGlyphQuads>(items.at(i).primitive);
  }
};

TEST_F(UiText, FourCopiesShiftedRightLeftDownUpOnScreen) {
  lay_out("Hi");
  // The outline is one unit wide by default, so scale 1 shifts by 1 pixel and scale 2 by 2.
  for (const auto& [scale, w] : {std::pair{1.0f, 1.0f}, std::pair{2.0f, 2.0f}}) {
    items.clear();
    extract(scale);
    ASSERT_EQ(items.size(), 4u) << "one page: one run per pass";
    const float dx[] = {w, -w, 0, 0};
    // Positive y comes first as in world space, but on screen that direction is down.
    const float dy[] = {0, 0, w, -w};
    for (std::size_t p = 0; p < 4; ++p) {
      ASSERT_EQ(run(p).quads.size(), 2u);
      for (std::size_t g = 0; g < 2; ++g) {
        const auto own = own_rect(g);
        const auto copy = run(p).quads[g].rect;
        EXPECT_EQ(copy.min.x, own.min.x + dx[p])
            << "pass " << p << " glyph " << g << " scale " << scale;
        EXPECT_EQ(copy.min.y, own.min.y + dy[p])
            << "pass " << p << " glyph " << g << " scale " << scale;
        EXPECT_EQ(copy.width(), own.width());
        // The copies show the same atlas area as the text's own glyph; the rim needs no images of
        // its own.
        EXPECT_EQ(run(p).quads[g].atlas, atlas().find(layout.glyphs[g].key)->rect);
      }
      EXPECT_EQ(items[p].entity, entity);
      EXPECT_EQ(items[p].layer, 1u);
      EXPECT_EQ(items[p].clip, node.clip) << "cut by the node's own clip";
      EXPECT_EQ(run(p).color, Color::black());
    }
  }
}

TEST_F(UiText, NothingForNoRimNoOutlineOrNoGlyphs) {
  lay_out("Hi");
  for (float width : {0.4f, 0.0f, -2.0f, kNaN}) {
    // items is not cleared between the cases of this test, so the one check at the end covers all
    // of them.
    world.get_mut<TextOutline>(entity).edit().width = width;
    extract();
  }
  // The width is made valid again, so that the next two cases can come out empty only for lack of
  // something to draw.
  world.get_mut<TextOutline>(entity).edit().width = 1.0f;
  lay_out("");
  extract();
  lay_out("   ");
  extract();
  // Drawable text is laid out once more, which leaves the removed component as the sole reason for
  // an empty result.
  lay_out("Hi");
  world.remove<TextOutline>(entity);
  extract();
  EXPECT_TRUE(items.empty());
}

TEST_F(UiText, RimAlphaFollowsTheTextsAlpha) {
  lay_out("Hi");
  world.get_mut<TextOutline>(entity).edit().color = Color{0, 0, 1, 0.5f};
  extract(1.0f, Color{1, 1, 1, 0.5f});
  ASSERT_FALSE(items.empty());
  // 0.5 of the outline times 0.5 of the text gives 0.25.
  EXPECT_EQ(run(0).color, (Color{0, 0, 1, 0.25f}));
}

// Pages of 16 pixels are too small for two different letters at text size 14, which forces the
// page change tested below.
struct UiTextOnTinyPages : UiText {
  UiTextOnTinyPages() : UiText(16) {}
};

TEST_F(UiTextOnTinyPages, RunsSplitWhereTheAtlasPageChanges) {
  // Both letters a share one atlas entry, and b lies on another page. A pass thus makes a run of
  // two quads and a run of one, and four passes make 8 items.
  lay_out("aab");
  extract();
  const auto a = atlas().find(layout.glyphs[0].key);
  const auto b = atlas().find(layout.glyphs[2].key);
  ASSERT_TRUE(a && b);
  // Guards the setup: with both letters on one page the counts below would say nothing about
  // splitting.
  ASSERT_NE(a->page, b->page) << "the test needs the two letters on two pages";
  ASSERT_EQ(items.size(), 8u);
  for (std::size_t p = 0; p < 4; ++p) {
    // Even items hold the run of a and odd ones the run of b, since the glyph order is kept within
    // a pass.
    EXPECT_EQ(run(2 * p).page, a->page);
    EXPECT_EQ(run(2 * p).quads.size(), 2u);
    EXPECT_EQ(run(2 * p + 1).page, b->page);
    EXPECT_EQ(run(2 * p + 1).quads.size(), 1u);
  }
}

}  // namespace

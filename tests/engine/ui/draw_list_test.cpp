// The draw list: which primitives each node gives, in stack order, with
// their clip and layer; text runs from the real default font; the text
// field's selection, caret blink and bullets.
#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/text/font.hpp>
#include <engine/ui/draw_list.hpp>
#include <engine/ui/focus.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/text_input.hpp>

#include "engine/ui/ui_app_fixture.hpp"

namespace {

using namespace ui_fixture;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

const Color kLight = Color::rgba8(117, 117, 117);
const Color kDark = Color::rgba8(37, 37, 37);
const BorderColor kRaised{kLight, kDark, kDark, kLight};

// "box", "gradient", "image" or "glyphs" for each item of `e`.
std::vector<std::string> kinds(const UiDrawList& list, Entity e) {
  std::vector<std::string> out;
  for (const UiDrawItem& item : list.items) {
    if (item.entity != e) continue;
    out.push_back(std::visit(
        [](const auto& p) -> std::string {
          using P = std::decay_t<decltype(p)>;
          // Each alternative gets its own instance of the lambda. Quads read "quads" so that what
          // a text hook adds can be told from the laid-out run, which falls through to "glyphs".
          if constexpr (std::is_same_v<P, UiBox>) return "box";
          if constexpr (std::is_same_v<P, UiGradientFill>) return "gradient";
          if constexpr (std::is_same_v<P, UiImageQuad>) return "image";
          if constexpr (std::is_same_v<P, UiGlyphQuads>) return "quads";
          return "glyphs";
        },
        item.primitive));
  }
  return out;
}

// The `n` counts down only on items that match both the entity and the type, because `&&` stops
// before `n--` otherwise. With n = 2 the third box of `e` is returned, whatever lies between. The
// result refers into the list, so look it up again after a step. A missing primitive throws, which
// fails the test instead of reading a wrong item.
template <class P>
const P& nth(const UiDrawList& list, Entity e, int n = 0) {
  for (const UiDrawItem& item : list.items)
    if (item.entity == e && std::holds_alternative<P>(item.primitive) && n-- == 0)
      return std::get<P>(item.primitive);
  throw std::runtime_error("no such primitive");
}

// A 100 x 60 panel holding a text above an image. Border 2 and padding 2 put the content at (4,
// 4), and the positions expected below follow from that.
struct Panel {
  UiApp app;
  engine::assets::AssetServer server{"."};
  Entity panel, label, icon;

  Panel() {
    const auto image = server.add(engine::assets::Image::filled(16, 8, {255, 0, 0, 255}));
    app.world().insert_resource(server);
    panel = app.node({}, S().size(100, 60).border(2).padding(2).column(), BackgroundColor{kDark},
                     kRaised, UiRenderLayer{1});
    label = app.node(panel, Node{}, UiText{.text = "Hi", .color = Color::white()});
    icon = app.node(
        panel, S().size(16, 8),
        UiImage{.image = image, .rect = engine::assets::URect{4, 0, 8, 8}, .tint = kLight});
    // The draw list is filled by a step, so tests can read it as soon as the panel is built.
    app.step();
  }
  const UiDrawList& list() { return app.world().res<UiDrawList>(); }
};

TEST(UiDrawList, BevelledPanelWithTextAndImage) {
  Panel p;
  const UiDrawList& list = p.list();
  EXPECT_THAT(kinds(list, p.panel), ElementsAre("box"));
  EXPECT_THAT(kinds(list, p.label), ElementsAre("glyphs"));
  EXPECT_THAT(kinds(list, p.icon), ElementsAre("image"));
  // Stack order: the panel before what it holds.
  EXPECT_EQ(list.items.front().entity, p.panel);

  const UiBox& box = nth<UiBox>(list, p.panel);
  EXPECT_EQ(box.rect, (Rect{{0, 0}, {100, 60}}));
  EXPECT_EQ(box.fill, kDark);
  EXPECT_EQ(box.border, (Sides{2, 2, 2, 2}));
  EXPECT_EQ(box.border_color, kRaised);

  const UiGlyphRun& run = nth<UiGlyphRun>(list, p.label);
  // Border 2 plus padding 2 on each axis.
  EXPECT_EQ(run.origin, (Point{4, 4}));
  ASSERT_TRUE(run.layout);
  EXPECT_EQ(run.layout->glyphs.size(), 2u);

  const UiImageQuad& quad = nth<UiImageQuad>(list, p.icon);
  // The text line is 16 px high, so the image starts at 4 + 16 = 20 and ends 8 px lower.
  EXPECT_EQ(quad.rect, (Rect{{4, 20}, {20, 28}}));
  // The source rectangle is x, y, width, height in a 16 px wide image: 4 / 16 = 0.25 and (4 + 8) /
  // 16 = 0.75.
  EXPECT_EQ(quad.uv, (engine::UvRect{0.25f, 0, 0.75f, 1}));
  EXPECT_EQ(quad.tint, kLight);
  EXPECT_FALSE(quad.tiled);
  // Only the panel was given a layer; the label and icon take it from their parent.
  for (const UiDrawItem& item : list.items) EXPECT_EQ(item.layer, 1u);
}

TEST(UiDrawList, LayersOutlineClipAndVisibility) {
  Panel p;
  World& w = p.app.world();
  ConicGradient sweep{.stops = {{Color::transparent(), 0}, {kLight, 3.14159f}}};
  w.insert(p.panel, BackgroundGradient{{sweep}}, Outline{3, 3, Color::white()},
           BorderRadius::all(px(4)));
  w.get_mut<UiImage>(p.icon).edit().mode = ImageMode::Tile;
  w.get_mut<Node>(p.panel).edit().style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  p.app.step();
  const UiDrawList& list = p.list();
  // Fill, gradients and image lie under the border; the outline comes last.
  EXPECT_THAT(kinds(list, p.panel), ElementsAre("box", "gradient", "box", "box"));
  const UiBox& outline = nth<UiBox>(list, p.panel, 2);
  // Offset 3 and width 3 push the outer edge out by 6 on every side: 0 - 6 = -6, 100 + 6 = 106 and
  // 60 + 6 = 66.
  EXPECT_EQ(outline.rect, (Rect{{-6, -6}, {106, 66}}));
  EXPECT_EQ(outline.border, (Sides{3, 3, 3, 3}));
  // The corner grows with the edge: 4 + 6 = 10.
  EXPECT_EQ(outline.radius.top_left, 10);
  EXPECT_TRUE(nth<UiImageQuad>(list, p.icon).tiled);
  // One tile is the size of the source rectangle, 8 x 8, not of the whole image.
  EXPECT_EQ(nth<UiImageQuad>(list, p.icon).tile, (Size{8, 8}));
  for (const UiDrawItem& item : list.items) {
    if (item.entity == p.panel) {
      // A node's own overflow setting clips its children, never its own box, so the outline
      // outside the panel is kept.
      EXPECT_FALSE(item.clip);
    } else if (item.entity == p.icon) {
      // Children are clipped inside the 2 px border; the padding is still drawable area.
      EXPECT_EQ(item.clip, (Rect{{2, 2}, {98, 58}}));
    }
  }

  w.get_mut<Node>(p.label).edit().visibility = engine::Visibility::Hidden;
  p.app.step();
  // Hiding the label removes its items but leaves its sibling's alone.
  EXPECT_THAT(kinds(p.list(), p.label), ElementsAre());
  EXPECT_THAT(kinds(p.list(), p.icon), ElementsAre("image"));
}

TEST(UiDrawList, UnchangedTextKeepsItsLayout) {
  Panel p;
  const auto first = nth<UiGlyphRun>(p.list(), p.label).layout;
  p.app.step();
  // Compares the layouts by identity: a step without a change must reuse the same one, not build
  // an equal one.
  EXPECT_EQ(nth<UiGlyphRun>(p.list(), p.label).layout, first);
  p.app.world().get_mut<UiText>(p.label).edit().text = "Hey";
  p.app.step();
  EXPECT_NE(nth<UiGlyphRun>(p.list(), p.label).layout, first);
  EXPECT_EQ(nth<UiGlyphRun>(p.list(), p.label).layout->glyphs.size(), 3u);
}

// A text is laid out no further than its box shows, nor than the window
// (800 x 600) does, however long it is.
TEST(UiDrawList, TextDrawsOnlyWhatItsBoxAndTheWindowShow) {
  UiApp app;
  // Three 12 px lines in a box 10 px high: only the first can show, so only one is laid out.
  const Entity boxed =
      app.node({}, S().size(100, 10), UiText{.text = "one\ntwo\nthree", .size = 12});
  // One unbroken word with no height set, so here the window is what bounds the layout.
  const Entity long_word = app.node({}, S().w(px(100)), UiText{.text = std::string(20000, 'w')});
  app.step();
  const UiDrawList& list = app.world().res<UiDrawList>();
  EXPECT_EQ(nth<UiGlyphRun>(list, boxed).layout->lines.size(), 1u);
  const auto& layout = *nth<UiGlyphRun>(list, long_word).layout;
  ASSERT_FALSE(layout.lines.empty());
  // The last line may start inside the window and end below it, hence one line of slack.
  EXPECT_LE(layout.size.height, 600 + layout.lines[0].height);
  EXPECT_LT(layout.glyphs.size(), 2000u);
}

TEST(UiDrawList, TextFieldShowsSelectionCaretAndBullets) {
  UiApp app;
  // Ten frames of 0.1 s cover one full blink of the caret.
  app.t.set_frame_length(100ms);
  // The sharp s takes two bytes in UTF-8, so the value has 7 characters in 8 bytes. The cursor is
  // a byte offset, and 8 is the end of the text. Masking draws one bullet per character, so 7
  // glyphs are expected.
  const Entity field = app.node({}, S().size(200, 20).padding(2),
                                TextInput{.masked = true, .caret_color = Color::white()},
                                TextInputValue{"pa\u00dfword"}, TextInputCursor{8, {}});
  app.world().res_mut<InputFocus>().bypass().set(field);
  app.step();

  const UiDrawList& list = app.world().res<UiDrawList>();
  const UiGlyphRun& run = nth<UiGlyphRun>(list, field);
  const auto face = engine::text::default_font();
  ASSERT_TRUE(face);
  ASSERT_EQ(run.layout->glyphs.size(), 7u);
  for (const auto& g : run.layout->glyphs) EXPECT_EQ(g.key.glyph, face->glyph_index(U'\u2022'));

  // The caret stands after the last bullet (7 x 8 px) and blinks every 0.5 s.
  std::vector<bool> caret;
  for (int frame = 0; frame < 10; ++frame) {
    const auto k = kinds(app.world().res<UiDrawList>(), field);
    // The caret is drawn after the text, so the last item is a box while it shows and the glyph
    // run while it does not. Nothing is selected yet, so the caret is also the first box.
    caret.push_back(k.back() == "box");
    if (caret.back()) {
      EXPECT_EQ(nth<UiBox>(app.world().res<UiDrawList>(), field).rect.min.x, 2 + 7 * 8);
    }
    // Stepping after the reading makes the first reading the one at 0.1 s, from the step before
    // the loop.
    app.step();
  }
  // Elapsed 0.1 .. 1.0 s.
  EXPECT_THAT(caret, ElementsAre(true, true, true, true, false, false, false, false, false, true));

  auto actions = app.world().get_mut<TextInputActions>(field);
  actions.edit().push(TextInputAction::of(TextInputAction::Kind::Home));
  // The flag extends the selection instead of just moving the caret, so Home and two steps right
  // select the first two bullets.
  actions.edit().push(TextInputAction::of(TextInputAction::Kind::Right, true));
  actions.edit().push(TextInputAction::of(TextInputAction::Kind::Right, true));
  app.step();
  // The selection lies under the text, so it comes before any caret box and is the first one.
  const UiBox& selection = nth<UiBox>(app.world().res<UiDrawList>(), field);
  // Two bullets of 8 px from the padding at 2 reach 18; the height is 20 less the padding of 2 on
  // both sides.
  EXPECT_EQ(selection.rect, (Rect{{2, 2}, {18, 18}}));

  app.world().res_mut<InputFocus>().bypass().clear();
  app.step();
  // Without focus neither the caret nor the selection is drawn.
  EXPECT_THAT(kinds(app.world().res<UiDrawList>(), field), ElementsAre("glyphs"));
}

TEST(UiDrawList, TextHooksQueueBetweenTheBackgroundAndTheText) {
  Panel p;
  World& w = p.app.world();
  w.insert(p.label, BackgroundColor{kLight});
  std::vector<std::string> seen;
  // Both hooks go into the same resource: the second init_resource call below keeps the first
  // hook, and they run in the order added.
  w.init_resource<UiTextHooks>().add(
      [&](World&, const UiTextView& text, std::vector<UiDrawItem>& items) {
        seen.push_back(std::to_string(text.origin.x) + "," + std::to_string(text.origin.y) + " " +
                       std::to_string(text.layout.glyphs.size()) + " glyphs");
        EXPECT_EQ(text.entity, p.label);
        EXPECT_EQ(&text.node, w.get<ComputedNode>(p.label));
        EXPECT_EQ(text.color, Color::white());
        items.push_back({text.entity, text.node.render_layer, text.node.clip, UiGlyphQuads{}});
      });
  w.init_resource<UiTextHooks>().add(
      [&](World&, const UiTextView&, std::vector<UiDrawItem>& items) {
        items.push_back({p.label, 1, std::nullopt, UiBox{}});
      });
  p.app.step();
  EXPECT_THAT(seen, ElementsAre("4.000000,4.000000 2 glyphs"));
  // The label's own background, the quads of the first hook, the box of the second, then the text.
  EXPECT_THAT(kinds(p.list(), p.label), ElementsAre("box", "quads", "box", "glyphs"));

  // Nodes that are not drawn get no call.
  w.get_mut<Node>(p.label).edit().visibility = engine::Visibility::Hidden;
  p.app.step();
  w.get_mut<Node>(p.label).edit().visibility = engine::Visibility::Inherited;
  // Shown again but with no height, which is a second way of not being drawn.
  w.get_mut<Node>(p.label).edit().style.height = px(0);
  p.app.step();
  EXPECT_EQ(seen.size(), 1u);
}

TEST(UiDrawList, CornerRadiiAreLimitedToHalfTheShorterSide) {
  const BorderRadius r{px(4), pct(50), px(100), pct(10)};
  // The scale of 2 applies to pixels only. Top left is 4 x 2 = 8. Percentages are of the shorter
  // side, 20: 50 % gives 10 and 10 % gives 2. 100 px would be 200 and is cut to 10, half the
  // shorter side.
  const Corners c = resolve_corners(r, {40, 20}, 2);
  EXPECT_EQ(c.top_left, 8);
  EXPECT_EQ(c.top_right, 10);
  EXPECT_EQ(c.bottom_right, 10);
  EXPECT_EQ(c.bottom_left, 2);
}

}  // namespace

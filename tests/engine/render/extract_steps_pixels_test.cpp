// Extract steps run while the frame's draw list is gathered: after sprites
// and material meshes, before world-space text, so what a step appends at a
// text's depth is drawn under that text's glyphs.
#include "render_app.hpp"

#include <engine/ecs/query.hpp>
#include <engine/render/collect.hpp>
#include <engine/render/render_state.hpp>

namespace {

using namespace render_tests;

class ExtractSteps : public RenderApp {
 protected:
  void SetUp() override {
    // Registered before the render plugin builds, as plugins added first do.
    t.world().init_resource<RenderExtensions>().add_extract_step(
        "test::backing", [this](ExtractContext& ctx) {
          ++calls;
          seen_before = ctx.draws.size();
          pages_seen = ctx.glyph_pages.size();
          // A red copy of every glyph of every text, at the text's depth.
          for (auto [layout, t] : ctx.world.query<const Text2dLayout, const GlobalTransform>()) {
            for (const GlyphQuad& q : layout.glyphs) {
              Drawable d = text_glyph(q, t);
              d.texture = q.page < ctx.glyph_pages.size() ? ctx.glyph_pages[q.page] : nullptr;
              d.color = Color{1, 0, 0, 1};
              ctx.draws.push(d);
            }
          }
        });
    RenderApp::SetUp();
  }

  int calls = 0;
  std::size_t seen_before = 0;
  std::size_t pages_seen = 0;
};

TEST_F(ExtractSteps, RunAfterSpritesAndBeforeTextWhichDrawsOverThem) {
  const auto target = target_image(32, 32);
  image_camera(target);
  Sprite backdrop;
  backdrop.color = Color::rgba8(128, 128, 128);
  backdrop.custom_size = Vec2{32, 32};
  t.world().spawn(backdrop, Transform::from_xyz(0, 0, 1));
  Text2d text;
  text.text = "I";
  text.size = 24;
  text.antialias = false;
  const Entity label = t.world().spawn(std::move(text), Transform::from_xyz(0, 0, 1));

  ASSERT_TRUE(step_until([&] { return !t.world().get<Text2dLayout>(label)->glyphs.empty(); }));
  const Image img = shot(target);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(seen_before, 1u) << "the sprite is in the list before the step runs";
  EXPECT_GE(pages_seen, 1u);

  const auto draws = t.world().res<RenderState>().draws.items();
  const std::size_t glyphs = t.world().get<Text2dLayout>(label)->glyphs.size();
  ASSERT_EQ(draws.size(), 1 + 2 * glyphs);
  EXPECT_EQ(draws[1].color, (Color{1, 0, 0, 1})) << "the step's quads come before the text's own";
  EXPECT_EQ(draws.back().color, Color::white());

  // The step's copy lies exactly under each glyph, at the same depth: the
  // text must win everywhere.
  int white = 0;
  int red = 0;
  for (std::uint32_t y = 0; y < img.height; ++y) {
    for (std::uint32_t x = 0; x < img.width; ++x) {
      const auto p = img.pixel(x, y);
      if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
      if (p[0] > 240 && p[1] < 20 && p[2] < 20) ++red;
    }
  }
  EXPECT_GT(white, 0) << "the text is drawn over the step's quads";
  EXPECT_EQ(red, 0) << "the step's copy shows through the text";
}

}  // namespace

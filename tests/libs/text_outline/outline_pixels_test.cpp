// Outlined text on screen: a white, hard-edged text with a one-pixel black
// rim on mid-grey, as world-space text and as a UI text node. Every pixel
// one step right, left, up or down from the glyphs turns black, every other
// pixel stays grey, and the glyphs themselves stay white: the text is drawn
// over its rim.
#include "engine/render/render_app.hpp"

#include <engine/render/ui_pass.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/text.hpp>
#include <text_outline/component.hpp>
#include <text_outline/plugin.hpp>

namespace {

using namespace render_tests;
using text_outline::TextOutline;

const Color kGrey = Color::rgba8(128, 128, 128);

class Outlined : public RenderApp {
 protected:
  void SetUp() override {
    // The program adds the outline plugin before everything else.
    t.app().add_plugins(text_outline::TextOutlinePlugin{});
    RenderApp::SetUp();
  }

  // Checks the rim pixel by pixel around the white pixels of `img`.
  static void expect_one_pixel_rim(const Image& img) {
    const auto is = [&](int x, int y, int r, int g, int b) {
      if (x < 0 || y < 0 || x >= static_cast<int>(img.width) || y >= static_cast<int>(img.height))
        return false;
      const auto p = img.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      return std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2;
    };
    const auto white = [&](int x, int y) { return is(x, y, 255, 255, 255); };
    int glyph_pixels = 0;
    int rim_pixels = 0;
    for (int y = 0; y < static_cast<int>(img.height); ++y) {
      for (int x = 0; x < static_cast<int>(img.width); ++x) {
        if (white(x, y)) {
          ++glyph_pixels;
          continue;
        }
        const bool beside_glyph =
            white(x - 1, y) || white(x + 1, y) || white(x, y - 1) || white(x, y + 1);
        if (beside_glyph) {
          ++rim_pixels;
          EXPECT_TRUE(is(x, y, 0, 0, 0)) << "(" << x << ", " << y << ") lies one pixel off a glyph";
        } else {
          EXPECT_TRUE(is(x, y, 128, 128, 128)) << "(" << x << ", " << y << ") lies off the rim";
        }
      }
    }
    EXPECT_GT(glyph_pixels, 10) << "the text stays white over its rim";
    EXPECT_GT(rim_pixels, glyph_pixels / 4);
  }
};

TEST_F(Outlined, WorldSpaceTextGetsAOnePixelRimUnderItsGlyphs) {
  const auto target = target_image(40, 40);
  const Entity camera = image_camera(target);
  t.world().get_mut<Camera2d>(camera).edit().clear = ClearColorConfig::custom(kGrey);
  Text2d text;
  text.text = "Hx";
  text.size = 20;
  text.antialias = false;
  const Entity label = t.world().spawn(std::move(text), Transform::from_xyz(0, 0, 1),
                                       TextOutline{1.0f, Color::black()});
  ASSERT_TRUE(step_until([&] { return !t.world().get<Text2dLayout>(label)->glyphs.empty(); }));
  expect_one_pixel_rim(shot(target));
}

TEST_F(Outlined, UiTextGetsAOnePixelRimUnderItsGlyphs) {
  t.app().add_plugins(engine::ui::UiPlugin{}, UiRenderPlugin{});
  t.world().insert_resource(engine::ui::UiViewport{{40, 40}, 1});
  const auto target = target_image(40, 40);
  t.world().insert(image_camera(target), UiCamera{});

  engine::ui::Node panel;
  panel.style.width = engine::ui::Length::px(40);
  panel.style.height = engine::ui::Length::px(40);
  panel.style.padding = engine::ui::Edges::all(engine::ui::Length::px(6));
  World& w = t.world();
  const Entity root = w.spawn(panel, engine::ui::BackgroundColor{kGrey});
  w.add_child(root,
              w.spawn(engine::ui::Node{},
                      engine::ui::UiText{
                          .text = "Hx", .size = 20, .color = Color::white(), .antialias = false},
                      TextOutline{1.0f, Color::black()}));
  t.step();  // laid out; the next frame draws what is laid out
  expect_one_pixel_rim(shot(target));
}

}  // namespace

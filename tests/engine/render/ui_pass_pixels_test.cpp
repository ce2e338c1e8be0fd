// The UI pass drawing a small bevelled panel with an image and text through
// a UI camera into an image, checked pixel by pixel; and the picture it keeps
// between frames following every change, of the nodes, of what lies under
// the interface and of a camera's image the interface shows.
#include "render_app.hpp"

#include <engine/render/ui_pass.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/text.hpp>

namespace {

using namespace test_support::colours;
using namespace render_tests;
using engine::render::Camera2d;
using engine::render::ClearColorConfig;
using engine::render::RenderLayers;
using engine::ui::BackgroundColor;
using engine::ui::BorderColor;
using engine::ui::Edges;
using engine::ui::Length;
using engine::ui::Node;
using engine::ui::UiImage;
using engine::ui::UiText;
using engine::ui::UiViewport;

constexpr Rgba kLight{200, 200, 200, 255};
constexpr Rgba kDark{20, 20, 20, 255};
constexpr Rgba kFill{60, 60, 60, 255};

Color color(Rgba c) { return Color::rgba8(c[0], c[1], c[2], c[3]); }

using UiPass = RenderApp;

TEST_F(UiPass, BevelledPanelWithImageAndText) {
  t.app().add_plugins(engine::ui::UiPlugin{}, UiRenderPlugin{});
  t.world().insert_resource(UiViewport{{64, 48}, 1});
  folder.put("ui/red.png", png(2, 2, {kRed, kRed, kRed, kRed}));
  const auto red = loaded<assets::Image>("ui/red.png");
  const auto target = target_image(64, 48);
  const Entity camera = image_camera(target);
  t.world().insert(camera, UiCamera{});

  // A 56 x 40 panel at (4, 4): 2 px raised bevel, 2 px padding, holding an
  // 8 x 8 image (the 2 x 2 red image stretched) and the text "Hi".
  Node panel;
  panel.style.position_type = engine::ui::PositionType::Absolute;
  panel.style.left = Length::px(4);
  panel.style.top = Length::px(4);
  panel.style.width = Length::px(56);
  panel.style.height = Length::px(40);
  panel.style.border = Edges::all(Length::px(2));
  panel.style.padding = Edges::all(Length::px(2));
  panel.style.align_items = engine::ui::AlignItems::Start;
  World& w = t.world();
  const Entity root =
      w.spawn(panel, BackgroundColor{color(kFill)},
              BorderColor{color(kLight), color(kDark), color(kDark), color(kLight)});
  Node icon;
  icon.style.width = Length::px(8);
  icon.style.height = Length::px(8);
  w.add_child(root, w.spawn(icon, UiImage{.image = red}));
  w.add_child(root, w.spawn(Node{}, UiText{.text = "Hi", .size = 16, .color = Color::white()}));

  t.step();  // laid out; the next frame draws what is laid out
  const Image img = shot(target);
  const struct {
    const char* what;
    std::uint32_t x, y;
    Rgba want;
  } cases[] = {
      {"outside the panel", 2, 2, kBlack},      {"top border", 30, 4, kLight},
      {"top border, inner row", 30, 5, kLight}, {"left border", 4, 30, kLight},
      {"top-left corner", 4, 4, kLight},        {"bottom border", 30, 43, kDark},
      {"right border", 59, 30, kDark},          {"bottom-right corner", 59, 43, kDark},
      {"below the panel", 30, 44, kBlack},      {"fill inside the border", 6, 40, kFill},
      {"fill in the padding", 7, 7, kFill},     {"image, first pixel", 8, 8, kRed},
      {"image, last pixel", 15, 15, kRed},      {"below the image", 8, 16, kFill},
  };
  for (const auto& c : cases) EXPECT_TRUE(pixel_near(img, c.x, c.y, c.want)) << c.what;

  // The text stands right of the image: light glyph pixels there, none
  // beyond the text's box.
  int lit = 0;
  for (std::uint32_t y = 8; y < 30; ++y) {
    for (std::uint32_t x = 16; x < 40; ++x) {
      const auto p = img.pixel(x, y);
      if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++lit;
    }
  }
  EXPECT_GT(lit, 20);
  for (std::uint32_t x = 44; x < 56; ++x)
    EXPECT_TRUE(pixel_near(img, x, 12, kFill)) << "right of the text, x " << x;
}

Node box_at(float left, float top, float width, float height) {
  Node n;
  n.style.position_type = engine::ui::PositionType::Absolute;
  n.style.left = Length::px(left);
  n.style.top = Length::px(top);
  n.style.width = Length::px(width);
  n.style.height = Length::px(height);
  return n;
}

TEST_F(UiPass, KeptPictureFollowsEveryChange) {
  t.app().add_plugins(engine::ui::UiPlugin{}, UiRenderPlugin{});
  t.world().insert_resource(UiViewport{{64, 48}, 1});
  World& w = t.world();
  const auto target = target_image(64, 48);
  const Entity camera = image_camera(target);
  w.insert(camera, UiCamera{});
  // A second camera draws only its clear colour into an image the
  // interface shows, so that image changes with nothing else changing.
  const auto view = target_image(8, 8);
  const Entity view_camera = image_camera(view, -1);
  w.get_mut<Camera2d>(view_camera).edit().clear = ClearColorConfig::custom(color(kRed));
  w.insert(view_camera, RenderLayers::none());

  // Left: an opaque box and a half-clear one; right: the camera's image with
  // a box overlapping it after it, and a bordered box beside them.
  const Entity solid = w.spawn(box_at(2, 2, 10, 10), BackgroundColor{color(kFill)});
  w.spawn(box_at(2, 20, 10, 10), BackgroundColor{Color::rgba8(255, 255, 255, 128)});
  w.spawn(box_at(30, 2, 16, 16), UiImage{.image = view});
  w.spawn(box_at(40, 12, 10, 10), BackgroundColor{color(kLight)});
  Node framed = box_at(30, 30, 16, 12);
  framed.style.border = Edges::all(Length::px(3));
  const Entity outline = w.spawn(framed, BorderColor::all(color(kDark)));

  t.step();
  const struct Case {
    const char* what;
    std::uint32_t x, y;
  } places[] = {{"the opaque box", 6, 6},       {"the half-clear box", 6, 24},
                {"the camera's image", 33, 5},  {"the box over the image", 44, 14},
                {"the frame's border", 31, 31}, {"inside the frame", 38, 36}};
  const auto expect = [&](const char* when, std::initializer_list<Rgba> want) {
    const Image img = shot(target);
    std::size_t i = 0;
    for (const Rgba& c : want) {
      EXPECT_TRUE(pixel_near(img, places[i].x, places[i].y, c)) << when << ": " << places[i].what;
      ++i;
    }
  };
  expect("at first", {kFill, {128, 128, 128, 255}, kRed, kLight, kDark, kBlack});

  // Only the camera's image changes: the interface shows its new contents.
  const Rgba green{0, 255, 0, 255};
  w.get_mut<Camera2d>(view_camera).edit().clear = ClearColorConfig::custom(color(green));
  expect("after the image changed", {kFill, {128, 128, 128, 255}, green, kLight, kDark, kBlack});

  // What lies under the interface changes: the half-clear box lets it through.
  w.get_mut<Camera2d>(camera).edit().clear = ClearColorConfig::custom(color(kRed));
  expect("over a red target", {kFill, {255, 128, 128, 255}, green, kLight, kDark, kRed});

  // A node changes colour, another goes: the picture follows both.
  w.insert(solid, BackgroundColor{color(kLight)});
  w.despawn(outline);
  expect("after the nodes changed", {kLight, {255, 128, 128, 255}, green, kLight, kRed, kRed});
}

}  // namespace

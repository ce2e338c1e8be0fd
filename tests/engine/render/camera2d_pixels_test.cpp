// Cameras through the render plugin with a real (offscreen) window: drawing
// order across targets, fixed areas, scale and clearing; extra passes called
// per camera after its 2D pass; screenshots to messages and files.
#include "render_app.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include <engine/assets/image.hpp>

namespace {

using namespace test_support::colours;
using namespace render_tests;

class WindowCameras : public RenderApp {
 protected:
  void SetUp() override {
    WindowSettings s;
    s.title = "cameras";
    s.width = 64;
    s.height = 48;
    start(s);
  }

  Entity sprite(Color c, Vec2 size, Transform at, RenderLayers layers = {}) {
    Sprite s;
    s.color = c;
    s.custom_size = size;
    return t.world().spawn(s, at, layers);
  }
};

TEST_F(WindowCameras, AnImageDrawnFirstIsShownByTheWindowCamera) {
  const auto view = target_image(16, 16);
  // Spawned first but ordered last: the window camera shows the image.
  Camera2d window_cam;
  window_cam.order = 1;
  window_cam.clear = ClearColorConfig::custom(Color::rgba8(0, 0, 255));
  t.world().spawn(window_cam, RenderLayers::layer(1));
  Camera2d image_cam;
  image_cam.order = -1;
  image_cam.target = ImageTarget{view};
  image_cam.clear = ClearColorConfig::custom(Color::rgba8(255, 0, 0));
  image_cam.fixed_area = Vec2{8, 8};  // two image pixels per unit
  t.world().spawn(image_cam, Transform::from_xyz(100, 100, 0));

  sprite(Color::rgba8(0, 255, 0), {2, 2},
         Transform::from_xyz(100, 100, 0));  // centre of the image camera
  Sprite shown;
  shown.image = view;
  shown.custom_size = Vec2{32, 32};
  t.world().spawn(shown, Transform{}, RenderLayers::layer(1));

  const Image img = shot(WindowTarget{});
  ASSERT_EQ(img.width, 64u);
  // The window camera shows 64 x 48 units around the origin, y up: the
  // shown image spans pixels [16, 48) x [8, 40), each image pixel 2 x 2.
  EXPECT_TRUE(pixel_near(img, 2, 2, kBlue)) << "outside the image: the window camera's clear";
  EXPECT_TRUE(pixel_near(img, 17, 9, kRed)) << "the image camera's clear";
  // The 2 x 2 unit sprite is 4 x 4 image pixels, 8 x 8 window pixels, centred.
  EXPECT_TRUE(pixel_near(img, 28, 20, kGreen));
  EXPECT_TRUE(pixel_near(img, 35, 27, kGreen));
  EXPECT_TRUE(pixel_near(img, 27, 20, kRed));
  EXPECT_TRUE(pixel_near(img, 36, 27, kRed));
  EXPECT_TRUE(pixel_near(img, 60, 45, kBlue))
      << "the layer-0 sprite is not drawn by the window camera";
}

TEST_F(WindowCameras, ScaleZoomsAndANonClearingCameraDrawsOver) {
  Camera2d base;
  base.clear = ClearColorConfig::custom(Color::black());
  t.world().spawn(base);
  Camera2d zoomed;
  zoomed.order = 1;
  zoomed.scale = 2;  // twice the area: things look half as big
  zoomed.clear = ClearColorConfig::none();
  t.world().spawn(zoomed, RenderLayers::layer(1));
  sprite(Color::rgba8(255, 0, 0), {8, 8}, Transform::from_xyz(-16, 0, 0));
  sprite(Color::rgba8(0, 255, 0), {8, 8}, Transform::from_xyz(32, 0, 0), RenderLayers::layer(1));

  const Image img = shot(WindowTarget{});
  // Base camera: red around window pixel (16, 24), 8 px wide.
  EXPECT_TRUE(pixel_near(img, 13, 21, kRed)) << "the first camera's drawing survives the second";
  // Zoomed camera: the green sprite at x 32 lands at 32 + 32 / 2 = 48, 4 px wide.
  EXPECT_TRUE(pixel_near(img, 47, 23, kGreen));
  EXPECT_TRUE(pixel_near(img, 50, 23, kBlack));
}

TEST_F(WindowCameras, DefaultClearComesFromTheResource) {
  t.world().spawn(Camera2d{});
  t.world().res_mut<ClearColor>().edit().color = Color::rgba8(0, 0, 255);
  EXPECT_TRUE(pixel_near(shot(WindowTarget{}), 10, 10, kBlue));
}

struct PassCall {
  Entity camera;
  std::uint32_t width, height;
  bool top_row_first;
  bool glyph_page, image;
};
struct PassCalls {
  std::vector<PassCall> calls;
};

TEST_F(WindowCameras, PassesRunPerCameraAfterItsOwnDrawing) {
  const auto small = target_image(8, 8);
  const auto image = server().add(assets::Image::filled(1, 1, {1, 2, 3, 255}));
  Camera2d into_image;
  into_image.target = ImageTarget{small, 2.0};
  into_image.order = -5;
  const Entity first = t.world().spawn(into_image);
  const Entity second = t.world().spawn(Camera2d{});
  // A sprite far in front of everything: the pass still draws over it.
  sprite(Color::rgba8(255, 0, 0), {100, 100}, Transform::from_xyz(0, 0, 1e6f));

  t.world().init_resource<PassCalls>();
  t.world().res_mut<RenderExtensions>().edit().add_camera_pass(
      "test pass", [image](RenderContext& ctx, const CameraView& view) {
        ctx.world().res_mut<PassCalls>().edit().calls.push_back(
            {view.entity, view.width, view.height, view.top_row_first, ctx.glyph_page(0) != nullptr,
             ctx.image(image) != nullptr});
        // Draw a green quad over the whole view with the renderer itself.
        Camera cam = *view.camera;
        cam.clear_color.reset();
        DrawList list;
        Drawable d;
        d.position = cam.centre;
        d.size = {1000, 1000};
        d.color = Color::rgba8(0, 255, 0);
        d.layers = cam.layers;
        list.push(d);
        (void)ctx.renderer().render({&cam, 1}, list, view.width, view.height);
      });

  const Image window = shot(WindowTarget{});
  const Image target = shot(small);
  const auto& calls = t.world().res<PassCalls>().calls;
  ASSERT_EQ(calls.size(), 4u) << "two cameras, two frames";
  EXPECT_EQ(calls[0].camera, first) << "in camera order";
  EXPECT_EQ(calls[0].width, 8u);
  EXPECT_TRUE(calls[0].top_row_first);
  EXPECT_EQ(calls[1].camera, second);
  EXPECT_EQ(calls[1].width, 64u);
  EXPECT_EQ(calls[1].height, 48u);
  EXPECT_FALSE(calls[1].top_row_first);
  EXPECT_TRUE(calls[1].glyph_page);
  EXPECT_TRUE(calls[1].image);
  EXPECT_TRUE(pixel_near(window, 32, 24, kGreen));
  EXPECT_TRUE(pixel_near(target, 4, 4, kGreen));
}

TEST_F(WindowCameras, ScreenshotsGoToMessagesAndFiles) {
  t.world().spawn(Camera2d{});
  t.world().res_mut<ClearColor>().edit().color = Color{0, 1, 0, 0.25f};
  const auto file = folder.base / "window.png";
  const auto not_a_target = server().add(assets::Image::filled(2, 2, {0, 0, 0, 255}));
  t.send(ScreenshotRequest{WindowTarget{}, file});
  t.send(ScreenshotRequest{not_a_target, {}});
  t.step();
  const auto answers = t.read<Screenshot>();
  ASSERT_EQ(answers.size(), 1u) << "an image no camera draws into has no screenshot";
  EXPECT_TRUE(pixel_near(answers[0].image, 0, 0, kGreen)) << "window pixels come back opaque";

  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto decoded = assets::decode_png(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width(), 64u);
  EXPECT_EQ(decoded->height(), 48u);
  EXPECT_EQ(std::vector<std::uint8_t>(decoded->pixels().begin(), decoded->pixels().end()),
            answers[0].image.rgba);
}

TEST_F(RenderApp, ImageTargetsKeepTheirAlphaInScreenshots) {
  const auto target = target_image(4, 4);
  Camera2d cam;
  cam.target = ImageTarget{target};
  cam.clear = ClearColorConfig::custom(Color::transparent());
  t.world().spawn(cam);
  EXPECT_TRUE(pixel_near(shot(target), 1, 1, {0, 0, 0, 0}));
}

TEST(PeriodicScreenshot, TheSettingNamesAFileTheWindowIsSavedTo) {
  asset_tests::AssetFolder folder;
  const auto file = folder.base / "periodic.png";
  {
    engine::testing::TestApp t;
    WindowSettings s;
    s.width = 16;
    s.height = 8;
    RenderPlugin render;
    render.periodic_screenshot = file;
    t.app().add_plugins(WindowPlugin(s), std::move(render));
    t.step();
  }
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto decoded = assets::decode_png(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width(), 16u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".part"));
}

}  // namespace

/*
 * Checks how the overlay fits the HUD to the game view: the size of the image the HUD camera draws
 * into, the camera's offset and the scale of the text roots. Most fitting tests start a headless
 * client, hand a viewport straight to the two fitting functions and read the result back as one
 * `Hud` value. Two later tests go through the scheduled systems instead, where the order against
 * layout matters. A viewport that cannot be used must leave the earlier fit in place.
 */
#include "overlay.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/server.hpp>
#include <engine/render/components.hpp>
#include <engine/render/text2d.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/text/font_atlas.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

#include "camera.hpp"
#include "game_ui/game_overlay.hpp"
#include "headless_client.hpp"

namespace {

using client_tests::HeadlessClient;
using engine::render::Camera2d;
using engine::render::ImageTarget;
using overlay::ViewportSize;

// Halves round up, and NaN and negative lengths become 0. Lengths beyond the 32-bit maximum, such
// as 5e9, must be clamped first, because converting an out-of-range float to an integer is
// undefined.
TEST(WholePixels, RoundsAndSaturates) {
  struct Case {
    float length;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0.0f, 0},
      {0.49f, 0},
      {0.5f, 1},
      {959.6f, 960},
      {-3.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {-std::numeric_limits<float>::infinity(), 0},
      {5e9f, std::numeric_limits<std::uint32_t>::max()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<std::uint32_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(overlay::whole_pixels(c.length), c.want) << c.length;
}

// The HUD as the overlay leaves it.
struct Hud {
  // The defaults describe the HUD before any fit, so a default `Hud` serves as the expected value
  // for "untouched".
  std::uint32_t image_width = 1;
  std::uint32_t image_height = 1;
  float root_scale = 1;
  double target_scale_factor = 1;
  float camera_offset = 0;
};

void expect_hud(const Hud& got, const Hud& want) {
  EXPECT_EQ(got.image_width, want.image_width);
  EXPECT_EQ(got.image_height, want.image_height);
  EXPECT_FLOAT_EQ(got.root_scale, want.root_scale);
  EXPECT_DOUBLE_EQ(got.target_scale_factor, want.target_scale_factor);
  EXPECT_FLOAT_EQ(got.camera_offset, want.camera_offset);
}

// The client after its first frame, with a second HUD root as a creature's
// name and bars would be.
struct HudWorld {
  HeadlessClient client;
  engine::Entity other_root;

  HudWorld() {
    client.t.step();
    other_root = world().spawn(engine::Transform{}, overlay::HudScaled{});
  }

  engine::World& world() { return client.world(); }

  // Both functions get the same viewport, as the text scale and the image size must agree. An
  // empty optional means there is no game view node.
  void fit(std::optional<ViewportSize> viewport) {
    overlay::scale_hud_roots_for(world(), viewport);
    overlay::fit_hud_target_for(world(), viewport);
  }

  const engine::assets::Image& hud_image() {
    return *world().res<engine::assets::AssetServer>().get(
        world().res<camera::HudRenderTexture>().image);
  }

  // Folds the camera, the image and both roots into one value. A `Hud` keeps a single offset and a
  // single scale, so this first checks that x and y agree and that the second root matches the
  // first.
  Hud hud() {
    auto& w = world();
    const auto camera = client.single<camera::HudCamera>();
    const auto& transform = *w.get<engine::Transform>(camera);
    EXPECT_EQ(transform.x, transform.y);
    EXPECT_EQ(transform.z, 0.0f);
    const auto& root = *w.get<engine::Transform>(client.single<overlay::ViewportTextRoot>());
    const auto& other = *w.get<engine::Transform>(other_root);
    EXPECT_EQ(root.scale_x, root.scale_y);
    EXPECT_EQ(other.scale_x, root.scale_x) << "every HudScaled root follows";
    EXPECT_EQ(other.scale_y, root.scale_y);
    // `std::get` throws if the camera no longer draws into an image.
    return {hud_image().width(), hud_image().height(), root.scale_x,
            std::get<ImageTarget>(w.get<Camera2d>(camera)->target).scale_factor, transform.x};
  }
};

TEST(HudFitting, FollowsTheGameViewNode) {
  struct Case {
    const char* name;
    std::optional<ViewportSize> viewport;
    Hud want;
  };
  const Hud untouched;
  // The third viewport number is the inverse of the scale factor: 0.5 gives 2.0. The text scale is
  // 480 over the width in logical pixels, so 1920 * 0.5 = 960 gives 0.5. The offset works out to
  // 120 over the image width in whole pixels: 120 / 1920 = 0.0625, and 599.6 rounds to 600 and
  // gives 0.2.
  const Case cases[] = {
      {"no game view node", std::nullopt, untouched},
      {"not laid out yet", ViewportSize{0, 0, 1}, untouched},
      {"no width", ViewportSize{0, 704, 1}, untouched},
      // The text scale needs only the width; the image needs both sides.
      {"no height", ViewportSize{960, 0, 1}, {1, 1, 0.5f, 1.0, 0}},
      {"under half a pixel high", ViewportSize{960, 0.4f, 1}, {1, 1, 0.5f, 1.0, 0}},
      {"negative", ViewportSize{-960, -704, 1}, untouched},
      {"the game image's size", ViewportSize{960, 704, 1}, {960, 704, 0.5f, 1.0, 0.125f}},
      {"scale factor 2", ViewportSize{1920, 1408, 0.5f}, {1920, 1408, 0.5f, 2.0, 0.0625f}},
      {"fractional size", ViewportSize{599.6f, 440.2f, 1}, {600, 440, 480.0f / 599.6f, 1.0, 0.2f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each row, because a fit that is skipped keeps the previous one and would
    // hide a mistake.
    HudWorld hud;
    hud.fit(c.viewport);
    expect_hud(hud.hud(), c.want);
  }
}

TEST(HudFitting, DoublingTheNodeDoublesTheImageAndHalvesTheTextScale) {
  HudWorld hud;
  // 480 / 640 = 0.75 for the text and 120 / 640 = 0.1875 for the offset.
  hud.fit(ViewportSize{640, 480, 1});
  expect_hud(hud.hud(), {640, 480, 0.75f, 1.0, 0.1875f});

  hud.fit(ViewportSize{1280, 960, 1});
  expect_hud(hud.hud(), {1280, 960, 0.375f, 1.0, 0.09375f});

  // A node that collapses (hidden, or between layouts) keeps the last fit.
  hud.fit(ViewportSize{0, 0, 1});
  expect_hud(hud.hud(), {1280, 960, 0.375f, 1.0, 0.09375f});
}

TEST(HudFitting, AnUnchangedNodeSignalsNoChange) {
  HudWorld hud;
  auto& w = hud.world();
  hud.fit(ViewportSize{960, 704, 0.5f});
  const auto generation = hud.hud_image().generation();

  // Run the second fit as a system would, so change ticks can be compared.
  const auto before = w.change_tick();
  w.begin_run(before);
  // The same viewport again. Values have to be compared before they are written, since a mutable
  // access marks a component changed even when the value stays equal.
  hud.fit(ViewportSize{960, 704, 0.5f});
  const auto camera = hud.client.single<camera::HudCamera>();
  EXPECT_FALSE(w.is_changed<engine::Transform>(camera));
  EXPECT_FALSE(w.is_changed<Camera2d>(camera));
  EXPECT_FALSE(w.is_changed<engine::Transform>(hud.client.single<overlay::ViewportTextRoot>()));
  EXPECT_FALSE(w.is_changed<engine::Transform>(hud.other_root));
  w.end_run();
  EXPECT_EQ(hud.hud_image().generation(), generation) << "the image is not uploaded again";
}

TEST(HudFitting, NothingWithoutExactlyOneHudCamera) {
  HudWorld hud;
  auto& w = hud.world();
  const auto first = hud.client.single<camera::HudCamera>();
  // The copy draws into the same image, so there is no single camera to fit. The image and the
  // first camera must stay as they were; the text roots are not compared here.
  w.spawn(*w.get<Camera2d>(first), camera::HudCamera{});

  hud.fit(ViewportSize{960, 704, 1});

  EXPECT_EQ(hud.hud_image().width(), 1u);
  EXPECT_EQ(*w.get<engine::Transform>(first), engine::Transform{});
}

// The real systems over a laid-out game-view node: they run after the
// layout of the same frame and before transforms propagate, and only in the
// game.
TEST(HudFitting, FollowsTheLaidOutNodeInTheGameOnly) {
  struct Case {
    const char* name;
    float scale_factor;
    Hud want;
  };
  // The node is 600 by 440 logical pixels in both rows. At factor 2 the image doubles to 1200 by
  // 880 and the offset halves to 120 / 1200 = 0.1, while the text scale stays 480 / 600 = 0.8.
  const Case cases[] = {
      {"scale factor 1", 1.0f, {600, 440, 0.8f, 1.0, 0.2f}},
      {"scale factor 2", 2.0f, {1200, 880, 0.8f, 2.0, 0.1f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HudWorld hud;
    auto& w = hud.world();
    w.insert_resource(engine::ui::UiViewport{{1280, 720}, c.scale_factor});
    engine::ui::Node node;
    node.style.width = engine::ui::Length::px(300);
    node.style.height = engine::ui::Length::px(220);
    const auto view = w.spawn(node, game_ui::game_overlay::GameViewport{});
    hud.client.keep_own_game_view();

    hud.client.t.step_frames(2);
    // The node has had two frames to be laid out, yet outside the game no fit may run.
    expect_hud(hud.hud(), Hud{});

    // Resized in the frame that enters the game: only a fit after this
    // frame's layout sees the new size.
    auto& style = w.get_mut<engine::ui::Node>(view).edit().style;
    style.width = engine::ui::Length::px(600);
    style.height = engine::ui::Length::px(440);
    hud.client.enter(core::GameState::InGame);
    expect_hud(hud.hud(), c.want);
    const auto root = hud.client.single<overlay::ViewportTextRoot>();
    EXPECT_FLOAT_EQ(w.get<engine::GlobalTransform>(root)->scale_x(), c.want.root_scale)
        << "scaled before transforms propagate";
  }
}

// World text keeps only what the window shows, so each size of the window
// needs a layout of its own: a line longer than any window is cut at the
// window's width, and its laid-out width follows every resize.
TEST(RelayoutTextOnResize, AResizedWindowLaysWorldTextOutAgain) {
  engine::testing::TestApp t;
  t.world().init_resource<engine::text::FontAtlas>();
  t.app().add_plugins(overlay::OverlayPlugin{});
  t.app().add_systems(engine::PostUpdate, engine::system<&engine::render::layout_text2d>().in_set(
                                              engine::EngineSet::TextLayout));
  engine::render::Text2d long_line;
  // Even at one pixel a letter this is 4000 pixels, far wider than the widest window below.
  // Without wrapping it stays on one line, so its width shows where it was cut.
  long_line.text = std::string(4000, 'w');
  long_line.size = 20;
  long_line.line_break = engine::text::LineBreak::NoWrap;
  const engine::Entity line = t.world().spawn(std::move(long_line));
  const auto resize = [&](std::uint32_t width, std::uint32_t height) {
    auto window = t.world().res_mut<engine::PrimaryWindow>();
    auto& w = window.edit();
    // Logical and physical sizes are equal, which keeps the window at scale factor 1.
    w.width = static_cast<float>(width);
    w.height = static_cast<float>(height);
    w.physical_width = width;
    w.physical_height = height;
  };
  t.world().init_resource<engine::PrimaryWindow>();
  // The width grows, shrinks and grows again. The second 1280 catches a layout that stays cut at
  // 320.
  for (const std::uint32_t width : {640U, 1280U, 320U, 1280U}) {
    resize(width, width / 2);
    t.step();
    const float laid_out = t.world().get<engine::render::Text2dLayout>(line)->size.x;
    EXPECT_GE(laid_out, static_cast<float>(width)) << width;
    // The last letter kept may reach past the window's edge, so one font size, 20, is allowed on
    // top.
    EXPECT_LE(laid_out, static_cast<float>(width) + 20.0F) << width;
  }
}

}  // namespace

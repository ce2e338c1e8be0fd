// Fixture for pixel tests through a whole app: transform, visibility, asset
// and render plugins over a temporary asset folder, with or without a window
// (SDL's offscreen driver). Frames are read back with screenshot requests,
// the way game code would ask for them.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <engine/assets/plugin.hpp>
#include <engine/assets/server.hpp>
#include <engine/render/plugin.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>
#include <engine/window/plugin.hpp>

#include "../assets/asset_folder.hpp"
#include "support/gl_test.hpp"

namespace render_tests {

using namespace engine;
using namespace engine::render;
using test_support::pixel_near;
using test_support::Rgba;

class RenderApp : public ::testing::Test {
 protected:
  /// Builds the app; with `window`, a window of that size is the primary one.
  void start(std::optional<WindowSettings> window = std::nullopt) {
    if (window) {
      window->present_mode = PresentMode::AutoNoVsync;
      t.app().add_plugins(WindowPlugin(*window));
    }
    t.app().add_plugins(TransformPlugin{}, VisibilityPlugin{}, assets::AssetPlugin(folder.root),
                        RenderPlugin{});
  }
  void SetUp() override { start(); }

  assets::AssetServer& server() { return t.world().res_mut<assets::AssetServer>().bypass(); }

  /// A render-target image of `w` x `h`, transparent black.
  assets::Handle<assets::Image> target_image(std::uint32_t w, std::uint32_t h) {
    auto image = assets::Image::filled(w, h, {0, 0, 0, 0});
    image.set_render_target(true);
    return server().add(std::move(image));
  }

  /// A camera at the origin drawing layer 0 into `target`, cleared to black.
  Entity image_camera(const assets::Handle<assets::Image>& target, int order = 0) {
    Camera2d cam;
    cam.order = order;
    cam.target = ImageTarget{target};
    cam.clear = ClearColorConfig::custom(Color::black());
    return t.world().spawn(cam);
  }

  /// Runs a frame and gives what `source` held at its end.
  Image shot(const ScreenshotSource& source) { return test_support::screenshot(t, source); }

  /// Runs at least one frame, then frames until `done` holds (background
  /// loads finish meanwhile); false at the time-out.
  template <class F>
  bool step_until(F done) {
    t.step();
    return engine::testing::step_until(t, done);
  }

  /// Loads `path` and waits until it is in.
  template <class T>
  assets::Handle<T> loaded(const std::string& path) {
    auto handle = server().load<T>(path);
    EXPECT_TRUE(step_until([&] {
      return server().load_state(handle) == assets::LoadState::Loaded;
    })) << path;
    return handle;
  }

  // Declared first so the app (and its GL objects) goes before the folder.
  asset_tests::AssetFolder folder;
  engine::testing::TestApp t;
};

/// The pixel of `image` (a `w` x `h` target seen by a camera at the origin
/// with one unit per pixel) covering the world unit square whose bottom-left
/// corner is (`x`, `y`).
inline ::testing::AssertionResult at(const Image& image, int x, int y, Rgba want,
                                     int tolerance = 2) {
  const int col = x + static_cast<int>(image.width) / 2;
  const int row = static_cast<int>(image.height) / 2 - y - 1;
  if (col < 0 || row < 0 || col >= static_cast<int>(image.width) ||
      row >= static_cast<int>(image.height)) {
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is outside the image";
  }
  return pixel_near(image, static_cast<std::uint32_t>(col), static_cast<std::uint32_t>(row), want,
                    tolerance);
}

/// PNG bytes of a `w` x `h` image from its pixels, top row first.
inline std::vector<std::uint8_t> png(int w, int h, const std::vector<Rgba>& pixels) {
  std::vector<std::uint8_t> bytes;
  for (const Rgba& p : pixels)
    for (int c : p) bytes.push_back(static_cast<std::uint8_t>(c));
  return asset_tests::png_bytes(w, h, 4, bytes);
}

}  // namespace render_tests

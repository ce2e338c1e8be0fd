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

#include <engine/assets/server.hpp>
#include <engine/render/shader.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/testing/wait.hpp>

#include "../assets/asset_folder.hpp"
#include "support/gl_test.hpp"
#include "support/test_app.hpp"

namespace render_tests {

using namespace engine;
using namespace engine::render;
using test_support::pixel_near;
using test_support::Rgba;

class RenderApp : public ::testing::Test {
 protected:
  /// Builds the app; with `window`, a window of that size is the primary one.
  void start(std::optional<WindowSettings> window = std::nullopt) {
    test_support::set_up(t).with_renderer(folder.root, std::move(window));
  }
  void SetUp() override { start(); }

  /// Copies the program's shader `name`, with the files it includes, from
  /// the repository's assets/shaders (tests run from the source tree) into
  /// the asset folder's "shaders".
  void copy_program_shader(const std::string& name) {
    const std::string shader = test_support::read_text("assets/shaders/" + name);
    ASSERT_FALSE(shader.empty()) << name;
    std::filesystem::create_directories(folder.root / "shaders");
    folder.put("shaders/" + name, shader);
    for (const std::string& file : engine::render::shader_includes(shader))
      folder.put("shaders/" + file, test_support::read_text("assets/shaders/" + file));
  }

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

  /// A UI camera on render layer 1 drawing into a new `w` x `h` target
  /// image, which it gives; the UI's viewport is that size.
  assets::Handle<assets::Image> ui_target(std::uint32_t w, std::uint32_t h) {
    test_support::set_up(t).viewport(static_cast<float>(w), static_cast<float>(h));
    const auto target = target_image(w, h);
    t.world().insert(image_camera(target), UiCamera{}, RenderLayers::layer(1));
    return target;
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

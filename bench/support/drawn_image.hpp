// The image an app's camera draws, read back once the drawing has come:
// materials load their shader files in the background, and until then their
// meshes are left out of the frame. The benchmarks compare it with their
// bare loop's image only when most of it is drawn.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include <engine/app/app.hpp>
#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/ecs/message.hpp>
#include <engine/render/screenshot.hpp>

namespace drawn_image {

/// The share of the RGBA8 pixels of `rgba` that are not `clear`.
inline double covered(const std::vector<std::uint8_t>& rgba, std::array<std::uint8_t, 3> clear) {
  if (rgba.empty()) return 0.0;
  std::size_t n = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
    n += rgba[i] != clear[0] || rgba[i + 1] != clear[1] || rgba[i + 2] != clear[2] ? 1 : 0;
  return static_cast<double>(n) / (static_cast<double>(rgba.size()) / 4);
}

/// Runs frames of `app` until more than `share` of `image` is not `clear`
/// and two frames in a row draw it alike, at most five seconds; the last
/// image read (rows top first), or none.
inline std::vector<std::uint8_t> read_when_drawn(
    engine::App& app, const engine::assets::Handle<engine::assets::Image>& image,
    std::array<std::uint8_t, 3> clear, double share) {
  using namespace engine::render;
  engine::World& w = app.world();
  engine::MessageReader<Screenshot> reader;
  std::vector<std::uint8_t> pixels, before;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((covered(pixels, clear) <= share || pixels != before) &&
         std::chrono::steady_clock::now() < end) {
    w.res_mut<engine::Messages<ScreenshotRequest>>().edit().send(ScreenshotRequest{image, {}});
    app.update();
    const auto shots = reader.read(w.res<engine::Messages<Screenshot>>());
    before = std::move(pixels);
    pixels = shots.empty() ? std::vector<std::uint8_t>{} : shots.back().image.rgba;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pixels;
}

}  // namespace drawn_image

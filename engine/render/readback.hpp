// Reading drawn pixels back to the CPU: the window's back buffer (for
// screenshots) or a render target, as RGBA8 rows with the top row first, and
// writing such an image as a PNG. Window pixels are made opaque, since the
// window's alpha channel carries no meaning on screen.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include <engine/render/error.hpp>
#include <engine/render/render_target.hpp>

namespace engine::render {

/// An RGBA8 image, rows top first, tightly packed.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  /// The pixel at column `x`, row `y` (row 0 at the top); both must be in range.
  std::array<std::uint8_t, 4> pixel(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

/// The window's back buffer of `width` x `height` physical pixels, as drawn
/// so far this frame (read before presenting).
Image read_window_pixels(std::uint32_t width, std::uint32_t height);

/// The current contents of `target`.
Image read_target_pixels(const RenderTarget& target);

/// Writes `image` to `path` as a PNG.
std::expected<void, RenderError> write_png(const std::filesystem::path& path, const Image& image);

}  // namespace engine::render

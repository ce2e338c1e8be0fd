// An offscreen image a camera draws into: a framebuffer with one RGBA8 colour
// texture. Cameras draw into it with the image's top row first, the same
// orientation as uploaded textures, so its texture can be drawn like any
// other image and read back without flipping.
#pragma once

#include <cstdint>
#include <expected>

#include <engine/render/error.hpp>
#include <engine/render/gl_name.hpp>
#include <engine/render/texture.hpp>

namespace engine::render {

/// A render-target image. Move-only; `texture()` stays the same object (and
/// the same GL name) across resizes, but not across a move.
class RenderTarget {
 public:
  RenderTarget() = default;

  static std::expected<RenderTarget, RenderError> create(
      std::uint32_t width, std::uint32_t height, TextureFilter filter = TextureFilter::Nearest);

  /// Changes the size; the contents become transparent black.
  std::expected<void, RenderError> resize(std::uint32_t width, std::uint32_t height);

  std::uint32_t width() const { return texture_.width(); }
  std::uint32_t height() const { return texture_.height(); }
  const Texture& texture() const { return texture_; }
  /// The GL framebuffer name.
  std::uint32_t framebuffer() const { return framebuffer_.get(); }

 private:
  GlName framebuffer_;
  Texture texture_;
};

}  // namespace engine::render

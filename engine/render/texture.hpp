// GPU textures: RGBA8 images and single-channel R8 coverage images (glyph
// atlases). Pixels are given top row first, tightly packed, so texture
// coordinate (0, 0) is the top-left texel. An R8 texture reads in shaders as
// white with the channel as alpha, so tinting it gives coloured glyphs.
#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include <engine/render/error.hpp>
#include <engine/render/gl_name.hpp>

namespace engine::render {

enum class TextureFormat : std::uint8_t { Rgba8, R8 };

/// Sampling between texels: nearest (pixel art, the default) or linear.
enum class TextureFilter : std::uint8_t { Nearest, Linear };

/// Bytes per pixel of `format`.
constexpr std::uint32_t bytes_per_pixel(TextureFormat format) {
  return format == TextureFormat::Rgba8 ? 4 : 1;
}

/// A 2D texture, clamped at its edges. Move-only; a default-built texture
/// owns no GPU object and may only serve as a distinct identity.
class Texture {
 public:
  Texture() = default;

  /// Makes a `width` x `height` texture holding `pixels`, or zeros (transparent
  /// black) when `pixels` is empty.
  static std::expected<Texture, RenderError> create(std::uint32_t width, std::uint32_t height,
                                                    TextureFormat format = TextureFormat::Rgba8,
                                                    TextureFilter filter = TextureFilter::Nearest,
                                                    std::span<const std::uint8_t> pixels = {});

  /// Changes the size; the contents become transparent black.
  std::expected<void, RenderError> resize(std::uint32_t width, std::uint32_t height);
  /// Replaces the whole image.
  std::expected<void, RenderError> upload(std::span<const std::uint8_t> pixels);
  /// Replaces the `w` x `h` rectangle whose top-left texel is (`x`, `y`).
  std::expected<void, RenderError> upload_region(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                                 std::uint32_t h,
                                                 std::span<const std::uint8_t> pixels);
  void set_filter(TextureFilter filter);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  TextureFormat format() const { return format_; }
  TextureFilter filter() const { return filter_; }
  /// The GL texture name (0 for a default-built texture).
  std::uint32_t id() const { return name_.get(); }
  /// Names what the texture holds and how it samples: a new number, never
  /// used by any texture before, whenever its pixels, size or filter change.
  /// Whoever keeps a picture drawn from the texture compares it to tell
  /// whether the picture is still true.
  std::uint64_t revision() const { return revision_; }

 private:
  std::expected<void, RenderError> allocate(std::uint32_t width, std::uint32_t height,
                                            std::span<const std::uint8_t> pixels);

  GlName name_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  TextureFormat format_ = TextureFormat::Rgba8;
  TextureFilter filter_ = TextureFilter::Nearest;
  std::uint64_t revision_ = 0;
};

}  // namespace engine::render

/*
 * Creates 2D textures and replaces their storage, pixels or filter. Creation and resizing both go
 * through allocate, which checks the sizes before it touches the image; uploads go through
 * upload_region, which writes into the existing storage. A successful change of content or filter
 * draws a new revision. The GL work leaves the texture bound on the active unit, and pixel
 * transfers leave the unpack alignment at 1, without restoring what was set before.
 */
#include <engine/render/texture.hpp>

#include <atomic>
#include <vector>

#include <epoxy/gl.h>

namespace engine::render {
namespace {

std::uint32_t max_texture_size() {
  GLint max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  return static_cast<std::uint32_t>(max);
}

GLenum gl_filter(TextureFilter filter) {
  return filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
}

// Revisions are shared by all textures, so a number never names two
// contents, even of two textures made one after the other at one address.
std::uint64_t next_revision() {
  static std::atomic<std::uint64_t> last{0};
  // fetch_add returns the old value, so the first revision is 1 and 0 is left to a freshly
  // default-built texture.
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

std::expected<Texture, RenderError> Texture::create(std::uint32_t width, std::uint32_t height,
                                                    TextureFormat format, TextureFilter filter,
                                                    std::span<const std::uint8_t> pixels) {
  Texture t;
  // Set before allocate runs, which takes the bytes per pixel and the GL format from it.
  t.format_ = format;
  t.filter_ = filter;
  GLuint id = 0;
  glGenTextures(1, &id);
  t.name_ = GlName(GlKind::Texture, id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(gl_filter(filter)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(gl_filter(filter)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  if (format == TextureFormat::R8) {
    // Coverage images read as white with the coverage as alpha.
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  if (auto ok = t.allocate(width, height, pixels); !ok) return std::unexpected(ok.error());
  return t;
}

std::expected<void, RenderError> Texture::allocate(std::uint32_t width, std::uint32_t height,
                                                   std::span<const std::uint8_t> pixels) {
  const std::uint32_t max = max_texture_size();
  // Refused before any upload, so a failed resize keeps the old image, size and revision.
  if (width == 0 || height == 0 || width > max || height > max) {
    return std::unexpected(errors::texture_size(width, height, max));
  }
  // Widened first: 32768 x 32768 x 4 is 2^32, which would wrap to 0 in 32 bits.
  const std::size_t needed = std::size_t{width} * height * bytes_per_pixel(format_);
  if (!pixels.empty() && pixels.size() != needed) {
    return std::unexpected(errors::pixel_count(pixels.size(), needed));
  }
  std::vector<std::uint8_t> zeros;
  if (pixels.empty()) {
    // glTexImage2D given a null pointer leaves the texels undefined, so zeros are sent. The vector
    // lives outside this block because pixels points into it until the upload.
    zeros.assign(needed, 0);
    pixels = zeros;
  }
  glBindTexture(GL_TEXTURE_2D, name_.get());
  // GL's default alignment of 4 expects padded rows: an R8 image 3 texels wide has 3-byte rows
  // here, yet GL would step 4 bytes from row to row.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (format_ == TextureFormat::Rgba8) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  }
  width_ = width;
  height_ = height;
  revision_ = next_revision();
  return {};
}

std::expected<void, RenderError> Texture::resize(std::uint32_t width, std::uint32_t height) {
  return allocate(width, height, {});
}

std::expected<void, RenderError> Texture::upload(std::span<const std::uint8_t> pixels) {
  return upload_region(0, 0, width_, height_, pixels);
}

std::expected<void, RenderError> Texture::upload_region(std::uint32_t x, std::uint32_t y,
                                                        std::uint32_t w, std::uint32_t h,
                                                        std::span<const std::uint8_t> pixels) {
  // Compared in 64 bits so that huge offsets cannot wrap around into range.
  if (std::uint64_t{x} + w > width_ || std::uint64_t{y} + h > height_) {
    return std::unexpected(errors::region_outside(x, y, w, h, width_, height_));
  }
  const std::size_t needed = std::size_t{w} * h * bytes_per_pixel(format_);
  // Unlike in allocate, an empty span does not stand for zeros: it passes only for a rectangle
  // without area, which then changes nothing and keeps the revision.
  if (pixels.size() != needed) return std::unexpected(errors::pixel_count(pixels.size(), needed));
  if (needed == 0) return {};
  glBindTexture(GL_TEXTURE_2D, name_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                  static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                  format_ == TextureFormat::Rgba8 ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE,
                  pixels.data());
  revision_ = next_revision();
  return {};
}

void Texture::set_filter(TextureFilter filter) {
  filter_ = filter;
  // The pixels are untouched but may now sample differently, so the number moves on, even when the
  // same filter is set again.
  revision_ = next_revision();
  glBindTexture(GL_TEXTURE_2D, name_.get());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(gl_filter(filter)));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(gl_filter(filter)));
}

}  // namespace engine::render

/*
 * Copies a framebuffer's RGBA8 pixels into an `Image` and encodes such an image as a PNG. Both
 * readers bind their source for reading first, because the shared helper reads whatever is bound;
 * window rows are then flipped and made opaque, while target rows are already top first and keep
 * their alpha.
 */
#include <engine/render/readback.hpp>

#include <algorithm>

#include <epoxy/gl.h>
#include <stb_image_write.h>

namespace engine::render {
namespace {

Image read_bound(std::uint32_t width, std::uint32_t height) {
  Image image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  // Rows must be packed with no padding to fill the vector exactly: at alignment 8, a 3-pixel row
  // of 12 bytes would take 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
               GL_UNSIGNED_BYTE, image.rgba.data());
  return image;
}

}  // namespace

Image read_window_pixels(std::uint32_t width, std::uint32_t height) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  Image image = read_bound(width, height);
  // The back buffer's first row is the bottom of the window.
  const std::size_t stride = std::size_t{width} * 4;
  // With height 5, rows 0 and 4 then 1 and 3 are swapped, and row 2 stays.
  for (std::uint32_t y = 0; y < height / 2; ++y) {
    std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(y * stride),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                     image.rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
  }
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

Image read_target_pixels(const RenderTarget& target) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  Image image = read_bound(target.width(), target.height());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return image;
}

std::expected<void, RenderError> write_png(const std::filesystem::path& path, const Image& image) {
  const std::string name = path.string();
  const std::size_t needed = std::size_t{image.width} * image.height * 4;
  // The size is tested first, so the encoder never reads past the end of `rgba`.
  if (image.width == 0 || image.height == 0 || image.rgba.size() != needed ||
      stbi_write_png(name.c_str(), static_cast<int>(image.width), static_cast<int>(image.height), 4,
                     image.rgba.data(), static_cast<int>(image.width * 4)) == 0) {
    return std::unexpected(errors::png_write(name));
  }
  return {};
}

}  // namespace engine::render

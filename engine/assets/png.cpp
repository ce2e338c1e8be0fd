// PNG decoding through stb_image. Only PNG files are accepted, whatever else
// stb_image could read: the asset set holds PNGs only, and every other decoder
// would be untested code reading files.
#include <engine/assets/image.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>

#include <stb_image.h>

namespace engine::assets {

namespace {

constexpr std::array<std::uint8_t, 8> png_signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::expected<Image, LoadError> decode_png(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < png_signature.size() ||
      !std::equal(png_signature.begin(), png_signature.end(), bytes.begin())) {
    return std::unexpected(LoadError::NotPng);
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX))
    return std::unexpected(LoadError::UndecodableImage);
  const auto length = static_cast<int>(bytes.size());

  // Read the header first so that a file claiming a huge size is refused
  // before stb_image asks for the memory.
  int width = 0;
  int height = 0;
  int channels = 0;
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
    return std::unexpected(LoadError::UndecodableImage);
  }
  if (width <= 0 || height <= 0) return std::unexpected(LoadError::UndecodableImage);
  if (static_cast<std::uint32_t>(width) > max_image_side ||
      static_cast<std::uint32_t>(height) > max_image_side) {
    return std::unexpected(LoadError::ImageTooLarge);
  }

  std::unique_ptr<stbi_uc, StbFree> decoded(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4));
  if (!decoded) return std::unexpected(LoadError::UndecodableImage);
  const auto w = static_cast<std::uint32_t>(width);
  const auto h = static_cast<std::uint32_t>(height);
  const std::size_t size = static_cast<std::size_t>(w) * h * 4;
  return Image(w, h, std::vector<std::uint8_t>(decoded.get(), decoded.get() + size));
}

}  // namespace engine::assets

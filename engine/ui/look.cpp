/*
 * Turns an image's atlas cell or sub-rectangle into a non-empty pixel rectangle clipped to the
 * image, or nothing.
 */
#include <engine/ui/look.hpp>

#include <algorithm>

namespace engine::ui {

std::optional<assets::URect> shown_rect(const UiImage& image, std::uint32_t width,
                                        std::uint32_t height) {
  assets::URect r{0, 0, width, height};
  if (image.atlas) {
    auto cell = image.atlas->layout.cell(image.atlas->index);
    if (!cell) return std::nullopt;
    r = *cell;
  } else if (image.rect) {
    r = *image.rect;
  }
  // Only the part inside the image can be shown (64-bit sums: no overflow).
  const std::uint64_t right = std::min<std::uint64_t>(std::uint64_t{r.x} + r.width, width);
  const std::uint64_t bottom = std::min<std::uint64_t>(std::uint64_t{r.y} + r.height, height);
  // Catches zero-sized input too, and keeps the unsigned subtractions below from wrapping.
  if (r.x >= right || r.y >= bottom) return std::nullopt;
  // A rectangle 20 wide at x = 90 in a 100-wide image comes out 10 wide.
  return assets::URect{r.x, r.y, static_cast<std::uint32_t>(right - r.x),
                       static_cast<std::uint32_t>(bottom - r.y)};
}

}  // namespace engine::ui

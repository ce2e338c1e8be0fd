// Grid layouts over an image: which pixel rectangle cell i of a sprite sheet
// or icon strip covers. Cells are numbered row by row from the top-left one,
// so cell i lies in column i mod columns and row i div columns. A layout is
// plain data; it does not hold the image it describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine::assets {

/// A width and height, or an x and y, in pixels.
struct UVec2 {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  friend constexpr bool operator==(const UVec2&, const UVec2&) = default;
};

/// A rectangle of pixels (origin top left).
struct URect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend constexpr bool operator==(const URect&, const URect&) = default;
};

/// A grid of equal cells over an image.
class TextureAtlasLayout {
 public:
  /// `columns` x `rows` cells of `tile_size` pixels, `padding` pixels apart
  /// (between neighbouring cells only), the first cell at `offset`.
  static TextureAtlasLayout from_grid(UVec2 tile_size, std::uint32_t columns, std::uint32_t rows,
                                      UVec2 padding = {}, UVec2 offset = {});

  /// The rectangle of cell `index`, or nothing past the last cell.
  std::optional<URect> cell(std::size_t index) const;
  /// The number of cells.
  std::size_t len() const { return static_cast<std::size_t>(columns_) * rows_; }
  /// The smallest image size that holds every cell (offset included).
  UVec2 size() const;

  UVec2 tile_size() const { return tile_size_; }
  std::uint32_t columns() const { return columns_; }
  std::uint32_t rows() const { return rows_; }

 private:
  UVec2 tile_size_;
  std::uint32_t columns_ = 0;
  std::uint32_t rows_ = 0;
  UVec2 padding_;
  UVec2 offset_;
};

}  // namespace engine::assets

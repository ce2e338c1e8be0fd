/*
 * Turns stored grid numbers into cell rectangles and a total size, without consulting an image.
 */
#include <engine/assets/atlas.hpp>

namespace engine::assets {

namespace {

std::uint32_t extent(std::uint32_t offset, std::uint32_t count, std::uint32_t tile,
                     std::uint32_t padding) {
  // Without this, count - 1 would wrap around at zero; an empty axis also drops the offset.
  if (count == 0) return 0;
  // Three 16-pixel tiles at offset 4 with padding 2 give 4 + 48 + 4 = 56.
  return offset + count * tile + (count - 1) * padding;
}

}  // namespace

TextureAtlasLayout TextureAtlasLayout::from_grid(UVec2 tile_size, std::uint32_t columns,
                                                 std::uint32_t rows, UVec2 padding, UVec2 offset) {
  TextureAtlasLayout layout;
  layout.tile_size_ = tile_size;
  layout.columns_ = columns;
  layout.rows_ = rows;
  layout.padding_ = padding;
  layout.offset_ = offset;
  return layout;
}

std::optional<URect> TextureAtlasLayout::cell(std::size_t index) const {
  // With zero columns len() is 0, so this return also keeps the divisions by columns_ below from
  // dividing by zero.
  if (index >= len()) return std::nullopt;
  const auto column = static_cast<std::uint32_t>(index % columns_);
  const auto row = static_cast<std::uint32_t>(index / columns_);
  return URect{
      .x = offset_.x + column * (tile_size_.x + padding_.x),
      .y = offset_.y + row * (tile_size_.y + padding_.y),
      .width = tile_size_.x,
      .height = tile_size_.y,
  };
}

UVec2 TextureAtlasLayout::size() const {
  return {extent(offset_.x, columns_, tile_size_.x, padding_.x),
          extent(offset_.y, rows_, tile_size_.y, padding_.y)};
}

}  // namespace engine::assets

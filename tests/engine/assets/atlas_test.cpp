/*
 * Checks how a grid layout turns a cell index into a pixel rectangle, and how many cells and
 * pixels the grid covers. Cells are numbered along a row first, then down. A plain grid and one
 * with padding and an offset go through the same checks, and grids without cells give no rectangle
 * and a zero size.
 */
#include <engine/assets/atlas.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::assets::TextureAtlasLayout;
using engine::assets::URect;
using engine::assets::UVec2;

TEST(TextureAtlasLayout, CellRectsRowByRow) {
  struct Case {
    std::string name;
    TextureAtlasLayout layout;
    std::size_t index;
    std::optional<URect> rect;
  };
  const auto plain = TextureAtlasLayout::from_grid({32, 32}, 3, 2);
  // Columns start 16 + 2 = 18 pixels apart and rows 8 + 1 = 9. Index 5 in four columns is column 1
  // of row 1, so its corner is (23, 16).
  const auto spaced = TextureAtlasLayout::from_grid({16, 8}, 4, 3, {2, 1}, {5, 7});
  const std::vector<Case> cases = {
      {"first cell", plain, 0, URect{0, 0, 32, 32}},
      {"end of the first row", plain, 2, URect{64, 0, 32, 32}},
      {"wraps to the second row", plain, 3, URect{0, 32, 32, 32}},
      {"last cell", plain, 5, URect{64, 32, 32, 32}},
      {"past the last cell", plain, 6, std::nullopt},
      {"offset applies to the first cell", spaced, 0, URect{5, 7, 16, 8}},
      {"padding between columns and rows", spaced, 5, URect{5 + 18, 7 + 9, 16, 8}},
      {"last spaced cell", spaced, 11, URect{5 + 3 * 18, 7 + 2 * 9, 16, 8}},
      {"no columns: no cells", TextureAtlasLayout::from_grid({32, 32}, 0, 4), 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.layout.cell(c.index), c.rect) << c.name;
}

TEST(TextureAtlasLayout, CountAndSize) {
  const auto plain = TextureAtlasLayout::from_grid({32, 32}, 3, 2);
  EXPECT_EQ(plain.len(), 6u);
  EXPECT_EQ(plain.size(), (UVec2{96, 64}));
  // Padding lies between cells only, never after the last one.
  const auto spaced = TextureAtlasLayout::from_grid({16, 8}, 4, 3, {2, 1}, {5, 7});
  EXPECT_EQ(spaced.len(), 12u);
  // This comes to 75 x 33, the offset included.
  EXPECT_EQ(spaced.size(), (UVec2{5 + 4 * 16 + 3 * 2, 7 + 3 * 8 + 2 * 1}));
  // Without cells the offset of 3 does not count either.
  const auto empty = TextureAtlasLayout::from_grid({32, 32}, 0, 0, {1, 1}, {3, 3});
  EXPECT_EQ(empty.len(), 0u);
  EXPECT_EQ(empty.size(), (UVec2{0, 0}));
}

}  // namespace

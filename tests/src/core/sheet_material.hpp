// The check every sheet material of the items shader passes: the effects'
// and the items' materials are both drawn by it, one per sprite group, on
// the group's sheet.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "support/record_bytes.hpp"

namespace core_tests {

/// Expects `m` to draw with the items shader from `texture`, its grid
/// `grid` cells and its sprites `sprite` pixels (each two floats given as
/// their bits), its instances in `buffer`.
template <class Material, class Texture, class Buffer>
void expect_sheet_material(const Material& m, const Texture& texture,
                           std::array<std::uint32_t, 2> grid, std::array<std::uint32_t, 2> sprite,
                           const Buffer& buffer) {
  EXPECT_EQ(m.shader, "shaders/items.glsl");
  EXPECT_EQ(m.texture, texture);
  ASSERT_EQ(m.uniforms.size(), 2u);
  EXPECT_EQ(m.uniforms[0].name, "GridSize");
  EXPECT_EQ(m.uniforms[0].bytes, test_support::le32({grid[0], grid[1]}));
  EXPECT_EQ(m.uniforms[1].name, "SpriteSize");
  EXPECT_EQ(m.uniforms[1].bytes, test_support::le32({sprite[0], sprite[1]}));
  ASSERT_EQ(m.storage.size(), 1u);
  EXPECT_EQ(m.storage[0].block, "Instances");
  EXPECT_EQ(m.storage[0].buffer, buffer);
}

}  // namespace core_tests

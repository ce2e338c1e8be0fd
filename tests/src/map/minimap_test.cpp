// The minimap cells: which chunk and cell a tile has, what a look-up gives
// for missing chunks and unseen cells, and when a chunk is marked.
#include "map/minimap.hpp"

#include <gtest/gtest.h>

namespace {

using map::minimap::ChunkKey;
using map::minimap::MinimapChunk;
using map::minimap::MinimapData;
using map::minimap::MinimapTile;

TEST(MinimapCells, ChunkAndCellOfATile) {
  struct Case {
    map::position::Position tile;
    ChunkKey chunk;
    std::size_t cell;
  };
  // A chunk is 64 by 64 tiles and its cells run row by row: (64, 65) lies in chunk (1, 1) at cell
  // 1 * 64 + 0 = 64.
  const Case cases[] = {
      {{1000, 2000, 7}, {15, 31, 7}, 1064},       {{0, 0, 0}, {0, 0, 0}, 0},
      {{63, 63, 15}, {0, 0, 15}, 4095},           {{64, 65, 3}, {1, 1, 3}, 64},
      {{65535, 65535, 7}, {1023, 1023, 7}, 4095},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("{}", c.tile));
    EXPECT_EQ(ChunkKey::of(c.tile), c.chunk);
    EXPECT_EQ(MinimapChunk::cell_index(c.tile.x, c.tile.y), c.cell);
  }
}

TEST(MinimapCells, LookUpsOfMissingChunksAndUnseenCells) {
  MinimapData data;
  EXPECT_EQ(data.get_tile({1000, 2000, 7}), std::nullopt);
  data.store({1000, 2000, 7}, 100, 12);
  EXPECT_EQ(data.get_tile({1000, 2000, 7}), (MinimapTile{true, 100, 12}));
  // A missing chunk gives nothing, while an unseen cell in a chunk that exists gives a tile whose
  // first field is false. Callers have to tell the two apart.
  EXPECT_EQ(data.get_tile({1001, 2000, 7}), (MinimapTile{false, 0, 0}));
  EXPECT_EQ(data.get_tile({1000, 2000, 6}), std::nullopt);
}

TEST(MinimapCells, AChunkIsMarkedOnlyWhenACellChanges) {
  MinimapData data;
  const map::position::Position p{10, 10, 7};
  struct Step {
    const char* name;
    std::uint8_t speed;
    std::uint8_t color;
    bool marked;
  };
  // The first store counts as a change although its values equal the defaults, because the cell
  // turns from unseen to seen.
  const Step steps[] = {
      {"first sight, even of zeros", 0, 0, true},
      {"the same again", 0, 0, false},
      {"another speed", 90, 0, true},
      {"another colour", 90, 7, true},
      {"unchanged", 90, 7, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    // The store sets the marks but does not clear them, so they are cleared before each one. In
    // the first step there is no chunk yet.
    if (auto it = data.chunks.find({0, 0, 7}); it != data.chunks.end()) {
      it->second.dirty = false;
      it->second.redraw = false;
    }
    data.store(p, s.speed, s.color);
    const auto& chunk = data.chunks.at({0, 0, 7});
    EXPECT_EQ(chunk.dirty, s.marked);
    EXPECT_EQ(chunk.redraw, s.marked);
  }
}

}  // namespace

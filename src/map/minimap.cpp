/*
 * Reads and writes single minimap cells, finding the chunk by key and the cell by index.
 */
#include "map/minimap.hpp"

namespace map::minimap {

std::optional<MinimapTile> MinimapData::get_tile(const Position& p) const {
  const auto it = chunks.find(ChunkKey::of(p));
  if (it == chunks.end()) return std::nullopt;
  return it->second.cells[MinimapChunk::cell_index(p.x, p.y)];
}

void MinimapData::store(const Position& p, std::uint8_t speed, std::uint8_t color) {
  MinimapChunk& chunk = chunks[ChunkKey::of(p)];
  MinimapTile& cell = chunk.cells[MinimapChunk::cell_index(p.x, p.y)];
  const MinimapTile wanted{true, speed, color};
  // A fresh cell has `known` false, so its first store counts as a change even with speed and
  // colour 0.
  if (cell == wanted) return;
  cell = wanted;
  chunk.dirty = true;
  chunk.redraw = true;
}

}  // namespace map::minimap

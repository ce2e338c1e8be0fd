// The minimap cells: for every tile the user's characters have seen, its
// walking speed and minimap colour, on all floors, in chunks of 64 x 64 tiles
// of one floor. The cells belong to the user, not to a session: they stay
// from one game to the next. A cell is written, and its chunk marked for
// saving and redrawing, only when one of its values changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include "map/position.hpp"

namespace map::minimap {

using position::Position;

/// Tiles per chunk side, and cells per chunk.
inline constexpr std::size_t kChunkSide = 64;
inline constexpr std::size_t kChunkCells = kChunkSide * kChunkSide;

/// The chunk of a tile: its x and y divided by 64, and its floor.
struct ChunkKey {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t z = 0;

  static ChunkKey of(const Position& p) {
    return {static_cast<std::uint16_t>(p.x >> 6), static_cast<std::uint16_t>(p.y >> 6), p.z};
  }
  friend bool operator==(const ChunkKey&, const ChunkKey&) = default;
};

/// One cell. `speed` 0 is not walkable; 255 only in a cell never seen.
struct MinimapTile {
  bool known = false;
  std::uint8_t speed = 0;
  std::uint8_t color = 0;
  friend bool operator==(const MinimapTile&, const MinimapTile&) = default;
};

/// The cells of 64 x 64 tiles of one floor, rows of equal y one after another.
struct MinimapChunk {
  std::array<MinimapTile, kChunkCells> cells{};
  /// Changed since it was last handed to the file writer.
  bool dirty = false;
  /// Changed since it was last drawn into the minimap image.
  bool redraw = false;

  /// The index of the cell of tile (x, y).
  static std::size_t cell_index(std::uint16_t x, std::uint16_t y) {
    return (y % kChunkSide) * kChunkSide + (x % kChunkSide);
  }
};

struct ChunkKeyHash {
  std::size_t operator()(const ChunkKey& k) const noexcept {
    return std::hash<std::uint64_t>{}(std::uint64_t{k.x} | (std::uint64_t{k.y} << 16) | (std::uint64_t{k.z} << 32));
  }
};

/// Every chunk seen so far (a resource). Chunks are never removed.
struct MinimapData {
  std::unordered_map<ChunkKey, MinimapChunk, ChunkKeyHash> chunks;

  /// A copy of the cell of `p`; nothing when its chunk does not exist.
  std::optional<MinimapTile> get_tile(const Position& p) const;
  /// Makes the cell of `p` known with `speed` and `color`, creating its
  /// chunk; marks the chunk dirty and to redraw only when the cell changed.
  void store(const Position& p, std::uint8_t speed, std::uint8_t color);
};

}  // namespace map::minimap

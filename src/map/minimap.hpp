// The minimap cells: for every tile the user's characters have seen, its
// walking speed and minimap colour, on all floors, in chunks of 64 x 64 tiles
// of one floor. The cells belong to the user, not to a session: they stay
// from one game to the next. A cell is written, and its chunk marked for
// saving and redrawing, only when one of its values changes. The chunks are
// read from the user's cache folder at start and written back there by one
// background writer, one file after another, so no two writes of a file
// ever overlap and a later copy of a chunk is never replaced by an older one.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <engine/app/exit.hpp>
#include <engine/ecs/message.hpp>
#include <engine/time/timer.hpp>

#include "conf/paths.hpp"

#include "map/position.hpp"

namespace engine {
class World;
}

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
    return std::hash<std::uint64_t>{}(std::uint64_t{k.x} | (std::uint64_t{k.y} << 16) |
                                      (std::uint64_t{k.z} << 32));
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

/// The bytes of a chunk file: 4096 records of two bytes in cell order, the
/// colour and then the speed, or 255 for a cell never seen; 8192 in all.
inline constexpr std::size_t kChunkFileBytes = 2 * kChunkCells;

/// The cache folder of the chunk files (a resource): "minimap" in the
/// per-user data folder unless one was inserted first.
struct MinimapFolder {
  std::filesystem::path path = conf::paths::data_dir() / "minimap";
};

/// The time between two saves of the changed chunks, in fixed-step time.
inline constexpr std::chrono::seconds kSaveInterval{5};

/// The repeating timer of the periodic save (a resource).
struct SaveTimer {
  engine::Timer timer{kSaveInterval, engine::TimerMode::Repeating};
};

/// The file of `key` under `folder`: "{z}/{x}_{y}.bin".
std::filesystem::path chunk_path(const std::filesystem::path& folder, const ChunkKey& key);

/// A chunk's file content.
std::string encode_chunk(const MinimapChunk& chunk);

/// The chunk a file's content gives: as many cells as it holds whole
/// records (at most 4096), the rest unseen; to be drawn, not to be saved.
MinimapChunk decode_chunk(std::string_view bytes);

/// A decimal number of type `T` as the cache names it: an optional "+",
/// then digits only, within `T`'s range.
template <class T>
std::optional<T> parse_number(std::string_view text);

/// The chunk x and y a file name gives: "{x}_{y}" followed by ".bin" once
/// or more; nothing for a name of another form.
std::optional<std::pair<std::uint16_t, std::uint16_t>> parse_chunk_file_name(std::string_view name);

/// One chunk file to write.
struct ChunkFile {
  ChunkKey key;
  std::filesystem::path path;
  std::string bytes;
};

/// The background writer of chunk files (a resource; copies share it). One
/// job on the input/output pool writes the handed files in the order they
/// came, batch after batch; a file it cannot write is logged and its key
/// kept, so the chunk can be marked for saving again.
class ChunkWriter {
 public:
  ChunkWriter();

  /// Queues `files` behind those already handed over.
  void write(std::vector<ChunkFile> files) const;
  /// The keys whose file failed since the last call.
  std::vector<ChunkKey> take_failed() const;
  /// Waits until every handed file has been written or failed, at most
  /// `limit`; whether it came to that.
  bool wait_idle(std::chrono::nanoseconds limit) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

/// Marks the chunks whose last write failed dirty again, then hands every
/// dirty chunk to the writer, clearing its `dirty` (not its `redraw`).
/// Gives the number of chunks handed over; with none, no job is started.
std::size_t flush_dirty_chunks(MinimapData& data, const ChunkWriter& writer,
                               const std::filesystem::path& folder);

/// `flush_dirty_chunks` with the world's minimap resources; nothing when
/// one is missing.
std::size_t flush_dirty_chunks(engine::World& world);

/// Startup: reads every chunk file of the cache folder into `MinimapData`,
/// skipping silently whatever cannot be read or is named otherwise.
void load_from_disk(engine::World& world);

/// FixedUpdate, in the game: advances `SaveTimer` by the fixed step and
/// flushes the dirty chunks each time it comes round.
void save_dirty_chunks(engine::World& world);

/// Last, in every state: flushes the dirty chunks in the frame in which the
/// program is asked to exit, so that nothing seen is lost with it.
struct FlushChunksOnExit {
  engine::MessageReader<engine::AppExit> reader;
  void operator()(engine::World& world);
};

}  // namespace map::minimap

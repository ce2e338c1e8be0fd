// Sprite sheets and sprite descriptions as the asset configuration files
// describe them. A sheet is a square grid of equal cells numbered row by row;
// cell 0 is always blank, so a sprite index that a reader falls back to (0)
// draws nothing. Identical pictures share one cell.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/make_assets/canvas.hpp"

namespace make_assets {

using Json = nlohmann::ordered_json;

class SheetBuilder {
 public:
  /// A sheet of `cell_size`-pixel cells, loaded by the client from
  /// "sheets/" + `file_name` and named `group` in the configurations.
  SheetBuilder(std::string group, std::string file_name, int cell_size);

  const std::string& group() const { return group_; }
  const std::string& file_name() const { return file_name_; }
  int cell_size() const { return cell_size_; }

  /// The index of the cell holding `picture` (cell_size square), adding it
  /// when no cell holds the same pixels yet.
  std::uint32_t add(const Canvas& picture);

  std::uint32_t cells() const { return static_cast<std::uint32_t>(pictures_.size()); }
  /// Columns (and rows) of the square grid: the smallest that holds every cell.
  std::uint32_t grid_size() const;
  Canvas compose() const;
  /// The sheet's entry of "sheets.json".
  Json config() const;

 private:
  std::string group_;
  std::string file_name_;
  int cell_size_;
  std::vector<Canvas> pictures_;
  std::unordered_multimap<std::uint64_t, std::uint32_t> index_;  ///< pixel hash to cell
};

enum class Loop { Infinite, PingPong, Counted };

/// Every phase lasts `duration_ms`.
struct UniformPhases {
  std::uint32_t count = 0;
  std::uint32_t duration_ms = 0;
};
/// One [minimum, maximum] range of milliseconds per phase.
using PhaseRanges = std::vector<std::array<std::uint32_t, 2>>;

struct Animation {
  Loop loop = Loop::Infinite;
  std::uint32_t loop_count = 1;  ///< only for `Loop::Counted`
  std::variant<UniformPhases, PhaseRanges> phases;

  std::uint32_t phase_count() const;
  Json to_json() const;
};

/// The pattern sizes and layer count of a sprite: which pictures it holds.
struct Pattern {
  std::uint32_t x = 1;
  std::uint32_t y = 1;
  std::uint32_t z = 1;
  std::uint32_t layers = 1;
};

/// One picture of a sprite: animation phase, pattern indices and layer.
struct Frame {
  std::uint32_t phase = 0;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
  std::uint32_t layer = 0;
};

struct SpriteDescription {
  std::uint16_t id = 0;
  std::string group;
  Pattern pattern;
  std::vector<std::uint32_t> sprite_ids;
  std::optional<Animation> animation;
  std::vector<std::array<std::uint32_t, 4>> boxes;

  Json to_json() const;
};

/// Draws every picture of a sprite in the order the sprite index formula
/// reads them (phase, then z, y, x, layer from slowest to fastest), adds each
/// to `sheet` and returns the description.
SpriteDescription make_sprite(SheetBuilder& sheet, std::uint16_t id, Pattern pattern,
                              std::optional<Animation> animation,
                              const std::function<Canvas(const Frame&)>& draw);

}  // namespace make_assets

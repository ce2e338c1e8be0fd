// The sprite model: how every item, effect, missile and creature outfit looks
// (its sheet group, pattern sizes, layers, sprite indices, animation, boxes
// and shift) and the sheet image of each group. Descriptions are made once
// from the asset files and shared read-only; only a sheet's texture slot
// changes, under that sheet's own lock.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json_fwd.hpp>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/assets/server.hpp>

#include "core/sprite_ids.hpp"
#include "items/item.hpp"

namespace core::sprite {

using ::items::item::ItemId;

/// How the phases of an animation follow each other.
struct LoopType {
  enum class Kind : std::uint8_t { Infinite, PingPong, Counted };
  Kind kind = Kind::Infinite;
  /// Number of loops of a counted animation (at least 1 as read from a file).
  std::uint32_t count = 0;

  friend bool operator==(const LoopType&, const LoopType&) = default;
};

/// Every phase lasts the same time.
struct UniformAnimation {
  std::uint32_t phase_count = 0;
  std::chrono::milliseconds phase_duration{0};
  LoopType loop_type;

  friend bool operator==(const UniformAnimation&, const UniformAnimation&) = default;
};

/// One phase's duration range in milliseconds; a duration is drawn from it.
struct PhaseRange {
  std::uint32_t min = 0;
  std::uint32_t max = 0;

  friend bool operator==(const PhaseRange&, const PhaseRange&) = default;
};

/// Each phase has its own duration range; the phase count is their number.
struct PhasedAnimation {
  LoopType loop_type;
  std::vector<PhaseRange> phases;

  friend bool operator==(const PhasedAnimation&, const PhasedAnimation&) = default;
};

/// No animation (one phase that never advances), uniform phases, or phases
/// with their own duration ranges.
struct SpriteAnimation {
  std::variant<std::monostate, UniformAnimation, PhasedAnimation> form;

  /// The number of phases; nothing for no animation.
  std::optional<std::uint32_t> phase_count() const;
  /// Whether the phase's duration can be non-zero.
  bool is_timed(std::uint32_t phase) const;
  /// The duration of one phase: zero for no animation or a phase past the
  /// list; a ranged phase draws uniformly from its range (both ends included)
  /// with the calling thread's own generator.
  std::chrono::milliseconds phase_duration(std::uint32_t phase) const;

  friend bool operator==(const SpriteAnimation&, const SpriteAnimation&) = default;
};

/// One sprite description.
struct SpriteConfig {
  std::uint16_t id = 0;
  std::string group;
  std::uint32_t pattern_x = 0;
  std::uint32_t pattern_y = 0;
  std::uint32_t pattern_z = 0;
  std::uint32_t layers = 0;
  /// Indices into the sheet, laid out as `sprite_position` computes.
  std::vector<std::uint32_t> sprite_ids;
  SpriteAnimation animation;
  std::vector<std::array<float, 4>> boxes;
  std::array<float, 2> shift{0.0F, 0.0F};

  friend bool operator==(const SpriteConfig&, const SpriteConfig&) = default;
};

using SpriteConfigHandle = std::shared_ptr<const SpriteConfig>;

/// A pattern variant: indices along x, y and z.
using Pattern = std::array<std::uint32_t, 3>;

/// Where in `sprite_ids` the sprite of `layer` in `phase` with `pattern`
/// sits: layers x (((phase x pattern_z + z) x pattern_y + y) x pattern_x + x)
/// + layer, in wrapping 32-bit arithmetic.
std::uint32_t sprite_position(const SpriteConfig& config, std::uint32_t phase,
                              const Pattern& pattern, std::uint32_t layer);

/// The sprite index at `sprite_position`, or 0 when that is past the list's end.
std::uint32_t sprite_at(const SpriteConfig& config, std::uint32_t phase, const Pattern& pattern,
                        std::uint32_t layer);

/// A creature outfit: standing and walking.
struct OutfitSprite {
  SpriteConfigHandle still;
  SpriteConfigHandle moving;
};

/// A sheet image as the asset server hands it out: valid at once, its pixels
/// arriving later.
using ImageHandle = engine::assets::Handle<engine::assets::Image>;

/// The sheet image of one group and its grid.
class SpriteSheet {
 public:
  SpriteSheet(std::string sheet_name, std::array<float, 2> grid_size,
              std::array<float, 2> sprite_size);
  // Moves happen only while the model is built, before any other thread sees it.
  SpriteSheet(SpriteSheet&& other) noexcept;
  SpriteSheet& operator=(SpriteSheet&& other) noexcept;

  const std::string& sheet_name() const { return sheet_name_; }
  /// Sprite columns and rows of the image.
  std::array<float, 2> grid_size() const { return grid_size_; }
  /// Width and height of one sprite cell in pixels.
  std::array<float, 2> sprite_size() const { return sprite_size_; }

  /// The image handle; stops the program when the image was never requested
  /// (or was unloaded): `Appearances::get_sheet` must come first.
  ImageHandle texture() const;

  /// Requests "sheets/" + `sheet_name` from `server`, for the GPU only,
  /// unless a handle is already held. Check and fill happen under the lock,
  /// so one load is started however many callers race.
  void load_if_empty(engine::assets::AssetServer server) const;

  /// Whether the slot holds a handle (read under the lock).
  bool has_texture() const;
  /// Empties the slot and gives back what it held, if anything. Dropping the
  /// returned handle releases the sprite model's hold on the image.
  std::optional<ImageHandle> take_texture();

 private:
  std::string sheet_name_;
  std::array<float, 2> grid_size_;
  std::array<float, 2> sprite_size_;
  mutable std::mutex mutex_;
  mutable std::optional<ImageHandle> texture_;
};

using SheetMap = std::unordered_map<std::string, SpriteSheet>;

/// The parsed sprite configuration file.
struct SpriteConfigs {
  std::unordered_map<ItemId, SpriteConfigHandle> items;
  std::unordered_map<OutfitId, OutfitSprite> outfits;
  std::unordered_map<EffectId, SpriteConfigHandle> effects;
  std::unordered_map<MissileId, SpriteConfigHandle> missiles;
};

/// The sprite model, a resource. Its maps never change once built; sheet
/// images are requested on first use through `asset_server`.
struct Appearances {
  SheetMap sheets;
  std::unordered_map<ItemId, SpriteConfigHandle> items;
  std::unordered_map<OutfitId, OutfitSprite> outfits;
  std::unordered_map<EffectId, SpriteConfigHandle> effects;
  std::unordered_map<MissileId, SpriteConfigHandle> missiles;
  /// A copy shares the app's server and its assets.
  engine::assets::AssetServer asset_server;

  Appearances(SpriteConfigs configs, SheetMap sheets, engine::assets::AssetServer asset_server);
  // One model per app; said out loud because a map of sheets claims to be
  // copyable until a copy is actually made.
  Appearances(const Appearances&) = delete;
  Appearances& operator=(const Appearances&) = delete;
  Appearances(Appearances&&) = default;
  Appearances& operator=(Appearances&&) = default;

  /// An item's description. An item the sprite file lacks stops the program:
  /// the installation's configuration files disagree.
  SpriteConfigHandle get_item(ItemId id) const;

  /// A group's sheet, its image requested on the first call (and again after
  /// it was unloaded). A group the sheet file lacks stops the program.
  const SpriteSheet& get_sheet(const std::string& group) const;
};

/// Reads one sprite description from its JSON object. The error names what
/// is wrong.
std::expected<SpriteConfig, std::string> read_sprite_config(const nlohmann::json& value);

}  // namespace core::sprite

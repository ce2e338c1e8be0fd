/*
 * Answers timing and index questions about sprite descriptions and manages the image handle of
 * each sheet. Drawing code calls Appearances::get_sheet, which requests the image if the sheet's
 * slot is empty, and then reads texture(). take_texture empties the slot again, and the next
 * get_sheet refills it. Apart from construction and moves, the slot is touched only under the
 * sheet's own mutex.
 */
#include "core/sprite.hpp"

#include <random>
#include <utility>

#include <pcg_random.hpp>

#include "logging.hpp"

namespace core::sprite {

namespace {

// Phase durations only need to look irregular; a fast generator per thread,
// seeded at random, keeps threads from sharing (and locking) one.
std::uint32_t uniform_between(std::uint32_t lo, std::uint32_t hi) {
  // Seeded once per thread, on that thread's first draw. The distribution requires lo <= hi, which
  // phase_duration ensures before calling.
  thread_local pcg32 rng{pcg_extras::seed_seq_from<std::random_device>{}};
  return std::uniform_int_distribution<std::uint32_t>{lo, hi}(rng);
}

}  // namespace

// An empty phase list gives 0, which differs from the empty result for no animation.
std::optional<std::uint32_t> SpriteAnimation::phase_count() const {
  if (const auto* u = std::get_if<UniformAnimation>(&form)) return u->phase_count;
  if (const auto* p = std::get_if<PhasedAnimation>(&form)) {
    return static_cast<std::uint32_t>(p->phases.size());
  }
  return std::nullopt;
}

// A range is untimed only when both ends are 0: {0, 50} counts as timed although a draw from it
// may give 0. The uniform form ignores the phase index.
bool SpriteAnimation::is_timed(std::uint32_t phase) const {
  if (const auto* u = std::get_if<UniformAnimation>(&form)) return u->phase_duration.count() != 0;
  if (const auto* p = std::get_if<PhasedAnimation>(&form)) {
    return phase < p->phases.size() && p->phases[phase] != PhaseRange{0, 0};
  }
  return false;
}

std::chrono::milliseconds SpriteAnimation::phase_duration(std::uint32_t phase) const {
  if (const auto* u = std::get_if<UniformAnimation>(&form)) return u->phase_duration;
  if (const auto* p = std::get_if<PhasedAnimation>(&form)) {
    if (phase >= p->phases.size()) return std::chrono::milliseconds{0};
    const auto [lo, hi] = p->phases[phase];
    // A fixed range such as {100, 100} needs no draw, and a reversed one such as {200, 100} yields
    // its first value, 200.
    if (hi <= lo) return std::chrono::milliseconds{lo};
    return std::chrono::milliseconds{uniform_between(lo, hi)};
  }
  return std::chrono::milliseconds{0};
}

std::uint32_t sprite_position(const SpriteConfig& c, std::uint32_t phase, const Pattern& pattern,
                              std::uint32_t layer) {
  // std::uint32_t is not promoted to int, so every step wraps instead of overflowing.
  const auto [x, y, z] = pattern;
  // Layers vary fastest, then x, y, z and phase. With 2 layers and pattern sizes 4, 2, 1, phase 1,
  // pattern {3, 1, 0} and layer 1 give ((1*1+0)*2+1)*4+3 = 15, then 2*15+1 = 31. Indices are not
  // checked against the pattern sizes, so x = 4 here would land on the next row.
  return c.layers * (((phase * c.pattern_z + z) * c.pattern_y + y) * c.pattern_x + x) + layer;
}

std::uint32_t sprite_at(const SpriteConfig& c, std::uint32_t phase, const Pattern& pattern,
                        std::uint32_t layer) {
  const auto pos = sprite_position(c, phase, pattern, layer);
  return pos < c.sprite_ids.size() ? c.sprite_ids[pos] : 0;
}

SpriteSheet::SpriteSheet(std::string sheet_name, std::array<float, 2> grid_size,
                         std::array<float, 2> sprite_size)
    : sheet_name_(std::move(sheet_name)), grid_size_(grid_size), sprite_size_(sprite_size) {}

// A mutex cannot be moved, so the new sheet starts with its own and neither lock is taken. The
// source's slot stays engaged around a moved-from handle, so a moved-from sheet must not be asked
// for its texture.
SpriteSheet::SpriteSheet(SpriteSheet&& other) noexcept
    : sheet_name_(std::move(other.sheet_name_)),
      grid_size_(other.grid_size_),
      sprite_size_(other.sprite_size_),
      texture_(std::move(other.texture_)) {}

SpriteSheet& SpriteSheet::operator=(SpriteSheet&& other) noexcept {
  sheet_name_ = std::move(other.sheet_name_);
  grid_size_ = other.grid_size_;
  sprite_size_ = other.sprite_size_;
  texture_ = std::move(other.texture_);
  return *this;
}

ImageHandle SpriteSheet::texture() const {
  std::lock_guard lock(mutex_);
  if (!texture_)
    logging::fatal("sprite sheet texture not loaded — access via Appearances::get_sheet");
  // The handle is copied while the lock is held, so a later take_texture does not affect the
  // caller's copy.
  return *texture_;
}

void SpriteSheet::load_if_empty(engine::assets::AssetServer server) const {
  std::lock_guard lock(mutex_);
  // Sheets are only drawn from: once on the GPU their pixels need not stay
  // in main memory.
  if (!texture_)
    texture_ =
        server.load<engine::assets::Image>("sheets/" + sheet_name_, {.keep_cpu_copy = false});
}

bool SpriteSheet::has_texture() const {
  std::lock_guard lock(mutex_);
  return texture_.has_value();
}

std::optional<ImageHandle> SpriteSheet::take_texture() {
  std::lock_guard lock(mutex_);
  // The exchange leaves the slot empty; merely moving out of the optional would leave it engaged,
  // and load_if_empty would then never request the image again.
  return std::exchange(texture_, std::nullopt);
}

Appearances::Appearances(SpriteConfigs configs, SheetMap sheet_map,
                         engine::assets::AssetServer server)
    : sheets(std::move(sheet_map)),
      items(std::move(configs.items)),
      outfits(std::move(configs.outfits)),
      effects(std::move(configs.effects)),
      missiles(std::move(configs.missiles)),
      asset_server(std::move(server)) {}

SpriteConfigHandle Appearances::get_item(ItemId id) const {
  auto it = items.find(id);
  if (it == items.end()) {
    logging::fatal(fmt::format("item {} is in items.json but missing from sprite.json", id));
  }
  return it->second;
}

const SpriteSheet& Appearances::get_sheet(const std::string& group) const {
  auto it = sheets.find(group);
  if (it == sheets.end()) {
    logging::fatal(
        fmt::format("sprite group {:?} is in sprite.json but missing from sheets.json", group));
  }
  // Runs on each lookup, since the slot may have been emptied since the last one; with a handle
  // present it costs only a lock and a check.
  it->second.load_if_empty(asset_server);
  return it->second;
}

}  // namespace core::sprite

// The identity of one rasterised glyph image: font, glyph, pixel size and
// the two drawing switches that change its pixels. Layout hands these out
// and the atlas caches by them, so equal keys always mean equal pixels.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>
#include <functional>

#include "engine/text/font.hpp"

namespace engine::text {

/// Cache key of a glyph image. Sizes are kept in 1/64 px, the precision
/// FreeType rasterises at, so sizes that draw alike share one entry, and
/// weights are reduced to the one thing that changes pixels (emboldening).
struct GlyphKey {
  FontId font = 0;
  GlyphId glyph = 0;
  std::uint32_t size_64 = 0;
  bool emboldened = false;
  bool antialias = true;

  /// The key of `glyph` of `font` drawn at `size` px with `weight`.
  static GlyphKey make(FontId font, GlyphId glyph, float size, FontWeight weight, bool antialias) {
    return GlyphKey{font, glyph, static_cast<std::uint32_t>(std::lround(size * 64.0F)),
                    is_emboldened(weight), antialias};
  }
  /// The pixel size the key stands for.
  float size() const { return static_cast<float>(size_64) / 64.0F; }

  friend constexpr auto operator<=>(const GlyphKey&, const GlyphKey&) = default;
};

}  // namespace engine::text

template <>
struct std::hash<engine::text::GlyphKey> {
  std::size_t operator()(const engine::text::GlyphKey& k) const noexcept {
    std::uint64_t h = k.font * 0x9E3779B97F4A7C15ULL;
    h ^= (std::uint64_t{k.glyph} << 32) | k.size_64;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= (k.emboldened ? 1U : 0U) | (k.antialias ? 2U : 0U);
    return static_cast<std::size_t>(h ^ (h >> 31));
  }
};

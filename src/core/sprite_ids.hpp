// The ids by which the server names creature outfits, visual effects and
// missiles, and the four colours of an outfit. They key the sprite model's
// tables; an id the client's assets lack is the user's business to handle.
#pragma once

#include <cstdint>

#include <fmt/format.h>

#include <engine/util/strong_id.hpp>

namespace core::sprite {

/// A creature appearance id.
struct OutfitId : engine::StrongId<OutfitId, std::uint16_t> {};

/// A visual effect id.
struct EffectId : engine::StrongId<EffectId, std::uint16_t> {};

/// A missile id.
struct MissileId : engine::StrongId<MissileId, std::uint16_t> {};

/// The colours of an outfit's four parts, as palette indices.
struct OutfitColors {
  std::uint8_t head = 0;
  std::uint8_t body = 0;
  std::uint8_t legs = 0;
  std::uint8_t feet = 0;
  friend constexpr bool operator==(const OutfitColors&, const OutfitColors&) = default;
};

}  // namespace core::sprite

/// Debug form: "OutfitColors { head: 1, body: 2, legs: 3, feet: 4 }".
template <>
struct fmt::formatter<core::sprite::OutfitColors> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const core::sprite::OutfitColors& c, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "OutfitColors {{ head: {}, body: {}, legs: {}, feet: {} }}",
                          c.head, c.body, c.legs, c.feet);
  }
};

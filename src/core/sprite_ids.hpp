// The ids by which the server names creature outfits, visual effects and
// missiles, and the four colours of an outfit. They key the sprite model's
// tables; an id the client's assets lack is the user's business to handle.
#pragma once

#include <cstdint>
#include <functional>

#include <fmt/format.h>

namespace core::sprite {

/// A creature appearance id.
struct OutfitId {
  std::uint16_t value = 0;
  friend constexpr bool operator==(OutfitId, OutfitId) = default;
  friend constexpr auto operator<=>(OutfitId, OutfitId) = default;
};

/// A visual effect id.
struct EffectId {
  std::uint16_t value = 0;
  friend constexpr bool operator==(EffectId, EffectId) = default;
  friend constexpr auto operator<=>(EffectId, EffectId) = default;
};

/// A missile id.
struct MissileId {
  std::uint16_t value = 0;
  friend constexpr bool operator==(MissileId, MissileId) = default;
  friend constexpr auto operator<=>(MissileId, MissileId) = default;
};

/// The colours of an outfit's four parts, as palette indices.
struct OutfitColors {
  std::uint8_t head = 0;
  std::uint8_t body = 0;
  std::uint8_t legs = 0;
  std::uint8_t feet = 0;
  friend constexpr bool operator==(const OutfitColors&, const OutfitColors&) = default;
};

}  // namespace core::sprite

template <>
struct std::hash<core::sprite::OutfitId> {
  std::size_t operator()(core::sprite::OutfitId id) const noexcept { return id.value; }
};
template <>
struct std::hash<core::sprite::EffectId> {
  std::size_t operator()(core::sprite::EffectId id) const noexcept { return id.value; }
};
template <>
struct std::hash<core::sprite::MissileId> {
  std::size_t operator()(core::sprite::MissileId id) const noexcept { return id.value; }
};

/// Debug form: "OutfitId(3)".
template <>
struct fmt::formatter<core::sprite::OutfitId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(core::sprite::OutfitId id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "OutfitId({})", id.value);
  }
};

/// Debug form: "EffectId(3)".
template <>
struct fmt::formatter<core::sprite::EffectId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(core::sprite::EffectId id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "EffectId({})", id.value);
  }
};

/// Debug form: "MissileId(3)".
template <>
struct fmt::formatter<core::sprite::MissileId> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(core::sprite::MissileId id, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "MissileId({})", id.value);
  }
};

/// Debug form: "OutfitColors { head: 1, body: 2, legs: 3, feet: 4 }".
template <>
struct fmt::formatter<core::sprite::OutfitColors> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const core::sprite::OutfitColors& c, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "OutfitColors {{ head: {}, body: {}, legs: {}, feet: {} }}",
                          c.head, c.body, c.legs, c.feet);
  }
};

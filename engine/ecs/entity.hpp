// Entity handles: an index into the world's entity table plus a generation
// that changes each time the index is reused, so a stale handle never
// reaches a newer entity living in the same slot.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

namespace engine {

/// A handle to an entity of a `World`. Cheap to copy; compare by value.
struct Entity {
  std::uint32_t index = UINT32_MAX;
  std::uint32_t generation = 0;

  /// The handle that names no entity.
  static constexpr Entity null() { return Entity{}; }
  constexpr bool is_null() const { return index == UINT32_MAX; }
  /// Packs index and generation into one number (for maps and debug output).
  constexpr std::uint64_t bits() const { return (std::uint64_t{generation} << 32) | index; }

  friend constexpr auto operator<=>(const Entity&, const Entity&) = default;
};

}  // namespace engine

template <>
struct std::hash<engine::Entity> {
  std::size_t operator()(const engine::Entity& e) const noexcept {
    return std::hash<std::uint64_t>{}(e.bits());
  }
};

/// Debug form used in log lines: "12v3" (index v generation).
template <>
struct fmt::formatter<engine::Entity> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const engine::Entity& e, Ctx& ctx) const {
    if (e.is_null()) return fmt::format_to(ctx.out(), "Entity(null)");
    return fmt::format_to(ctx.out(), "{}v{}", e.index, e.generation);
  }
};

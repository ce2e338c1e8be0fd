// The type of a text floating over a tile: a hit-point number, a player's
// speech or a creature's speech. The server sends only the first and the
// last; player speech comes from the chat.
#pragma once

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace core::floating_text {

/// The type of a floating text.
enum class FloatingTextType : std::uint8_t { HitPoints, PlayerMessage, CreatureSay };

std::string_view floating_type_name(FloatingTextType type);

}  // namespace core::floating_text

/// Debug form: the value's name.
template <>
struct fmt::formatter<core::floating_text::FloatingTextType> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(core::floating_text::FloatingTextType v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", core::floating_text::floating_type_name(v));
  }
};

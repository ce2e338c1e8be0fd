// The kinds of text the server and the player exchange: the type of a chat
// line, the type of a status line shown over the game view, and whom a line
// the player says is addressed to. Names and debug forms only; the wire
// numbers belong to the protocol codec.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include <engine/util/enum_format.hpp>

namespace core::text {

/// The type of a chat line.
enum class ChatMessageType : std::uint8_t { Local, Private, Channel };

/// The type of a status line: a refusal, a look description or any other server line.
enum class TextMessageType : std::uint8_t { ActionDenied, Look, ServerMessage };

/// Whom a line the player says is addressed to.
struct SayTarget {
  /// Everyone around the player.
  struct Local {
    friend constexpr bool operator==(Local, Local) = default;
  };
  /// A chat channel.
  struct Channel {
    std::uint16_t channel = 0;
    friend constexpr bool operator==(Channel, Channel) = default;
  };
  /// One player, by name.
  struct Player {
    std::string name;
    friend bool operator==(const Player&, const Player&) = default;
  };

  std::variant<Local, Channel, Player> value;

  friend bool operator==(const SayTarget&, const SayTarget&) = default;
};

/// Debug form: "Local", "Channel(5)" or "Player(\"name\")".
std::string debug_form(const SayTarget& target);

}  // namespace core::text

/// Debug form: the value's name.
template <>
struct fmt::formatter<core::text::ChatMessageType>
    : engine::EnumNameFormatter<core::text::ChatMessageType> {};

/// Debug form: the value's name.
template <>
struct fmt::formatter<core::text::TextMessageType>
    : engine::EnumNameFormatter<core::text::TextMessageType> {};

/// Debug form, as `debug_form`.
template <>
struct fmt::formatter<core::text::SayTarget> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const core::text::SayTarget& v, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "{}", core::text::debug_form(v));
  }
};

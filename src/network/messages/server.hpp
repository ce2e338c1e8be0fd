// Everything the game server sends, as one variant of the 39 kinds (declared
// in server_kinds.hpp). The variant's alternatives follow the kinds'
// declaration order, which is not the opcode order: decoding maps opcodes
// through its own table. Also the receive log line's compact text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "network/messages/error.hpp"
#include "network/messages/server_kinds.hpp"

namespace network::messages {

using ServerMessageVariant =
    std::variant<server::Pong, server::LoginError, server::DescribePlayer, server::DescribeMap,
                 server::TileUpdated, server::PlayerWalkAck, server::PlayerPosition,
                 server::TextMessage, server::OpenContainer, server::UpdateContainer,
                 server::ContainerClosed, server::PlayerWalkDenied, server::IventorySlotUpdated,
                 server::PlayerCapacityUpdated, server::AgentChangedDirection, server::RemoveAgent,
                 server::MoveAgent, server::SpawnAgent, server::TeleportAgent, server::ChatMessage,
                 server::ChannelList, server::PrivateChatOpened, server::FloatingText,
                 server::TargetLost, server::DamagedBy, server::ShowEffect,
                 server::AgentLifeUpdated, server::AgentManaUpdated, server::PlayerSkills,
                 server::SkillUpdated, server::ExperienceUpdated, server::LaunchMissile,
                 server::SpellCast, server::SpellList, server::AgentSpeedUpdated,
                 server::PlayerStatus, server::PlayerDied, server::Shop, server::ShopClosed>;

/// One message from the game server: a variant of the 39 kinds of `server`, which
/// `std::visit`, `std::get_if` and `std::holds_alternative` take directly.
struct ServerMessage : ServerMessageVariant {
  using ServerMessageVariant::ServerMessageVariant;
  using ServerMessageVariant::operator=;

  /// The kind's name, e.g. "DescribeMap".
  std::string_view kind_name() const;
  /// The compact text of the receive log line: the debug form, but for the five bulky kinds
  /// (DescribeMap, TileUpdated, PlayerWalkAck, OpenContainer, UpdateContainer), which leave
  /// out their tiles and items.
  std::string compact_text() const;
  /// The full debug form, every field included.
  std::string debug_form() const;
};

/// Reads one message body (opcode and fields) into a ServerMessage. Fails on an unknown
/// opcode or a bad field value (WrongSequence), a body shorter than its layout
/// (PayloadEnded) or longer (UnreadBytes); a partly read message is discarded.
std::expected<ServerMessage, MessageDecodeError> decode_message(std::span<const std::uint8_t> body);

/// The highest opcode the server uses.
inline constexpr std::uint8_t kLastServerOpcode = 38;

}  // namespace network::messages

/// "{}": the compact text of the receive log line. "{:?}": the full debug form.
template <>
struct fmt::formatter<network::messages::ServerMessage> {
  bool debug = false;

  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    if (it != ctx.end() && *it == '?') {
      debug = true;
      ++it;
    }
    return it;
  }
  template <class Ctx>
  auto format(const network::messages::ServerMessage& m, Ctx& ctx) const {
    auto text = debug ? m.debug_form() : m.compact_text();
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};

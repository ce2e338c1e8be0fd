// Everything the development server can send to the client: the kinds of
// server_kinds.hpp gathered in a variant whose alternative index is the
// opcode, their framing, and their one-line text. A message whose counts or
// length could not hold its contents is refused, never sent with a lie.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/devserver/protocol/server_kinds.hpp"
#include "tools/devserver/protocol/text_form.hpp"

namespace devserver::protocol {

/// One message to the client. The alternative index is the opcode.
using ServerMessage = std::variant<
    server::Pong, server::LoginError, server::DescribeMap, server::TileUpdated,
    server::PlayerWalkAck, server::PlayerPosition, server::DescribePlayer, server::TextMessage,
    server::OpenContainer, server::UpdateContainer, server::ContainerClosed,
    server::PlayerWalkDenied, server::IventorySlotUpdated, server::PlayerCapacityUpdated,
    server::AgentChangedDirection, server::RemoveAgent, server::MoveAgent, server::SpawnAgent,
    server::TeleportAgent, server::ChatMessage, server::ChannelList, server::PrivateChatOpened,
    server::FloatingText, server::TargetLost, server::AgentLifeUpdated, server::ShowEffect,
    server::LaunchMissile, server::AgentManaUpdated, server::PlayerSkills, server::SkillUpdated,
    server::ExperienceUpdated, server::SpellCast, server::SpellList, server::AgentSpeedUpdated,
    server::PlayerStatus, server::DamagedBy, server::PlayerDied, server::Shop, server::ShopClosed>;

/// Why a message cannot be framed. Each has one fixed message.
enum class EncodeError {
  /// "a text or a list is too long for its count"
  CountOverflow,
  /// "the message is longer than a frame can carry"
  FrameOverflow,
};

std::string_view message(EncodeError error);

/// The body of a message: its opcode, then its fields in wire order.
std::expected<std::vector<std::uint8_t>, EncodeError> encode_body(const ServerMessage& message);

/// A whole frame: the body's length as a little-endian u16, then the body.
std::expected<std::vector<std::uint8_t>, EncodeError> encode_frame(const ServerMessage& message);

/// The kind's name, e.g. "DescribeMap".
std::string_view kind_name(const ServerMessage& message);

/// The one-line text of a message with all its fields.
std::string describe(const ServerMessage& message);

/// A message of the kind called `name` with every field at its default, or nothing.
std::optional<ServerMessage> make_server_message(std::string_view name);

}  // namespace devserver::protocol

// The events of the game protocol: one per kind of server message (except the
// answer to a ping), each carrying exactly that message's fields, plus the two
// events that come from elsewhere. Routing triggers them, through the frame's
// command queue so that observers see them in arrival order; the subsystems
// observe them.
#pragma once

#include <optional>
#include <string>

#include <engine/ecs/world.hpp>

#include "network/messages/server.hpp"
#include "network/messages/server_kinds.hpp"

namespace network::events {

namespace server = network::messages::server;

// Each event is its message kind under the event's own name, so the fields
// keep their names, types and values and move in without conversion.
struct LoginError : server::LoginError {};
struct DescribeMap : server::DescribeMap {};
struct TileChanged : server::TileUpdated {};
struct PlayerWalk : server::PlayerWalkAck {};
struct PlayerPosition : server::PlayerPosition {};
struct SpawnPlayer : server::DescribePlayer {};
struct ShowTextMessage : server::TextMessage {};
struct OpenContainer : server::OpenContainer {};
struct UpdateContainer : server::UpdateContainer {};
struct ContainerClosed : server::ContainerClosed {};
struct PlayerWalkDenied : server::PlayerWalkDenied {};
struct IventorySlotUpdated : server::IventorySlotUpdated {};
struct PlayerCapacityUpdated : server::PlayerCapacityUpdated {};
struct AgentChangedDirection : server::AgentChangedDirection {};
struct RemoveAgent : server::RemoveAgent {};
struct MoveAgent : server::MoveAgent {};
struct SpawnAgent : server::SpawnAgent {};
struct TeleportAgent : server::TeleportAgent {};
struct ChatMessageReceived : server::ChatMessage {};
struct ChannelListReceived : server::ChannelList {};
struct PrivateChatOpened : server::PrivateChatOpened {};
// The chat triggers it too, naming the line's author as the speaker; the
// server's message has no speaker.
struct ShowFloatingText : server::FloatingText {
  std::optional<std::string> speaker{};
};
struct TargetLost : server::TargetLost {};
struct AgentLifeChanged : server::AgentLifeUpdated {};
struct ShowEffect : server::ShowEffect {};
struct LaunchMissile : server::LaunchMissile {};
struct AgentManaChanged : server::AgentManaUpdated {};
struct PlayerSkills : server::PlayerSkills {};
struct SkillChanged : server::SkillUpdated {};
struct ExperienceChanged : server::ExperienceUpdated {};
struct SpellCast : server::SpellCast {};
struct SpellListReceived : server::SpellList {};
struct AgentSpeedUpdated : server::AgentSpeedUpdated {};
struct PlayerStatusUpdated : server::PlayerStatus {};
struct PlayerDamagedBy : server::DamagedBy {};
struct PlayerDied : server::PlayerDied {};
struct ShopReceived : server::Shop {};
struct ShopClosed : server::ShopClosed {};

/// The link to the game server ended.
struct ConnectionLost {};
/// A server message named an item or appearance this client's files lack.
struct ClientOutdated {};

/// Queues the trigger of `message`'s event with the message's fields moved
/// into it; the answer to a ping queues nothing.
void route_event(messages::ServerMessage message, engine::Commands& commands);

}  // namespace network::events

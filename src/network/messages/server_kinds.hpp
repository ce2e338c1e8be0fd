// The 39 kinds of message the game server sends, one struct each, and the
// value types only they use. Each kind lists its fields in the kind's own
// order (not the wire order) through visit_fields, which the debug form
// walks; decoding, in wire order, lives with the ServerMessage variant.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "agent/components.hpp"
#include "core/floating_text_type.hpp"
#include "core/spells.hpp"
#include "core/sprite_ids.hpp"
#include "core/text.hpp"
#include "game_ui/shop/state.hpp"
#include "game_ui/skills/types.hpp"
#include "items/container_id.hpp"
#include "items/item.hpp"
#include "map/position.hpp"
#include "network/messages/fields.hpp"

namespace network::messages {

/// A creature's appearance: the outfit id and the colours of its four parts.
using Outfit = std::pair<core::sprite::OutfitId, core::sprite::OutfitColors>;
/// The tiles that came into view on one floor: the floor and its tiles.
using FloorTiles = std::pair<std::uint8_t, std::vector<Tile>>;
/// A chat channel: its id and its name.
using ChannelEntry = std::pair<std::uint16_t, std::string>;
/// One skill and its progress.
using SkillEntry =
    std::pair<game_ui::skills::types::SkillType, game_ui::skills::types::SkillProgress>;

/// The number of tiles of a map description: 14 rows of 18.
inline constexpr std::size_t kMapTiles = 14 * 18;

// Each kind: its name, its fields, and visit_fields handing every field with its name to a
// callback, in the kind's own order (not the wire order).
namespace server {

using agent::components::AgentId;
using agent::components::AgentKind;
using agent::components::FacingDirection;
using agent::components::Health;
using agent::components::Mana;
using agent::components::WalkingDirection;
using items::container::ContainerId;
using items::item::ItemId;
using map::position::Position;

struct Pong {
  static constexpr std::string_view kName = "Pong";
  template <class F>
  void visit_fields(F&&) const {}
  friend bool operator==(const Pong&, const Pong&) = default;
};

struct LoginError {
  static constexpr std::string_view kName = "LoginError";
  template <class F>
  void visit_fields(F&&) const {}
  friend bool operator==(const LoginError&, const LoginError&) = default;
};

/// The player's own character; always the first game message of a session.
struct DescribePlayer {
  static constexpr std::string_view kName = "DescribePlayer";
  AgentId agent_id;
  Position position;
  FacingDirection facing = FacingDirection::North;
  std::string name;
  std::uint16_t level = 0;
  Health health;
  Mana mana;
  Outfit outfit;
  std::uint16_t speed = 0;
  std::uint32_t capacity = 0;
  std::optional<ItemId> inventory_head;
  std::optional<ItemId> inventory_amulet;
  std::optional<ItemId> inventory_backpack;
  std::optional<ItemId> inventory_chest;
  std::optional<ItemId> inventory_right_hand;
  std::optional<ItemId> inventory_left_hand;
  std::optional<ItemId> inventory_legs;
  std::optional<ItemId> inventory_feet;
  std::optional<ItemId> inventory_ring;
  std::optional<ItemId> inventory_trinket;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("position", position);
    f("facing", facing);
    f("name", name);
    f("level", level);
    f("health", health);
    f("mana", mana);
    f("outfit", outfit);
    f("speed", speed);
    f("capacity", capacity);
    f("inventory_head", inventory_head);
    f("inventory_amulet", inventory_amulet);
    f("inventory_backpack", inventory_backpack);
    f("inventory_chest", inventory_chest);
    f("inventory_right_hand", inventory_right_hand);
    f("inventory_left_hand", inventory_left_hand);
    f("inventory_legs", inventory_legs);
    f("inventory_feet", inventory_feet);
    f("inventory_ring", inventory_ring);
    f("inventory_trinket", inventory_trinket);
  }
  friend bool operator==(const DescribePlayer&, const DescribePlayer&) = default;
};

/// The visible window of one floor: kMapTiles tiles, rows in increasing y, x within a row.
struct DescribeMap {
  static constexpr std::string_view kName = "DescribeMap";
  Position center;
  std::uint8_t floor = 0;
  std::vector<Tile> tiles;

  template <class F>
  void visit_fields(F&& f) const {
    f("center", center);
    f("floor", floor);
    f("tiles", tiles);
  }
  friend bool operator==(const DescribeMap&, const DescribeMap&) = default;
};

struct TileUpdated {
  static constexpr std::string_view kName = "TileUpdated";
  Position position;
  Tile items{};

  template <class F>
  void visit_fields(F&& f) const {
    f("position", position);
    f("items", items);
  }
  friend bool operator==(const TileUpdated&, const TileUpdated&) = default;
};

/// The answer to the player's step: the new position and the tiles that came into view.
struct PlayerWalkAck {
  static constexpr std::string_view kName = "PlayerWalkAck";
  Position position;
  std::vector<FloorTiles> tiles;

  template <class F>
  void visit_fields(F&& f) const {
    f("position", position);
    f("tiles", tiles);
  }
  friend bool operator==(const PlayerWalkAck&, const PlayerWalkAck&) = default;
};

struct PlayerPosition {
  static constexpr std::string_view kName = "PlayerPosition";
  Position position;

  template <class F>
  void visit_fields(F&& f) const {
    f("position", position);
  }
  friend bool operator==(const PlayerPosition&, const PlayerPosition&) = default;
};

struct TextMessage {
  static constexpr std::string_view kName = "TextMessage";
  std::string text;
  core::text::TextMessageType message_type = core::text::TextMessageType::ServerMessage;

  template <class F>
  void visit_fields(F&& f) const {
    f("text", text);
    f("message_type", message_type);
  }
  friend bool operator==(const TextMessage&, const TextMessage&) = default;
};

struct OpenContainer {
  static constexpr std::string_view kName = "OpenContainer";
  ContainerId container_id;
  std::string title;
  std::vector<ItemEntry> items;
  std::uint8_t capacity = 0;
  bool has_parent = false;

  template <class F>
  void visit_fields(F&& f) const {
    f("container_id", container_id);
    f("title", title);
    f("items", items);
    f("capacity", capacity);
    f("has_parent", has_parent);
  }
  friend bool operator==(const OpenContainer&, const OpenContainer&) = default;
};

struct UpdateContainer {
  static constexpr std::string_view kName = "UpdateContainer";
  ContainerId container_id;
  std::vector<ItemEntry> items;

  template <class F>
  void visit_fields(F&& f) const {
    f("container_id", container_id);
    f("items", items);
  }
  friend bool operator==(const UpdateContainer&, const UpdateContainer&) = default;
};

struct ContainerClosed {
  static constexpr std::string_view kName = "ContainerClosed";
  ContainerId container_id;

  template <class F>
  void visit_fields(F&& f) const {
    f("container_id", container_id);
  }
  friend bool operator==(const ContainerClosed&, const ContainerClosed&) = default;
};

struct PlayerWalkDenied {
  static constexpr std::string_view kName = "PlayerWalkDenied";
  template <class F>
  void visit_fields(F&&) const {}
  friend bool operator==(const PlayerWalkDenied&, const PlayerWalkDenied&) = default;
};

/// One equipment slot changed. (The kind's name is spelt as the protocol spells it.)
struct IventorySlotUpdated {
  static constexpr std::string_view kName = "IventorySlotUpdated";
  items::item::InventorySlot slot = items::item::InventorySlot::Head;
  std::optional<ItemId> item_id;

  template <class F>
  void visit_fields(F&& f) const {
    f("slot", slot);
    f("item_id", item_id);
  }
  friend bool operator==(const IventorySlotUpdated&, const IventorySlotUpdated&) = default;
};

struct PlayerCapacityUpdated {
  static constexpr std::string_view kName = "PlayerCapacityUpdated";
  std::uint32_t capacity = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("capacity", capacity);
  }
  friend bool operator==(const PlayerCapacityUpdated&, const PlayerCapacityUpdated&) = default;
};

struct AgentChangedDirection {
  static constexpr std::string_view kName = "AgentChangedDirection";
  AgentId agent_id;
  FacingDirection facing = FacingDirection::North;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("facing", facing);
  }
  friend bool operator==(const AgentChangedDirection&, const AgentChangedDirection&) = default;
};

struct RemoveAgent {
  static constexpr std::string_view kName = "RemoveAgent";
  AgentId agent_id;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
  }
  friend bool operator==(const RemoveAgent&, const RemoveAgent&) = default;
};

struct MoveAgent {
  static constexpr std::string_view kName = "MoveAgent";
  AgentId agent_id;
  WalkingDirection direction = WalkingDirection::North;
  Position from;
  std::uint8_t stack = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("direction", direction);
    f("from", from);
    f("stack", stack);
  }
  friend bool operator==(const MoveAgent&, const MoveAgent&) = default;
};

/// A creature, character of the world or other player entering view.
struct SpawnAgent {
  static constexpr std::string_view kName = "SpawnAgent";
  AgentId agent_id;
  Outfit outfit;
  Position position;
  FacingDirection facing = FacingDirection::North;
  std::string name;
  std::uint32_t health = 0;
  std::uint16_t speed = 0;
  AgentKind kind = AgentKind::Creature;
  std::uint8_t stack = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("outfit", outfit);
    f("position", position);
    f("facing", facing);
    f("name", name);
    f("health", health);
    f("speed", speed);
    f("kind", kind);
    f("stack", stack);
  }
  friend bool operator==(const SpawnAgent&, const SpawnAgent&) = default;
};

struct TeleportAgent {
  static constexpr std::string_view kName = "TeleportAgent";
  AgentId agent_id;
  Position position;
  std::uint8_t stack = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("position", position);
    f("stack", stack);
  }
  friend bool operator==(const TeleportAgent&, const TeleportAgent&) = default;
};

/// A chat line; every field is present whatever the type.
struct ChatMessage {
  static constexpr std::string_view kName = "ChatMessage";
  std::string author;
  core::text::ChatMessageType message_type = core::text::ChatMessageType::Local;
  std::uint16_t channel = 0;
  std::optional<Position> position;
  std::string text;

  template <class F>
  void visit_fields(F&& f) const {
    f("author", author);
    f("message_type", message_type);
    f("channel", channel);
    f("position", position);
    f("text", text);
  }
  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

struct ChannelList {
  static constexpr std::string_view kName = "ChannelList";
  std::vector<ChannelEntry> channels;

  template <class F>
  void visit_fields(F&& f) const {
    f("channels", channels);
  }
  friend bool operator==(const ChannelList&, const ChannelList&) = default;
};

struct PrivateChatOpened {
  static constexpr std::string_view kName = "PrivateChatOpened";
  std::string name;

  template <class F>
  void visit_fields(F&& f) const {
    f("name", name);
  }
  friend bool operator==(const PrivateChatOpened&, const PrivateChatOpened&) = default;
};

struct FloatingText {
  static constexpr std::string_view kName = "FloatingText";
  std::string text;
  Position position;
  core::floating_text::FloatingTextType text_type =
      core::floating_text::FloatingTextType::HitPoints;
  std::optional<Rgb> color;

  template <class F>
  void visit_fields(F&& f) const {
    f("text", text);
    f("position", position);
    f("text_type", text_type);
    f("color", color);
  }
  friend bool operator==(const FloatingText&, const FloatingText&) = default;
};

struct TargetLost {
  static constexpr std::string_view kName = "TargetLost";
  std::uint32_t seq = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("seq", seq);
  }
  friend bool operator==(const TargetLost&, const TargetLost&) = default;
};

struct DamagedBy {
  static constexpr std::string_view kName = "DamagedBy";
  AgentId agent_id;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
  }
  friend bool operator==(const DamagedBy&, const DamagedBy&) = default;
};

struct ShowEffect {
  static constexpr std::string_view kName = "ShowEffect";
  core::sprite::EffectId effect_id;
  Position position;
  std::vector<PositionDelta> delta;

  template <class F>
  void visit_fields(F&& f) const {
    f("effect_id", effect_id);
    f("position", position);
    f("delta", delta);
  }
  friend bool operator==(const ShowEffect&, const ShowEffect&) = default;
};

struct AgentLifeUpdated {
  static constexpr std::string_view kName = "AgentLifeUpdated";
  AgentId agent_id;
  std::uint32_t current = 0;
  std::uint32_t max = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("current", current);
    f("max", max);
  }
  friend bool operator==(const AgentLifeUpdated&, const AgentLifeUpdated&) = default;
};

struct AgentManaUpdated {
  static constexpr std::string_view kName = "AgentManaUpdated";
  AgentId agent_id;
  std::uint32_t current = 0;
  std::uint32_t max = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("current", current);
    f("max", max);
  }
  friend bool operator==(const AgentManaUpdated&, const AgentManaUpdated&) = default;
};

/// Experience and every skill; skills this build does not know are dropped while decoding.
struct PlayerSkills {
  static constexpr std::string_view kName = "PlayerSkills";
  std::uint64_t experience = 0;
  std::vector<SkillEntry> skills;

  template <class F>
  void visit_fields(F&& f) const {
    f("experience", experience);
    f("skills", skills);
  }
  friend bool operator==(const PlayerSkills&, const PlayerSkills&) = default;
};

struct SkillUpdated {
  static constexpr std::string_view kName = "SkillUpdated";
  game_ui::skills::types::SkillType skill = game_ui::skills::types::SkillType::Level;
  game_ui::skills::types::SkillProgress progress;

  template <class F>
  void visit_fields(F&& f) const {
    f("skill", skill);
    f("progress", progress);
  }
  friend bool operator==(const SkillUpdated&, const SkillUpdated&) = default;
};

struct ExperienceUpdated {
  static constexpr std::string_view kName = "ExperienceUpdated";
  std::uint64_t experience = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("experience", experience);
  }
  friend bool operator==(const ExperienceUpdated&, const ExperienceUpdated&) = default;
};

struct LaunchMissile {
  static constexpr std::string_view kName = "LaunchMissile";
  Position from;
  Position to;
  core::sprite::MissileId missile_id;

  template <class F>
  void visit_fields(F&& f) const {
    f("from", from);
    f("to", to);
    f("missile_id", missile_id);
  }
  friend bool operator==(const LaunchMissile&, const LaunchMissile&) = default;
};

/// The server accepted a cast; the cooldowns start now.
struct SpellCast {
  static constexpr std::string_view kName = "SpellCast";
  core::spells::SpellId spell_id = 0;
  std::uint32_t spell_cooldown_ms = 0;
  std::uint32_t group_cooldown_ms = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("spell_id", spell_id);
    f("spell_cooldown_ms", spell_cooldown_ms);
    f("group_cooldown_ms", group_cooldown_ms);
  }
  friend bool operator==(const SpellCast&, const SpellCast&) = default;
};

struct SpellList {
  static constexpr std::string_view kName = "SpellList";
  std::vector<core::spells::SpellInfo> spells;

  template <class F>
  void visit_fields(F&& f) const {
    f("spells", spells);
  }
  friend bool operator==(const SpellList&, const SpellList&) = default;
};

struct AgentSpeedUpdated {
  static constexpr std::string_view kName = "AgentSpeedUpdated";
  AgentId agent_id;
  std::uint16_t speed = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("agent_id", agent_id);
    f("speed", speed);
  }
  friend bool operator==(const AgentSpeedUpdated&, const AgentSpeedUpdated&) = default;
};

/// The player's status flags, one bit per status.
struct PlayerStatus {
  static constexpr std::string_view kName = "PlayerStatus";
  std::uint32_t status = 0;

  template <class F>
  void visit_fields(F&& f) const {
    f("status", status);
  }
  friend bool operator==(const PlayerStatus&, const PlayerStatus&) = default;
};

struct PlayerDied {
  static constexpr std::string_view kName = "PlayerDied";
  template <class F>
  void visit_fields(F&&) const {}
  friend bool operator==(const PlayerDied&, const PlayerDied&) = default;
};

/// A merchant's trade list.
struct Shop {
  static constexpr std::string_view kName = "Shop";
  std::string npc_name;
  std::uint64_t money = 0;
  std::vector<game_ui::shop::state::ShopOffer> offers;
  std::vector<game_ui::shop::state::ShopGoods> goods;

  template <class F>
  void visit_fields(F&& f) const {
    f("npc_name", npc_name);
    f("money", money);
    f("offers", offers);
    f("goods", goods);
  }
  friend bool operator==(const Shop&, const Shop&) = default;
};

struct ShopClosed {
  static constexpr std::string_view kName = "ShopClosed";
  template <class F>
  void visit_fields(F&&) const {}
  friend bool operator==(const ShopClosed&, const ShopClosed&) = default;
};

}  // namespace server

}  // namespace network::messages

// The 39 kinds of message the game server sends, one struct each, and the
// value types only they use. Each kind lists its fields once, in wire order,
// with the form of those whose type does not say how they travel (forms.hpp);
// decoding and the debug form walk that list. The members are declared in the
// order the log lines name them, which for two kinds (OpenContainer,
// SpawnAgent) is not the wire order: those give it as kLogOrder.
#pragma once

#include <array>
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
#include "network/messages/forms.hpp"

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

// The records the kinds carry, each field in wire order.

template <>
struct Record<agent::components::Health> {
  // One template serves reading and filling alike: S deduces to the const type when a finished
  // message is walked, as the weight count does, and to the plain type when a decoder fills the
  // fields. The callback is called as an lvalue, field after field, so one with state, such as the
  // weight count's Tally, keeps its running sum.
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("current", s.current);
    f("max", s.max);
  }
};

// A Record is looked up by exact type, so the one for Health does not serve Mana although both
// list the same two names.
template <>
struct Record<agent::components::Mana> {
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("current", s.current);
    f("max", s.max);
  }
};

// The second half of an Outfit. The weight count visits both halves of a pair, so the colours are
// reached through this record and the outfit id by the rule for its own type.
template <>
struct Record<core::sprite::OutfitColors> {
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("head", s.head);
    f("body", s.body);
    f("legs", s.legs);
    f("feet", s.feet);
  }
};

template <>
struct Record<game_ui::skills::types::SkillProgress> {
  // These fields travel inside the SkillEntry pairs of PlayerSkills and as a member of
  // SkillUpdated, so a change of order here changes both messages.
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("level", s.level);
    f("percent_bp", s.percent_bp);
  }
};

template <>
struct Record<core::spells::SpellInfo> {
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("id", s.id);
    f("name", s.name);
    f("words", s.words);
    f("level", s.level);
    f("icon", s.icon);
    f("aimable", s.aimable);
    // The form names 0 to 3 as the range, four values. A group added to the enum above 3 also
    // needs the upper bound raised here.
    f("group", s.group, as::enum_range<0, 3>);
  }
};

template <>
struct Record<game_ui::shop::state::ShopOffer> {
  // A Shop lists its offers one after another behind a single count, so a line added or removed
  // here shifts the offers that follow and the goods after them.
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("item_id", s.item_id);
    f("subtype", s.subtype);
    f("weight", s.weight);
    f("buy", s.buy);
    f("sell", s.sell);
  }
};

template <>
struct Record<game_ui::shop::state::ShopGoods> {
  // Begins like a ShopOffer but goes on with a count instead of weight and prices, so the two
  // records cannot stand in for each other.
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("item_id", s.item_id);
    f("subtype", s.subtype);
    f("count", s.count);
  }
};

// Each kind: its name, its members, and `fields` handing each member with its name (and its
// form, where its type does not say it) to a callback, in wire order.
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
  // The view points at a string literal, so it stays valid for the whole run and can be kept
  // without copying the text.
  static constexpr std::string_view kName = "Pong";
  // Nothing is handed to the callback, so the parameters stay unnamed. The function is still
  // present so that the kind can be walked like the others; its fields add nothing, and such a
  // message weighs just sizeof(ServerMessage).
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  // Defaulted equality compares member by member, so a member added to a kind takes part without a
  // change to this line. With no members, two values are equal.
  friend bool operator==(const Pong&, const Pong&) = default;
};

// No reason or text comes with the error: the kind itself is the whole message.
struct LoginError {
  static constexpr std::string_view kName = "LoginError";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const LoginError&, const LoginError&) = default;
};

/// The player's own character; always the first game message of a session.
struct DescribePlayer {
  static constexpr std::string_view kName = "DescribePlayer";
  AgentId agent_id;
  Position position;
  FacingDirection facing = FacingDirection::North;
  std::string name;
  // Plain numbers are given an initial value because a default-constructed struct would otherwise
  // hold indeterminate ones until the walk fills them.
  std::uint16_t level = 0;
  Health health;
  Mana mana;
  Outfit outfit;
  std::uint16_t speed = 0;
  std::uint32_t capacity = 0;
  // An empty slot is nullopt rather than a reserved item id, and adds nothing to the weight. The
  // ten slots are separate members, so their order on the wire is the order of their ten lines in
  // `fields`.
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

  // A member left out of this list keeps its initial value after decoding, is missing from the
  // debug form and is not weighed, and nothing fails to compile. A new member therefore needs its
  // line here, at its place on the wire.
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("position", s.position);
    f("facing", s.facing);
    f("name", s.name);
    f("level", s.level);
    // Nested values are handed over whole and expanded by their own Record, so after the level
    // come the current and maximum health, then the current and maximum mana.
    f("health", s.health);
    f("mana", s.mana);
    f("outfit", s.outfit);
    f("speed", s.speed);
    f("capacity", s.capacity);
    f("inventory_head", s.inventory_head);
    f("inventory_amulet", s.inventory_amulet);
    f("inventory_backpack", s.inventory_backpack);
    f("inventory_chest", s.inventory_chest);
    f("inventory_right_hand", s.inventory_right_hand);
    f("inventory_left_hand", s.inventory_left_hand);
    f("inventory_legs", s.inventory_legs);
    f("inventory_feet", s.inventory_feet);
    f("inventory_ring", s.inventory_ring);
    f("inventory_trinket", s.inventory_trinket);
  }
  friend bool operator==(const DescribePlayer&, const DescribePlayer&) = default;
};

/// The visible window of one floor: kMapTiles tiles, rows in increasing y, x within a row.
struct DescribeMap {
  static constexpr std::string_view kName = "DescribeMap";
  Position center;
  std::uint8_t floor = 0;
  std::vector<Tile> tiles;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("center", s.center);
    f("floor", s.floor);
    // The number of tiles is fixed at compile time, 14 * 18 = 252, and is not a field of its own.
    // With 18 tiles to a row, column 5 of row 2 is tiles[2 * 18 + 5], that is tiles[41], and the
    // last tile is tiles[251].
    f("tiles", s.tiles, as::fixed<kMapTiles>);
  }
  friend bool operator==(const DescribeMap&, const DescribeMap&) = default;
};

struct TileUpdated {
  static constexpr std::string_view kName = "TileUpdated";
  Position position;
  // The braces value-initialise the tile, so a fresh message does not start with indeterminate
  // contents.
  Tile items{};

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
    f("items", s.items);
  }
  friend bool operator==(const TileUpdated&, const TileUpdated&) = default;
};

/// The answer to the player's step: the new position and the tiles that came into view.
struct PlayerWalkAck {
  static constexpr std::string_view kName = "PlayerWalkAck";
  Position position;
  // Grouped by floor, as one step can bring tiles of several floors into view. The weight count
  // adds the outer array and then each floor's own array: two floors with 18 and 14 tiles weigh at
  // least two FloorTiles pairs plus 32 tiles.
  std::vector<FloorTiles> tiles;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
    f("tiles", s.tiles, as::floor_groups);
  }
  friend bool operator==(const PlayerWalkAck&, const PlayerWalkAck&) = default;
};

// Brings the position without the tiles that PlayerWalkAck carries, so a receiver gets no new map
// data from it.
struct PlayerPosition {
  static constexpr std::string_view kName = "PlayerPosition";
  Position position;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
  }
  friend bool operator==(const PlayerPosition&, const PlayerPosition&) = default;
};

struct TextMessage {
  static constexpr std::string_view kName = "TextMessage";
  std::string text;
  core::text::TextMessageType message_type = core::text::TextMessageType::ServerMessage;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("text", s.text);
    // The range starts at 1, so zero, which an unset byte would hold, is outside it.
    f("message_type", s.message_type, as::enum_range<1, 3>);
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

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("container_id", s.container_id);
    // The capacity and the parent flag come before the title on the wire though they are declared
    // last. The order of these calls decides what is decoded; the order of the members does not
    // affect it.
    f("capacity", s.capacity);
    f("has_parent", s.has_parent, as::flag);
    // Without its form the title would travel as the other std::string members here do, which are
    // passed with no form.
    f("title", s.title, as::short_string);
    f("items", s.items);
  }
  // These names must match the strings passed in `fields` letter for letter, as they are the link
  // between the two orders. The size is the number of fields: one name too many fails to compile,
  // while one too few leaves an empty name at the end.
  static constexpr std::array<std::string_view, 5> kLogOrder{"container_id", "title", "items",
                                                             "capacity", "has_parent"};
  friend bool operator==(const OpenContainer&, const OpenContainer&) = default;
};

// Brings the items again but not the title, capacity or parent flag, so whoever needs those has to
// keep them from the OpenContainer with the same id.
struct UpdateContainer {
  static constexpr std::string_view kName = "UpdateContainer";
  ContainerId container_id;
  std::vector<ItemEntry> items;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("container_id", s.container_id);
    f("items", s.items);
  }
  friend bool operator==(const UpdateContainer&, const UpdateContainer&) = default;
};

struct ContainerClosed {
  static constexpr std::string_view kName = "ContainerClosed";
  ContainerId container_id;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("container_id", s.container_id);
  }
  friend bool operator==(const ContainerClosed&, const ContainerClosed&) = default;
};

// Carries no position, so it says that the step was refused but not where the character stands;
// PlayerWalkAck and PlayerPosition say that.
struct PlayerWalkDenied {
  static constexpr std::string_view kName = "PlayerWalkDenied";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const PlayerWalkDenied&, const PlayerWalkDenied&) = default;
};

/// One equipment slot changed. (The kind's name is spelt as the protocol spells it.)
struct IventorySlotUpdated {
  static constexpr std::string_view kName = "IventorySlotUpdated";
  items::item::InventorySlot slot = items::item::InventorySlot::Head;
  // Here nullopt means that the slot is now empty, as it does for the inventory members of
  // DescribePlayer.
  std::optional<ItemId> item_id;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The slot is passed with no form, unlike the message types and skills, because its type
    // already says how it travels.
    f("slot", s.slot);
    f("item_id", s.item_id);
  }
  friend bool operator==(const IventorySlotUpdated&, const IventorySlotUpdated&) = default;
};

struct PlayerCapacityUpdated {
  static constexpr std::string_view kName = "PlayerCapacityUpdated";
  std::uint32_t capacity = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("capacity", s.capacity);
  }
  friend bool operator==(const PlayerCapacityUpdated&, const PlayerCapacityUpdated&) = default;
};

struct AgentChangedDirection {
  static constexpr std::string_view kName = "AgentChangedDirection";
  AgentId agent_id;
  FacingDirection facing = FacingDirection::North;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("facing", s.facing);
  }
  friend bool operator==(const AgentChangedDirection&, const AgentChangedDirection&) = default;
};

// Names the agent by id alone, so the receiver has to find its place from what it already holds.
struct RemoveAgent {
  static constexpr std::string_view kName = "RemoveAgent";
  AgentId agent_id;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
  }
  friend bool operator==(const RemoveAgent&, const RemoveAgent&) = default;
};

struct MoveAgent {
  static constexpr std::string_view kName = "MoveAgent";
  AgentId agent_id;
  WalkingDirection direction = WalkingDirection::North;
  // The tile the step starts from. No destination is listed; it follows from this position and the
  // direction.
  Position from;
  std::uint8_t stack = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("direction", s.direction);
    f("from", s.from);
    f("stack", s.stack);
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
  // A single number, unlike the Health pair of DescribePlayer: no maximum comes with a spawn.
  // AgentLifeUpdated carries both.
  std::uint32_t health = 0;
  std::uint16_t speed = 0;
  AgentKind kind = AgentKind::Creature;
  std::uint8_t stack = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("position", s.position);
    f("facing", s.facing);
    f("name", s.name);
    f("health", s.health);
    // Sixth on the wire though second in the struct. Moved up to match the declaration, it would
    // be read from the bytes of the position, and the fields up to the health would shift with it.
    f("outfit", s.outfit);
    f("speed", s.speed);
    f("kind", s.kind, as::enum_range<0, 3>);
    f("stack", s.stack);
  }
  // Nine names for the nine calls in `fields`. The outfit moves from sixth place to second and the
  // rest keep their wire order.
  static constexpr std::array<std::string_view, 9> kLogOrder{
      "agent_id", "outfit", "position", "facing", "name", "health", "speed", "kind", "stack"};
  friend bool operator==(const SpawnAgent&, const SpawnAgent&) = default;
};

// Holds one position and no direction, so it cannot be handled as a step the way MoveAgent can.
struct TeleportAgent {
  static constexpr std::string_view kName = "TeleportAgent";
  AgentId agent_id;
  Position position;
  std::uint8_t stack = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("position", s.position);
    f("stack", s.stack);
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

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("author", s.author);
    f("message_type", s.message_type, as::enum_range<1, 3>);
    f("channel", s.channel);
    // The position is handed over even when it is nullopt, so its absence is part of the message
    // and the text keeps its place after it.
    f("position", s.position);
    f("text", s.text);
  }
  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

struct ChannelList {
  static constexpr std::string_view kName = "ChannelList";
  std::vector<ChannelEntry> channels;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The count is 16 bits wide, so one list holds at most 65535 channels. Each entry is a pair:
    // the id, then the name.
    f("channels", s.channels, as::counted<std::uint16_t>);
  }
  friend bool operator==(const ChannelList&, const ChannelList&) = default;
};

struct PrivateChatOpened {
  static constexpr std::string_view kName = "PrivateChatOpened";
  std::string name;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("name", s.name);
  }
  friend bool operator==(const PrivateChatOpened&, const PrivateChatOpened&) = default;
};

struct FloatingText {
  static constexpr std::string_view kName = "FloatingText";
  std::string text;
  Position position;
  // One of the two types listed in `fields`, so a fresh message starts with a value that the form
  // names.
  core::floating_text::FloatingTextType text_type =
      core::floating_text::FloatingTextType::HitPoints;
  // With nullopt the message gives no colour, and the choice is left to whoever draws the text.
  std::optional<Rgb> color;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("text", s.text);
    f("position", s.position);
    // Player speech is the chat's, never a floating text of the server's.
    f("text_type", s.text_type,
      as::enum_list<1, core::floating_text::FloatingTextType::HitPoints,
                    core::floating_text::FloatingTextType::CreatureSay>);
    f("color", s.color);
  }
  friend bool operator==(const FloatingText&, const FloatingText&) = default;
};

struct TargetLost {
  static constexpr std::string_view kName = "TargetLost";
  // A plain 32-bit number, not an AgentId, so it does not name the agent that was lost.
  std::uint32_t seq = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("seq", s.seq);
  }
  friend bool operator==(const TargetLost&, const TargetLost&) = default;
};

// Tells who did the damage but not how much; there is no amount to read here.
struct DamagedBy {
  static constexpr std::string_view kName = "DamagedBy";
  AgentId agent_id;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
  }
  friend bool operator==(const DamagedBy&, const DamagedBy&) = default;
};

struct ShowEffect {
  static constexpr std::string_view kName = "ShowEffect";
  core::sprite::EffectId effect_id;
  Position position;
  std::vector<PositionDelta> delta;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("effect_id", s.effect_id);
    f("position", s.position);
    // The list takes what is left of the message, so no count is listed for it and no field can be
    // added after it. It has to stay the last call.
    f("delta", s.delta, as::to_end);
  }
  friend bool operator==(const ShowEffect&, const ShowEffect&) = default;
};

// Lists the two numbers directly instead of through a Health member. Both have the same type, so
// swapping their calls in `fields` would still compile and would exchange the values silently.
struct AgentLifeUpdated {
  static constexpr std::string_view kName = "AgentLifeUpdated";
  AgentId agent_id;
  std::uint32_t current = 0;
  std::uint32_t max = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("current", s.current);
    f("max", s.max);
  }
  friend bool operator==(const AgentLifeUpdated&, const AgentLifeUpdated&) = default;
};

// Has the same fields as AgentLifeUpdated, so the kind alone tells mana from life.
struct AgentManaUpdated {
  static constexpr std::string_view kName = "AgentManaUpdated";
  AgentId agent_id;
  std::uint32_t current = 0;
  std::uint32_t max = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("current", s.current);
    f("max", s.max);
  }
  friend bool operator==(const AgentManaUpdated&, const AgentManaUpdated&) = default;
};

/// Experience and every skill; skills this build does not know are dropped while decoding.
struct PlayerSkills {
  static constexpr std::string_view kName = "PlayerSkills";
  // The 64-bit type matches ExperienceUpdated, so a total above 4294967295 fits in both.
  std::uint64_t experience = 0;
  std::vector<SkillEntry> skills;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("experience", s.experience);
    // The decoded list can be shorter than the one sent, so an entry should be looked up by its
    // SkillType and not by its index.
    f("skills", s.skills, as::known_skills);
  }
  friend bool operator==(const PlayerSkills&, const PlayerSkills&) = default;
};

struct SkillUpdated {
  static constexpr std::string_view kName = "SkillUpdated";
  game_ui::skills::types::SkillType skill = game_ui::skills::types::SkillType::Level;
  game_ui::skills::types::SkillProgress progress;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The form names 0 to 7, eight skills. Dropping unknown skills belongs to the known_skills
    // form of PlayerSkills and is not asked for here.
    f("skill", s.skill, as::enum_range<0, 7>);
    f("progress", s.progress);
  }
  friend bool operator==(const SkillUpdated&, const SkillUpdated&) = default;
};

struct ExperienceUpdated {
  static constexpr std::string_view kName = "ExperienceUpdated";
  std::uint64_t experience = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("experience", s.experience);
  }
  friend bool operator==(const ExperienceUpdated&, const ExperienceUpdated&) = default;
};

struct LaunchMissile {
  static constexpr std::string_view kName = "LaunchMissile";
  Position from;
  Position to;
  core::sprite::MissileId missile_id;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // Both ends have the same type, so the order of these two calls alone decides which is which;
    // swapped, the missile would fly backwards.
    f("from", s.from);
    f("to", s.to);
    f("missile_id", s.missile_id);
  }
  friend bool operator==(const LaunchMissile&, const LaunchMissile&) = default;
};

/// The server accepted a cast; the cooldowns start now.
struct SpellCast {
  static constexpr std::string_view kName = "SpellCast";
  core::spells::SpellId spell_id = 0;
  // Both cooldowns are lengths in milliseconds, not points in time. They are separate because the
  // spell and its group can be blocked for different times: with 4000 and 1000, the group is free
  // after one second and this spell after four.
  std::uint32_t spell_cooldown_ms = 0;
  std::uint32_t group_cooldown_ms = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("spell_id", s.spell_id);
    f("spell_cooldown_ms", s.spell_cooldown_ms);
    f("group_cooldown_ms", s.group_cooldown_ms);
  }
  friend bool operator==(const SpellCast&, const SpellCast&) = default;
};

struct SpellList {
  static constexpr std::string_view kName = "SpellList";
  std::vector<core::spells::SpellInfo> spells;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The elements are walked through the Record of SpellInfo, so a new field of a spell is added
    // there and not here.
    f("spells", s.spells, as::counted<std::uint16_t>);
  }
  friend bool operator==(const SpellList&, const SpellList&) = default;
};

struct AgentSpeedUpdated {
  static constexpr std::string_view kName = "AgentSpeedUpdated";
  AgentId agent_id;
  std::uint16_t speed = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("speed", s.speed);
  }
  friend bool operator==(const AgentSpeedUpdated&, const AgentSpeedUpdated&) = default;
};

/// The player's status flags, one bit per status.
struct PlayerStatus {
  static constexpr std::string_view kName = "PlayerStatus";
  // The word is kept whole, so bits that the reader does not know arrive too. Test single bits
  // rather than comparing the number: a status of 5 has bits 0 and 2 set.
  std::uint32_t status = 0;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("status", s.status);
  }
  friend bool operator==(const PlayerStatus&, const PlayerStatus&) = default;
};

struct PlayerDied {
  static constexpr std::string_view kName = "PlayerDied";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const PlayerDied&, const PlayerDied&) = default;
};

/// A merchant's trade list.
struct Shop {
  static constexpr std::string_view kName = "Shop";
  std::string npc_name;
  std::uint64_t money = 0;
  std::vector<game_ui::shop::state::ShopOffer> offers;
  std::vector<game_ui::shop::state::ShopGoods> goods;

  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("npc_name", s.npc_name);
    f("money", s.money);
    // Each list has its own 16-bit count. The goods begin where the offers end, so these two lines
    // must keep their order.
    f("offers", s.offers, as::counted<std::uint16_t>);
    f("goods", s.goods, as::counted<std::uint16_t>);
  }
  friend bool operator==(const Shop&, const Shop&) = default;
};

// Carries no merchant's name, so it cannot tell one shop from another.
struct ShopClosed {
  static constexpr std::string_view kName = "ShopClosed";
  template <class S, class F>
  static constexpr void fields(S&, F&&) {}
  friend bool operator==(const ShopClosed&, const ShopClosed&) = default;
};

}  // namespace server

}  // namespace network::messages

// The kinds of message the development server can send, one plain struct
// each. Every kind knows its opcode and lists its fields once, in wire order,
// through `fields` (forms.hpp), which the encoder, the text form and the
// scripts walk. The members are declared in the order the text names them,
// which for two kinds (OpenContainer, SpawnAgent) is not the wire order:
// those give it as kLogOrder.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/protocol/forms.hpp"
#include "tools/devserver/protocol/server_values.hpp"
#include "tools/devserver/protocol/types.hpp"

namespace devserver::protocol {

namespace server {

// A kind without fields.
#define DEVSERVER_EMPTY_KIND(Kind, opcode)                      \
  struct Kind {                                                 \
    static constexpr std::uint8_t kOpcode = opcode;             \
    static constexpr std::string_view kName = #Kind;            \
    template <class S, class F>                                 \
    static constexpr void fields(S&, F&&) {}                    \
    friend bool operator==(const Kind&, const Kind&) = default; \
  };

// An empty kind's `fields` never calls the visitor, so it contributes no field bytes. kName is the
// macro argument turned into text, so renaming the struct renames the kind in text as well.
DEVSERVER_EMPTY_KIND(Pong, 0)
DEVSERVER_EMPTY_KIND(LoginError, 1)

struct DescribeMap {
  static constexpr std::uint8_t kOpcode = 2;
  static constexpr std::string_view kName = "DescribeMap";
  Position center;
  // Travels as its own byte next to center, which has a z of its own; nothing in this struct ties
  // the two together.
  std::uint8_t floor = 0;
  /// Rows in increasing y, x increasing within a row.
  std::vector<Tile> tiles = std::vector<Tile>(kMapTiles);
  // S is deduced, so the same list serves a const message being written and a mutable one being
  // filled.
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("center", s.center);
    f("floor", s.floor);
    // No count travels, so the list has to hold exactly kMapTiles entries. The default member
    // value already has that size: assign to its elements instead of appending. An empty tile
    // still takes two bytes, its end marker FF FF.
    f("tiles", s.tiles, as::fixed<kMapTiles>);
  }
  // Defaulted, so a new member joins the comparison by itself, whereas it travels only once it is
  // added to `fields`.
  friend bool operator==(const DescribeMap&, const DescribeMap&) = default;
};

// Carries one tile in full, not a difference. With two entries the fields take 13 bytes: 5 for the
// position, 3 for each entry and 2 for the end marker. An empty tile sends the marker alone.
struct TileUpdated {
  static constexpr std::uint8_t kOpcode = 3;
  static constexpr std::string_view kName = "TileUpdated";
  Position position;
  Tile items;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
    f("items", s.items);
  }
  friend bool operator==(const TileUpdated&, const TileUpdated&) = default;
};

struct PlayerWalkAck {
  static constexpr std::uint8_t kOpcode = 4;
  static constexpr std::string_view kName = "PlayerWalkAck";
  Position position;
  // Groups are not counted; a floor byte of 0xFF ends them, so no group may use 0xFF as its floor.
  // With no groups the field is that single byte.
  std::vector<FloorTiles> tiles;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
    f("tiles", s.tiles, as::floor_groups);
  }
  friend bool operator==(const PlayerWalkAck&, const PlayerWalkAck&) = default;
};

// Five bytes of fields: x = 100, y = 200, z = 7 travels as 64 00 C8 00 07.
struct PlayerPosition {
  static constexpr std::uint8_t kOpcode = 5;
  static constexpr std::string_view kName = "PlayerPosition";
  Position position;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("position", s.position);
  }
  friend bool operator==(const PlayerPosition&, const PlayerPosition&) = default;
};

struct DescribePlayer {
  static constexpr std::uint8_t kOpcode = 6;
  static constexpr std::string_view kName = "DescribePlayer";
  std::uint16_t agent_id = 0;
  Position position;
  Facing facing = Facing::South;
  // Its length moves everything after it. The name field starts 8 bytes into the fields, so for
  // "Ann" (2 count bytes and 3 letters) level starts at 13.
  std::string name;
  std::uint16_t level = 0;
  Points health;
  Points mana;
  Outfit outfit;
  std::uint16_t speed = 0;
  std::uint32_t capacity = 0;
  // The ten slots below are told apart by their place in `fields` alone, since no slot number
  // travels. Each takes two bytes whether filled or empty, 20 in all, so swapping two lines there
  // would swap the items without any decoding error.
  OptionalItem inventory_head;
  OptionalItem inventory_amulet;
  OptionalItem inventory_backpack;
  OptionalItem inventory_chest;
  OptionalItem inventory_right_hand;
  OptionalItem inventory_left_hand;
  OptionalItem inventory_legs;
  OptionalItem inventory_feet;
  OptionalItem inventory_ring;
  OptionalItem inventory_trinket;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("position", s.position);
    f("facing", s.facing);
    f("name", s.name);
    f("level", s.level);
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

// The text comes first and brings its own count, so the type byte is found only after reading it:
// "Hi" gives 02 00 48 69, then the type.
struct TextMessage {
  static constexpr std::uint8_t kOpcode = 7;
  static constexpr std::string_view kName = "TextMessage";
  std::string text;
  TextType message_type = TextType::ServerMessage;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("text", s.text);
    f("message_type", s.message_type);
  }
  friend bool operator==(const TextMessage&, const TextMessage&) = default;
};

struct OpenContainer {
  static constexpr std::uint8_t kOpcode = 8;
  static constexpr std::string_view kName = "OpenContainer";
  std::uint16_t container_id = 0;
  /// At most 255 bytes: its count is one byte.
  std::string title;
  // Ended by the 0xFFFF marker instead of a count, so no entry may have that id.
  std::vector<ItemEntry> items;
  std::uint8_t capacity = 0;
  bool has_parent = false;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // Wire order differs from the members above: capacity and has_parent go ahead of the title.
    // Moving a line here changes the bytes; moving a member does not.
    f("container_id", s.container_id);
    f("capacity", s.capacity);
    f("has_parent", s.has_parent);
    // ByteWriter::short_string clears ok() for a longer title, and its count byte would then be
    // wrong: 256 bytes would be announced as 0.
    f("title", s.title, as::short_string);
    f("items", s.items);
  }
  // Holds the same five names as `fields`, in text order. A field added, removed or renamed there
  // has to be changed here too, along with the array size.
  static constexpr std::array<std::string_view, 5> kLogOrder{"container_id", "title", "items",
                                                             "capacity", "has_parent"};
  friend bool operator==(const OpenContainer&, const OpenContainer&) = default;
};

// Repeats only the id and the entries; title, capacity and has_parent travel in OpenContainer
// alone. An emptied container is 4 bytes of fields: the id and the end marker.
struct UpdateContainer {
  static constexpr std::uint8_t kOpcode = 9;
  static constexpr std::string_view kName = "UpdateContainer";
  std::uint16_t container_id = 0;
  std::vector<ItemEntry> items;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("container_id", s.container_id);
    f("items", s.items);
  }
  friend bool operator==(const UpdateContainer&, const UpdateContainer&) = default;
};

struct ContainerClosed {
  static constexpr std::uint8_t kOpcode = 10;
  static constexpr std::string_view kName = "ContainerClosed";
  // Same width as the id in OpenContainer and in the client's CloseContainer, so an id fits all of
  // them unchanged.
  std::uint16_t container_id = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("container_id", s.container_id);
  }
  friend bool operator==(const ContainerClosed&, const ContainerClosed&) = default;
};

// Has no fields, so the refusal names neither a tile nor a reason.
DEVSERVER_EMPTY_KIND(PlayerWalkDenied, 11)

/// One equipment slot changed. (Spelt as the protocol spells it.)
struct IventorySlotUpdated {
  static constexpr std::uint8_t kOpcode = 12;
  static constexpr std::string_view kName = "IventorySlotUpdated";
  // Sent as the enumeration's number in one byte. DescribePlayer needs no such byte because it
  // sends every slot in a fixed order.
  Slot slot = Slot::Head;
  // An emptied slot leaves this absent, which travels as FF FF; an item id of 0 is a value, not an
  // empty slot.
  OptionalItem item_id;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("slot", s.slot);
    f("item_id", s.item_id);
  }
  friend bool operator==(const IventorySlotUpdated&, const IventorySlotUpdated&) = default;
};

struct PlayerCapacityUpdated {
  static constexpr std::uint8_t kOpcode = 13;
  static constexpr std::string_view kName = "PlayerCapacityUpdated";
  // Four bytes, the same width as DescribePlayer::capacity.
  std::uint32_t capacity = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("capacity", s.capacity);
  }
  friend bool operator==(const PlayerCapacityUpdated&, const PlayerCapacityUpdated&) = default;
};

struct AgentChangedDirection {
  static constexpr std::uint8_t kOpcode = 14;
  static constexpr std::string_view kName = "AgentChangedDirection";
  std::uint16_t agent_id = 0;
  // A Facing, not the WalkDirection that MoveAgent uses: the two are separate enumerations, so
  // their wire numbers should not be taken as interchangeable.
  Facing facing = Facing::South;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
    f("facing", s.facing);
  }
  friend bool operator==(const AgentChangedDirection&, const AgentChangedDirection&) = default;
};

// Only the id travels, so the receiver has to find the creature's tile by itself.
struct RemoveAgent {
  static constexpr std::uint8_t kOpcode = 15;
  static constexpr std::string_view kName = "RemoveAgent";
  std::uint16_t agent_id = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
  }
  friend bool operator==(const RemoveAgent&, const RemoveAgent&) = default;
};

// No destination travels: it follows from `from` and the direction. The fields take 9 bytes: id 2,
// direction 1, position 5, stack 1.
struct MoveAgent {
  static constexpr std::uint8_t kOpcode = 16;
  static constexpr std::string_view kName = "MoveAgent";
  std::uint16_t agent_id = 0;
  WalkDirection direction = WalkDirection::North;
  /// The tile the creature leaves.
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

struct SpawnAgent {
  static constexpr std::uint8_t kOpcode = 17;
  static constexpr std::string_view kName = "SpawnAgent";
  std::uint16_t agent_id = 0;
  Outfit outfit;
  Position position;
  Facing facing = Facing::South;
  std::string name;
  // A single u32 with no maximum beside it; AgentLifeUpdated is the kind that carries both current
  // and maximum.
  std::uint32_t health = 0;
  std::uint16_t speed = 0;
  AgentKind kind = AgentKind::Creature;
  std::uint8_t stack = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The outfit travels after the health, although it is the second member and the second name in
    // the text.
    f("agent_id", s.agent_id);
    f("position", s.position);
    f("facing", s.facing);
    f("name", s.name);
    f("health", s.health);
    f("outfit", s.outfit);
    f("speed", s.speed);
    f("kind", s.kind);
    f("stack", s.stack);
  }
  // Lists the nine names of `fields` with outfit moved up to second place. Both lists must keep
  // the same names.
  static constexpr std::array<std::string_view, 9> kLogOrder{
      "agent_id", "outfit", "position", "facing", "name", "health", "speed", "kind", "stack"};
  friend bool operator==(const SpawnAgent&, const SpawnAgent&) = default;
};

// Gives the position outright where MoveAgent gives a start and a direction, so it can express a
// move of any distance. The fields take 8 bytes.
struct TeleportAgent {
  static constexpr std::uint8_t kOpcode = 18;
  static constexpr std::string_view kName = "TeleportAgent";
  std::uint16_t agent_id = 0;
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

struct ChatMessage {
  static constexpr std::uint8_t kOpcode = 19;
  static constexpr std::string_view kName = "ChatMessage";
  std::string author;
  ChatType message_type = ChatType::Local;
  // Travels whatever the message type is, as 0 unless set. The client's SayTarget differs: there a
  // channel is present only for ChatType::Channel.
  std::uint16_t channel = 0;
  std::optional<Position> position;
  std::string text;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("author", s.author);
    f("message_type", s.message_type);
    f("channel", s.channel);
    // A presence byte, then the position if there is one: 1 byte or 6. The text after it therefore
    // has no fixed offset.
    f("position", s.position);
    f("text", s.text);
  }
  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};

struct ChannelList {
  static constexpr std::uint8_t kOpcode = 20;
  static constexpr std::string_view kName = "ChannelList";
  std::vector<Channel> channels;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The u16 count allows up to 65535 channels; an empty list is just 00 00.
    f("channels", s.channels, as::counted<std::uint16_t>);
  }
  friend bool operator==(const ChannelList&, const ChannelList&) = default;
};

struct PrivateChatOpened {
  static constexpr std::uint8_t kOpcode = 21;
  static constexpr std::string_view kName = "PrivateChatOpened";
  std::string name;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // Sent with a u16 byte count, unlike the name in the client's OpenPmChat, which runs to the
    // end of the body.
    f("name", s.name);
  }
  friend bool operator==(const PrivateChatOpened&, const PrivateChatOpened&) = default;
};

struct FloatingText {
  static constexpr std::uint8_t kOpcode = 22;
  static constexpr std::string_view kName = "FloatingText";
  std::string text;
  Position position;
  FloatingType text_type = FloatingType::HitPoints;
  // Absent is distinct from black: without a colour only the presence byte travels, while a colour
  // of zeros follows a presence byte.
  std::optional<Rgb> color;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("text", s.text);
    f("position", s.position);
    f("text_type", s.text_type);
    f("color", s.color);
  }
  friend bool operator==(const FloatingText&, const FloatingText&) = default;
};

struct TargetLost {
  static constexpr std::uint8_t kOpcode = 23;
  static constexpr std::string_view kName = "TargetLost";
  // As wide as the seq of the client's SetTarget, so any number received there can be sent here
  // without loss.
  std::uint32_t seq = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("seq", s.seq);
  }
  friend bool operator==(const TargetLost&, const TargetLost&) = default;
};

// Current and maximum points of a creature; the layout is shared by two kinds.
#define DEVSERVER_POINTS_KIND(Kind, opcode)                     \
  struct Kind {                                                 \
    static constexpr std::uint8_t kOpcode = opcode;             \
    static constexpr std::string_view kName = #Kind;            \
    std::uint16_t agent_id = 0;                                 \
    std::uint32_t current = 0;                                  \
    std::uint32_t max = 0;                                      \
    template <class S, class F>                                 \
    static constexpr void fields(S& s, F&& f) {                 \
      f("agent_id", s.agent_id);                                \
      f("current", s.current);                                  \
      f("max", s.max);                                          \
    }                                                           \
    friend bool operator==(const Kind&, const Kind&) = default; \
  };

// Ten bytes of fields: the id in 2, then current and max in 4 each. Both values are sent as they
// are; the struct does not hold current down to max.
DEVSERVER_POINTS_KIND(AgentLifeUpdated, 24)

struct ShowEffect {
  static constexpr std::uint8_t kOpcode = 25;
  static constexpr std::string_view kName = "ShowEffect";
  std::uint16_t effect_id = 0;
  Position position;
  std::vector<Delta> delta;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("effect_id", s.effect_id);
    f("position", s.position);
    // Has neither count nor end marker, so it must stay the last field: anything listed after it
    // would be read as further entries. An empty list adds no bytes, leaving 7 for the id and the
    // position.
    f("delta", s.delta, as::to_end);
  }
  friend bool operator==(const ShowEffect&, const ShowEffect&) = default;
};

struct LaunchMissile {
  static constexpr std::uint8_t kOpcode = 26;
  static constexpr std::string_view kName = "LaunchMissile";
  Position from;
  Position to;
  std::uint16_t missile_id = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // Start and end have the same type and size, so exchanging these two lines would still decode
    // and merely reverse the flight. The fields take 12 bytes.
    f("from", s.from);
    f("to", s.to);
    f("missile_id", s.missile_id);
  }
  friend bool operator==(const LaunchMissile&, const LaunchMissile&) = default;
};

// Laid out like AgentLifeUpdated, so the opcode is what tells a mana update from a life update on
// the wire.
DEVSERVER_POINTS_KIND(AgentManaUpdated, 27)

struct PlayerSkills {
  static constexpr std::uint8_t kOpcode = 28;
  static constexpr std::string_view kName = "PlayerSkills";
  std::uint64_t experience = 0;
  std::vector<SkillEntry> skills;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("experience", s.experience);
    // One count byte here, so at most 255 entries; the spell and channel lists use two. Changing
    // the form's type changes the wire layout.
    f("skills", s.skills, as::counted<std::uint8_t>);
  }
  friend bool operator==(const PlayerSkills&, const PlayerSkills&) = default;
};

struct SkillUpdated {
  static constexpr std::uint8_t kOpcode = 29;
  static constexpr std::string_view kName = "SkillUpdated";
  // Goes ahead of the progress, which does not have to name the skill itself. The default is a
  // real skill, so forgetting to set it sends a valid message about Level.
  Skill skill = Skill::Level;
  SkillProgress progress;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("skill", s.skill);
    f("progress", s.progress);
  }
  friend bool operator==(const SkillUpdated&, const SkillUpdated&) = default;
};

// The eight bytes match the width of PlayerSkills::experience: 300 travels as 2C 01 followed by
// six zero bytes.
struct ExperienceUpdated {
  static constexpr std::uint8_t kOpcode = 30;
  static constexpr std::string_view kName = "ExperienceUpdated";
  std::uint64_t experience = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("experience", s.experience);
  }
  friend bool operator==(const ExperienceUpdated&, const ExperienceUpdated&) = default;
};

struct SpellCast {
  static constexpr std::uint8_t kOpcode = 31;
  static constexpr std::string_view kName = "SpellCast";
  std::uint16_t spell_id = 0;
  // Both cooldowns are lengths in milliseconds, not points in time: 1500 travels as DC 05 00 00.
  // They are separate fields, so either may be the longer one.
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
  static constexpr std::uint8_t kOpcode = 32;
  static constexpr std::string_view kName = "SpellList";
  std::vector<Spell> spells;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The count is a number of spells, not of bytes, so a reader has to decode each entry to find
    // the end.
    f("spells", s.spells, as::counted<std::uint16_t>);
  }
  friend bool operator==(const SpellList&, const SpellList&) = default;
};

struct AgentSpeedUpdated {
  static constexpr std::uint8_t kOpcode = 33;
  static constexpr std::string_view kName = "AgentSpeedUpdated";
  std::uint16_t agent_id = 0;
  std::uint16_t speed = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // Two u16 values in a row: swapping these lines would still compile and decode, with id and
    // speed exchanged.
    f("agent_id", s.agent_id);
    f("speed", s.speed);
  }
  friend bool operator==(const AgentSpeedUpdated&, const AgentSpeedUpdated&) = default;
};

struct PlayerStatus {
  static constexpr std::uint8_t kOpcode = 34;
  static constexpr std::string_view kName = "PlayerStatus";
  /// One bit per status.
  std::uint32_t status = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    // The whole mask travels at once, so a sender includes every bit that is to be set, not just a
    // changed one. Bits 0 and 3 together make 9, sent as 09 00 00 00.
    f("status", s.status);
  }
  friend bool operator==(const PlayerStatus&, const PlayerStatus&) = default;
};

struct DamagedBy {
  static constexpr std::uint8_t kOpcode = 35;
  static constexpr std::string_view kName = "DamagedBy";
  // Names the creature only; no amount of damage is carried.
  std::uint16_t agent_id = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("agent_id", s.agent_id);
  }
  friend bool operator==(const DamagedBy&, const DamagedBy&) = default;
};

// Without fields, so nothing about the death itself travels.
DEVSERVER_EMPTY_KIND(PlayerDied, 36)

struct Shop {
  static constexpr std::uint8_t kOpcode = 37;
  static constexpr std::string_view kName = "Shop";
  std::string npc_name;
  // Eight bytes wide, between the name and the lists, so its offset depends on the length of the
  // name.
  std::uint64_t money = 0;
  std::vector<ShopOffer> offers;
  std::vector<ShopGoods> goods;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("npc_name", s.npc_name);
    f("money", s.money);
    // Each list has its own count, and the goods begin right where the last offer ends. An empty
    // list must still send its 00 00, or the next count would be taken for this one.
    f("offers", s.offers, as::counted<std::uint16_t>);
    f("goods", s.goods, as::counted<std::uint16_t>);
  }
  friend bool operator==(const Shop&, const Shop&) = default;
};

// Opcodes are numbered separately for each direction: 38 here is unrelated to the client's
// CloseShop, which is 21.
DEVSERVER_EMPTY_KIND(ShopClosed, 38)

#undef DEVSERVER_EMPTY_KIND
#undef DEVSERVER_POINTS_KIND

}  // namespace server

}  // namespace devserver::protocol

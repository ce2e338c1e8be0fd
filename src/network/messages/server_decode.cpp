// Decoding of server message bodies, one layout per opcode, fields in wire order.
#include <algorithm>
#include <array>

#include "logging.hpp"
#include "network/messages/server.hpp"

namespace network::messages {

namespace {

using namespace server;
using core::floating_text::FloatingTextType;
using core::text::ChatMessageType;
using core::text::TextMessageType;
using game_ui::skills::types::SkillProgress;
using game_ui::skills::types::SkillType;

// Carries the first error out of a layout. It never leaves decode_message, which turns it
// back into a value; the layouts then read as the wire does, one field per line.
struct Failure {
  MessageDecodeError error;
};

class Fields {
 public:
  explicit Fields(Reader& reader) : reader_(reader) {}

  template <class T>
  T get(std::expected<T, MessageDecodeError> value) {
    if (!value) throw Failure{value.error()};
    return std::move(*value);
  }

  [[noreturn]] void wrong_sequence() { throw Failure{MessageDecodeError::wrong_sequence()}; }

  std::uint8_t u8() { return get(reader_.read_u8()); }
  std::uint16_t u16() { return get(reader_.read_u16()); }
  std::uint32_t u32() { return get(reader_.read_u32()); }
  std::uint64_t u64() { return get(reader_.read_u64()); }
  Position position() { return get(reader_.read_position()); }
  AgentId agent_id() { return AgentId{u16()}; }

  /// A u16 byte count, then that many bytes of text.
  std::string string() {
    const std::uint16_t n = u16();
    return get(reader_.read_string(n));
  }
  /// A one-byte count, then that many bytes of text.
  std::string short_string() {
    const std::uint8_t n = u8();
    return get(reader_.read_string(n));
  }
  /// 0 is false, anything else true.
  bool flag() { return u8() != 0; }
  /// 0 false, 1 true, anything else an error.
  bool strict_bool() {
    const std::uint8_t b = u8();
    if (b > 1) wrong_sequence();
    return b == 1;
  }
  /// A byte that must lie in [first, first + count); gives its index from `first`.
  std::uint8_t ranged(std::uint8_t first, std::uint8_t count) {
    const std::uint8_t b = u8();
    if (b < first || b - first >= count) wrong_sequence();
    return static_cast<std::uint8_t>(b - first);
  }

  Tile tile() { return get(decode_tile(reader_)); }
  /// Reads a tile into `tile`, which must be empty.
  void tile_into(Tile& tile) {
    if (auto done = decode_tile_into(reader_, tile); !done) throw Failure{done.error()};
  }
  std::vector<ItemEntry> items() { return get(decode_items(reader_)); }
  WalkingDirection direction() { return get(decode_direction(reader_)); }
  FacingDirection facing() { return get(decode_facing(reader_)); }
  std::optional<Rgb> optional_color() { return get(decode_optional_color(reader_)); }
  std::optional<Position> optional_position() { return get(decode_optional_position(reader_)); }
  std::optional<ItemId> optional_item_id() { return get(decode_optional_item_id(reader_)); }
  std::vector<PositionDelta> position_delta() { return get(decode_position_delta(reader_)); }

  Outfit outfit() {
    Outfit outfit;
    outfit.first = core::sprite::OutfitId{u16()};
    outfit.second.head = u8();
    outfit.second.body = u8();
    outfit.second.legs = u8();
    outfit.second.feet = u8();
    return outfit;
  }

  /// Room to reserve for `count` entries of at least `min_size` bytes: never more than the
  /// body can hold, whatever count the server claims.
  std::size_t reserve_for(std::size_t count, std::size_t min_size) const {
    return std::min(count, reader_.remaining() / min_size);
  }

 private:
  Reader& reader_;
};

ServerMessage player_walk_ack(Fields& f) {
  PlayerWalkAck m;
  m.position = f.position();
  for (;;) {
    const std::uint8_t floor = f.u8();
    if (floor == 0xFF) break;
    const std::uint8_t n = f.u8();
    std::vector<Tile> tiles;
    tiles.reserve(f.reserve_for(n, 2));
    for (std::uint8_t i = 0; i < n; ++i) f.tile_into(tiles.emplace_back());
    m.tiles.emplace_back(floor, std::move(tiles));
  }
  return m;
}

ServerMessage describe_player(Fields& f) {
  DescribePlayer m;
  m.agent_id = f.agent_id();
  m.position = f.position();
  m.facing = f.facing();
  m.name = f.string();
  m.level = f.u16();
  m.health.current = f.u32();
  m.health.max = f.u32();
  m.mana.current = f.u32();
  m.mana.max = f.u32();
  m.outfit = f.outfit();
  m.speed = f.u16();
  m.capacity = f.u32();
  m.inventory_head = f.optional_item_id();
  m.inventory_amulet = f.optional_item_id();
  m.inventory_backpack = f.optional_item_id();
  m.inventory_chest = f.optional_item_id();
  m.inventory_right_hand = f.optional_item_id();
  m.inventory_left_hand = f.optional_item_id();
  m.inventory_legs = f.optional_item_id();
  m.inventory_feet = f.optional_item_id();
  m.inventory_ring = f.optional_item_id();
  m.inventory_trinket = f.optional_item_id();
  return m;
}

ServerMessage describe_map(Fields& f) {
  DescribeMap m;
  m.center = f.position();
  m.floor = f.u8();
  // Value-initialised (every slot empty), then read in place.
  m.tiles.resize(kMapTiles);
  for (Tile& tile : m.tiles) f.tile_into(tile);
  return m;
}

ServerMessage open_container(Fields& f) {
  OpenContainer m;
  m.container_id = ContainerId{f.u16()};
  m.capacity = f.u8();
  m.has_parent = f.flag();
  m.title = f.short_string();
  m.items = f.items();
  return m;
}

ServerMessage inventory_slot_updated(Fields& f) {
  IventorySlotUpdated m;
  auto slot = items::item::slot_from_id(f.u8());
  if (!slot) f.wrong_sequence();
  m.slot = *slot;
  m.item_id = f.optional_item_id();
  return m;
}

ServerMessage spawn_agent(Fields& f) {
  SpawnAgent m;
  m.agent_id = f.agent_id();
  m.position = f.position();
  m.facing = f.facing();
  m.name = f.string();
  m.health = f.u32();
  m.outfit = f.outfit();
  m.speed = f.u16();
  m.kind = static_cast<AgentKind>(f.ranged(0, 3));
  m.stack = f.u8();
  return m;
}

ServerMessage chat_message(Fields& f) {
  ChatMessage m;
  m.author = f.string();
  m.message_type = static_cast<ChatMessageType>(f.ranged(1, 3));
  m.channel = f.u16();
  m.position = f.optional_position();
  m.text = f.string();
  return m;
}

ServerMessage channel_list(Fields& f) {
  ChannelList m;
  const std::uint16_t n = f.u16();
  m.channels.reserve(f.reserve_for(n, 4));
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::uint16_t id = f.u16();
    m.channels.emplace_back(id, f.string());
  }
  return m;
}

ServerMessage floating_text(Fields& f) {
  FloatingText m;
  m.text = f.string();
  m.position = f.position();
  // Only hit points (1) and creature speech (2) come from the server; player speech is the
  // chat's, so 3 is as wrong as any other value.
  switch (f.u8()) {
    case 1: m.text_type = FloatingTextType::HitPoints; break;
    case 2: m.text_type = FloatingTextType::CreatureSay; break;
    default: f.wrong_sequence();
  }
  m.color = f.optional_color();
  return m;
}

ServerMessage player_skills(Fields& f) {
  constexpr std::uint8_t kKnownSkills = 7;
  PlayerSkills m;
  m.experience = f.u64();
  const std::uint8_t n = f.u8();
  for (std::uint8_t i = 0; i < n; ++i) {
    const std::uint8_t type = f.u8();
    SkillProgress progress;
    progress.level = f.u16();
    progress.percent_bp = f.u16();
    // A newer server may know more skills; skipping them keeps the client playable.
    if (type >= kKnownSkills) {
      logging::logger("network::messages")
          ->warn("ignoring a skill id this build does not know: {}", type);
      continue;
    }
    m.skills.emplace_back(static_cast<SkillType>(type), progress);
  }
  return m;
}

ServerMessage spell_list(Fields& f) {
  SpellList m;
  const std::uint16_t n = f.u16();
  m.spells.reserve(f.reserve_for(n, 12));
  for (std::uint16_t i = 0; i < n; ++i) {
    core::spells::SpellInfo spell;
    spell.id = f.u16();
    spell.name = f.string();
    spell.words = f.string();
    spell.level = f.u16();
    spell.icon = f.u16();
    spell.aimable = f.strict_bool();
    spell.group = static_cast<core::spells::SpellGroup>(f.ranged(0, 3));
    m.spells.push_back(std::move(spell));
  }
  return m;
}

ServerMessage shop(Fields& f) {
  Shop m;
  m.npc_name = f.string();
  m.money = f.u64();
  const std::uint16_t offers = f.u16();
  m.offers.reserve(f.reserve_for(offers, 15));
  for (std::uint16_t i = 0; i < offers; ++i) {
    game_ui::shop::state::ShopOffer offer;
    offer.item_id = ItemId{f.u16()};
    offer.subtype = f.u8();
    offer.weight = f.u32();
    offer.buy = f.u32();
    offer.sell = f.u32();
    m.offers.push_back(offer);
  }
  const std::uint16_t goods = f.u16();
  m.goods.reserve(f.reserve_for(goods, 5));
  for (std::uint16_t i = 0; i < goods; ++i) {
    game_ui::shop::state::ShopGoods entry;
    entry.item_id = f.u16();
    entry.subtype = f.u8();
    entry.count = f.u16();
    m.goods.push_back(entry);
  }
  return m;
}

using Layout = ServerMessage (*)(Fields&);

// Indexed by opcode.
constexpr std::array<Layout, kLastServerOpcode + 1> kLayouts{
    /* 0 */ [](Fields&) -> ServerMessage { return Pong{}; },
    /* 1 */ [](Fields&) -> ServerMessage { return LoginError{}; },
    /* 2 */ describe_map,
    /* 3 */
    [](Fields& f) -> ServerMessage {
      TileUpdated m;
      m.position = f.position();
      f.tile_into(m.items);
      return m;
    },
    /* 4 */ player_walk_ack,
    /* 5 */ [](Fields& f) -> ServerMessage { return PlayerPosition{f.position()}; },
    /* 6 */ describe_player,
    /* 7 */
    [](Fields& f) -> ServerMessage {
      TextMessage m;
      m.text = f.string();
      m.message_type = static_cast<TextMessageType>(f.ranged(1, 3));
      return m;
    },
    /* 8 */ open_container,
    /* 9 */
    [](Fields& f) -> ServerMessage {
      UpdateContainer m;
      m.container_id = ContainerId{f.u16()};
      m.items = f.items();
      return m;
    },
    /* 10 */ [](Fields& f) -> ServerMessage { return ContainerClosed{ContainerId{f.u16()}}; },
    /* 11 */ [](Fields&) -> ServerMessage { return PlayerWalkDenied{}; },
    /* 12 */ inventory_slot_updated,
    /* 13 */ [](Fields& f) -> ServerMessage { return PlayerCapacityUpdated{f.u32()}; },
    /* 14 */
    [](Fields& f) -> ServerMessage {
      AgentChangedDirection m;
      m.agent_id = f.agent_id();
      m.facing = f.facing();
      return m;
    },
    /* 15 */ [](Fields& f) -> ServerMessage { return RemoveAgent{f.agent_id()}; },
    /* 16 */
    [](Fields& f) -> ServerMessage {
      MoveAgent m;
      m.agent_id = f.agent_id();
      m.direction = f.direction();
      m.from = f.position();
      m.stack = f.u8();
      return m;
    },
    /* 17 */ spawn_agent,
    /* 18 */
    [](Fields& f) -> ServerMessage {
      TeleportAgent m;
      m.agent_id = f.agent_id();
      m.position = f.position();
      m.stack = f.u8();
      return m;
    },
    /* 19 */ chat_message,
    /* 20 */ channel_list,
    /* 21 */ [](Fields& f) -> ServerMessage { return PrivateChatOpened{f.string()}; },
    /* 22 */ floating_text,
    /* 23 */ [](Fields& f) -> ServerMessage { return TargetLost{f.u32()}; },
    /* 24 */
    [](Fields& f) -> ServerMessage {
      AgentLifeUpdated m;
      m.agent_id = f.agent_id();
      m.current = f.u32();
      m.max = f.u32();
      return m;
    },
    /* 25 */
    [](Fields& f) -> ServerMessage {
      ShowEffect m;
      m.effect_id = core::sprite::EffectId{f.u16()};
      m.position = f.position();
      m.delta = f.position_delta();
      return m;
    },
    /* 26 */
    [](Fields& f) -> ServerMessage {
      LaunchMissile m;
      m.from = f.position();
      m.to = f.position();
      m.missile_id = core::sprite::MissileId{f.u16()};
      return m;
    },
    /* 27 */
    [](Fields& f) -> ServerMessage {
      AgentManaUpdated m;
      m.agent_id = f.agent_id();
      m.current = f.u32();
      m.max = f.u32();
      return m;
    },
    /* 28 */ player_skills,
    /* 29 */
    [](Fields& f) -> ServerMessage {
      SkillUpdated m;
      m.skill = static_cast<SkillType>(f.ranged(0, 7));
      m.progress.level = f.u16();
      m.progress.percent_bp = f.u16();
      return m;
    },
    /* 30 */ [](Fields& f) -> ServerMessage { return ExperienceUpdated{f.u64()}; },
    /* 31 */
    [](Fields& f) -> ServerMessage {
      SpellCast m;
      m.spell_id = f.u16();
      m.spell_cooldown_ms = f.u32();
      m.group_cooldown_ms = f.u32();
      return m;
    },
    /* 32 */ spell_list,
    /* 33 */
    [](Fields& f) -> ServerMessage {
      AgentSpeedUpdated m;
      m.agent_id = f.agent_id();
      m.speed = f.u16();
      return m;
    },
    /* 34 */ [](Fields& f) -> ServerMessage { return PlayerStatus{f.u32()}; },
    /* 35 */ [](Fields& f) -> ServerMessage { return DamagedBy{f.agent_id()}; },
    /* 36 */ [](Fields&) -> ServerMessage { return PlayerDied{}; },
    /* 37 */ shop,
    /* 38 */ [](Fields&) -> ServerMessage { return ShopClosed{}; },
};

}  // namespace

std::expected<ServerMessage, MessageDecodeError> decode_message(
    std::span<const std::uint8_t> body) {
  if (body.empty()) return std::unexpected(MessageDecodeError::payload_ended(1));
  const std::uint8_t opcode = body[0];
  if (opcode > kLastServerOpcode) return std::unexpected(MessageDecodeError::wrong_sequence());
  Reader reader(body.subspan(1));
  Fields fields(reader);
  try {
    ServerMessage message = kLayouts[opcode](fields);
    if (reader.remaining() > 0) {
      return std::unexpected(MessageDecodeError::unread_bytes(reader.remaining()));
    }
    return message;
  } catch (const Failure& failure) {
    return std::unexpected(failure.error);
  }
}

}  // namespace network::messages

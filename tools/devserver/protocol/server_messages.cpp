#include "tools/devserver/protocol/server_messages.hpp"

#include <fmt/format.h>

namespace devserver::protocol {

namespace server {

namespace {

void write_enum(ByteWriter& w, auto value) { w.u8(static_cast<std::uint8_t>(value)); }

void write_outfit(ByteWriter& w, const Outfit& o) {
  w.u16(o.id);
  w.u8(o.head);
  w.u8(o.body);
  w.u8(o.legs);
  w.u8(o.feet);
}

}  // namespace

void DescribeMap::encode(ByteWriter& w) const {
  w.position(center);
  w.u8(floor);
  for (const Tile& tile : tiles) w.items(tile);
}

void TileUpdated::encode(ByteWriter& w) const {
  w.position(position);
  w.items(items);
}

void PlayerWalkAck::encode(ByteWriter& w) const {
  w.position(position);
  for (const FloorTiles& group : tiles) {
    w.u8(group.floor);
    w.count8(group.tiles.size());
    for (const Tile& tile : group.tiles) w.items(tile);
  }
  w.u8(0xFF);
}

void DescribePlayer::encode(ByteWriter& w) const {
  w.u16(agent_id);
  w.position(position);
  write_enum(w, facing);
  w.string(name);
  w.u16(level);
  w.u32(health.current);
  w.u32(health.max);
  w.u32(mana.current);
  w.u32(mana.max);
  write_outfit(w, outfit);
  w.u16(speed);
  w.u32(capacity);
  for (const OptionalItem* slot :
       {&inventory_head, &inventory_amulet, &inventory_backpack, &inventory_chest,
        &inventory_right_hand, &inventory_left_hand, &inventory_legs, &inventory_feet,
        &inventory_ring, &inventory_trinket}) {
    w.optional_item(*slot);
  }
}

void TextMessage::encode(ByteWriter& w) const {
  w.string(text);
  write_enum(w, message_type);
}

void OpenContainer::encode(ByteWriter& w) const {
  w.u16(container_id);
  w.u8(capacity);
  w.u8(has_parent ? 1 : 0);
  w.short_string(title);
  w.items(items);
}

void UpdateContainer::encode(ByteWriter& w) const {
  w.u16(container_id);
  w.items(items);
}

void IventorySlotUpdated::encode(ByteWriter& w) const {
  write_enum(w, slot);
  w.optional_item(item_id);
}

void AgentChangedDirection::encode(ByteWriter& w) const {
  w.u16(agent_id);
  write_enum(w, facing);
}

void MoveAgent::encode(ByteWriter& w) const {
  w.u16(agent_id);
  write_enum(w, direction);
  w.position(from);
  w.u8(stack);
}

void SpawnAgent::encode(ByteWriter& w) const {
  w.u16(agent_id);
  w.position(position);
  write_enum(w, facing);
  w.string(name);
  w.u32(health);
  write_outfit(w, outfit);
  w.u16(speed);
  write_enum(w, kind);
  w.u8(stack);
}

void TeleportAgent::encode(ByteWriter& w) const {
  w.u16(agent_id);
  w.position(position);
  w.u8(stack);
}

void ChatMessage::encode(ByteWriter& w) const {
  w.string(author);
  write_enum(w, message_type);
  w.u16(channel);
  w.u8(position ? 1 : 0);
  if (position) w.position(*position);
  w.string(text);
}

void ChannelList::encode(ByteWriter& w) const {
  w.count16(channels.size());
  for (const Channel& c : channels) {
    w.u16(c.id);
    w.string(c.name);
  }
}

void FloatingText::encode(ByteWriter& w) const {
  w.string(text);
  w.position(position);
  write_enum(w, text_type);
  w.u8(color ? 1 : 0);
  if (color) {
    w.u8(color->red);
    w.u8(color->green);
    w.u8(color->blue);
  }
}

void ShowEffect::encode(ByteWriter& w) const {
  w.u16(effect_id);
  w.position(position);
  for (const auto& [dx, dy] : delta) {
    w.i8(dx);
    w.i8(dy);
  }
}

void LaunchMissile::encode(ByteWriter& w) const {
  w.position(from);
  w.position(to);
  w.u16(missile_id);
}

void PlayerSkills::encode(ByteWriter& w) const {
  w.u64(experience);
  w.count8(skills.size());
  for (const SkillEntry& s : skills) {
    write_enum(w, s.skill);
    w.u16(s.progress.level);
    w.u16(s.progress.percent_bp);
  }
}

void SkillUpdated::encode(ByteWriter& w) const {
  write_enum(w, skill);
  w.u16(progress.level);
  w.u16(progress.percent_bp);
}

void SpellCast::encode(ByteWriter& w) const {
  w.u16(spell_id);
  w.u32(spell_cooldown_ms);
  w.u32(group_cooldown_ms);
}

void SpellList::encode(ByteWriter& w) const {
  w.count16(spells.size());
  for (const Spell& s : spells) {
    w.u16(s.id);
    w.string(s.name);
    w.string(s.words);
    w.u16(s.level);
    w.u16(s.icon);
    w.u8(s.aimable ? 1 : 0);
    write_enum(w, s.group);
  }
}

void Shop::encode(ByteWriter& w) const {
  w.string(npc_name);
  w.u64(money);
  w.count16(offers.size());
  for (const ShopOffer& o : offers) {
    w.u16(o.item_id);
    w.u8(o.subtype);
    w.u32(o.weight);
    w.u32(o.buy);
    w.u32(o.sell);
  }
  w.count16(goods.size());
  for (const ShopGoods& g : goods) {
    w.u16(g.item_id);
    w.u8(g.subtype);
    w.u16(g.count);
  }
}

}  // namespace server

namespace {

// The variant's order is the opcode order; checked here once for every kind.
template <std::size_t... I>
constexpr bool opcodes_match_positions(std::index_sequence<I...>) {
  return ((std::variant_alternative_t<I, ServerMessage>::kOpcode == I) && ...);
}
static_assert(
    opcodes_match_positions(std::make_index_sequence<std::variant_size_v<ServerMessage>>()));

template <std::size_t... I>
std::optional<ServerMessage> make_by_name(std::string_view name, std::index_sequence<I...>) {
  std::optional<ServerMessage> found;
  ((std::variant_alternative_t<I, ServerMessage>::kName == name
        ? (found.emplace(std::in_place_index<I>), true)
        : false) ||
   ...);
  return found;
}

}  // namespace

std::string_view message(EncodeError error) {
  switch (error) {
    case EncodeError::CountOverflow: return "a text or a list is too long for its count";
    case EncodeError::FrameOverflow: return "the message is longer than a frame can carry";
  }
  return "?";
}

std::expected<std::vector<std::uint8_t>, EncodeError> encode_body(const ServerMessage& message) {
  ByteWriter w;
  w.u8(static_cast<std::uint8_t>(message.index()));
  std::visit([&](const auto& m) { m.encode(w); }, message);
  if (!w.ok()) return std::unexpected(EncodeError::CountOverflow);
  return w.take();
}

std::expected<std::vector<std::uint8_t>, EncodeError> encode_frame(const ServerMessage& message) {
  auto body = encode_body(message);
  if (!body) return std::unexpected(body.error());
  if (body->size() > 0xFFFF) return std::unexpected(EncodeError::FrameOverflow);
  std::vector<std::uint8_t> frame;
  frame.reserve(body->size() + 2);
  frame.push_back(static_cast<std::uint8_t>(body->size()));
  frame.push_back(static_cast<std::uint8_t>(body->size() >> 8));
  frame.insert(frame.end(), body->begin(), body->end());
  return frame;
}

std::string_view kind_name(const ServerMessage& message) {
  return std::visit([](const auto& m) { return std::string_view(m.kName); }, message);
}

std::string describe(const ServerMessage& message) {
  return std::visit([](const auto& m) { return describe(m); }, message);
}

std::optional<ServerMessage> make_server_message(std::string_view name) {
  return make_by_name(name, std::make_index_sequence<std::variant_size_v<ServerMessage>>());
}

}  // namespace devserver::protocol

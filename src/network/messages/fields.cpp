#include "network/messages/fields.hpp"

namespace network::messages {

namespace {

using agent::components::FacingDirection;
using agent::components::WalkingDirection;

constexpr std::uint16_t kEndOfItems = 0xFFFF;

// Wire byte -> walking direction; the enumeration's own order differs.
constexpr std::array<WalkingDirection, 8> kWireToWalking{
    WalkingDirection::North,     WalkingDirection::East,      WalkingDirection::West,
    WalkingDirection::South,     WalkingDirection::NorthEast, WalkingDirection::NorthWest,
    WalkingDirection::SouthEast, WalkingDirection::SouthWest};

// Reads entries until the end marker, handing each to `keep`.
template <class Keep>
std::expected<void, MessageDecodeError> read_entries(Reader& reader, Keep keep) {
  for (;;) {
    auto id = reader.read_u16();
    if (!id) return std::unexpected(id.error());
    if (*id == kEndOfItems) return {};
    auto byte = reader.read_u8();
    if (!byte) return std::unexpected(byte.error());
    keep(ItemEntry{items::item::ItemId{*id}, *byte});
  }
}

}  // namespace

std::expected<Tile, MessageDecodeError> decode_tile(Reader& reader) {
  Tile tile{};
  std::size_t stored = 0;
  auto done = read_entries(reader, [&](ItemEntry entry) {
    // A tile holds at most kTileSlots entries; the server may send more, which are dropped.
    if (stored < kTileSlots) tile[stored++] = entry;
  });
  if (!done) return std::unexpected(done.error());
  return tile;
}

std::expected<std::vector<ItemEntry>, MessageDecodeError> decode_items(Reader& reader) {
  std::vector<ItemEntry> items;
  auto done = read_entries(reader, [&](ItemEntry entry) { items.push_back(entry); });
  if (!done) return std::unexpected(done.error());
  return items;
}

std::expected<WalkingDirection, MessageDecodeError> decode_direction(Reader& reader) {
  auto byte = reader.read_u8();
  if (!byte) return std::unexpected(byte.error());
  if (*byte >= kWireToWalking.size()) return std::unexpected(MessageDecodeError::wrong_sequence());
  return kWireToWalking[*byte];
}

std::expected<FacingDirection, MessageDecodeError> decode_facing(Reader& reader) {
  auto byte = reader.read_u8();
  if (!byte) return std::unexpected(byte.error());
  if (*byte < 1 || *byte > 4) return std::unexpected(MessageDecodeError::wrong_sequence());
  return static_cast<FacingDirection>(*byte - 1);
}

std::expected<std::optional<Rgb>, MessageDecodeError> decode_optional_color(Reader& reader) {
  auto present = reader.read_u8();
  if (!present) return std::unexpected(present.error());
  if (*present == 0) return std::nullopt;
  std::array<std::uint8_t, 3> rgb{};
  for (auto& part : rgb) {
    auto byte = reader.read_u8();
    if (!byte) return std::unexpected(byte.error());
    part = *byte;
  }
  return Rgb{rgb[0], rgb[1], rgb[2]};
}

std::expected<std::optional<map::position::Position>, MessageDecodeError>
decode_optional_position(Reader& reader) {
  auto present = reader.read_u8();
  if (!present) return std::unexpected(present.error());
  if (*present == 0) return std::nullopt;
  auto position = reader.read_position();
  if (!position) return std::unexpected(position.error());
  return *position;
}

std::expected<std::optional<items::item::ItemId>, MessageDecodeError> decode_optional_item_id(
    Reader& reader) {
  auto id = reader.read_u16();
  if (!id) return std::unexpected(id.error());
  if (*id == kEndOfItems) return std::nullopt;
  return items::item::ItemId{*id};
}

std::expected<std::vector<PositionDelta>, MessageDecodeError> decode_position_delta(
    Reader& reader) {
  const std::size_t left = reader.remaining();
  // An odd rest can never be whole pairs: refuse it before reading any.
  if (left % 2 != 0) return std::unexpected(MessageDecodeError::unread_bytes(1));
  std::vector<PositionDelta> deltas;
  deltas.reserve(left / 2);
  while (reader.remaining() > 0) {
    auto dx = reader.read_i8();
    auto dy = reader.read_i8();
    if (!dx || !dy) return std::unexpected(MessageDecodeError::payload_ended(1));
    deltas.emplace_back(*dx, *dy);
  }
  return deltas;
}

std::uint8_t walking_to_wire(WalkingDirection direction) {
  for (std::size_t wire = 0; wire < kWireToWalking.size(); ++wire) {
    if (kWireToWalking[wire] == direction) return static_cast<std::uint8_t>(wire);
  }
  return 0;
}

std::uint8_t facing_to_wire(FacingDirection facing) {
  return static_cast<std::uint8_t>(static_cast<std::uint8_t>(facing) + 1);
}

}  // namespace network::messages

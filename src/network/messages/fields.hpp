// The field encodings shared by several message layouts: tiles, item lists,
// directions, optional colours, positions and item ids, and position deltas.
// Decoding reads through a Reader and fails with the codec's error; the wire
// numbers of directions differ from the enumerations' order, so every
// conversion, in both directions, goes through the tables here. The decoders
// of single fields are defined in this header: they run for nearly every
// message, and inlined they cost a bounds check and a load.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "agent/components.hpp"
#include "items/item.hpp"
#include "map/position.hpp"
#include "network/messages/error.hpp"
#include "network/messages/reader.hpp"

namespace network::messages {

/// An item id with the byte the message gives it (a count or a subtype).
using ItemEntry = std::pair<items::item::ItemId, std::uint8_t>;

/// The number of item entries a tile keeps; further entries are read and dropped.
inline constexpr std::size_t kTileSlots = 10;

/// A tile's items bottom to top; slots fill from the first, the rest stay empty.
using Tile = std::array<std::optional<ItemEntry>, kTileSlots>;

/// A colour of three bytes.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

/// A tile offset (dx, dy).
using PositionDelta = std::pair<std::int8_t, std::int8_t>;

/// Item entries ended by the id 0xFFFF, at most 10 kept.
std::expected<Tile, MessageDecodeError> decode_tile(Reader& reader);
/// `decode_tile` into `tile`, which must be empty (every slot absent); the
/// map's hundreds of tiles are read in place instead of being copied. On
/// failure `tile` holds the entries read so far.
std::expected<void, MessageDecodeError> decode_tile_into(Reader& reader, Tile& tile);
/// Item entries ended by the id 0xFFFF, all kept.
std::expected<std::vector<ItemEntry>, MessageDecodeError> decode_items(Reader& reader);
/// Wire byte -> walking direction; the enumeration's own order differs.
inline constexpr std::array<agent::components::WalkingDirection, 8> kWireToWalking{
    agent::components::WalkingDirection::North,     agent::components::WalkingDirection::East,
    agent::components::WalkingDirection::West,      agent::components::WalkingDirection::South,
    agent::components::WalkingDirection::NorthEast, agent::components::WalkingDirection::NorthWest,
    agent::components::WalkingDirection::SouthEast, agent::components::WalkingDirection::SouthWest};

/// The item id that ends a list of item entries, and that means "no item".
inline constexpr std::uint16_t kNoItem = 0xFFFF;

/// The walking-direction byte; above 7 is WrongSequence.
inline std::expected<agent::components::WalkingDirection, MessageDecodeError> decode_direction(
    Reader& reader) {
  auto byte = reader.read_u8();
  if (!byte) return std::unexpected(byte.error());
  if (*byte >= kWireToWalking.size()) return std::unexpected(MessageDecodeError::wrong_sequence());
  return kWireToWalking[*byte];
}

/// The facing byte, 1 to 4; any other value is WrongSequence.
inline std::expected<agent::components::FacingDirection, MessageDecodeError> decode_facing(
    Reader& reader) {
  auto byte = reader.read_u8();
  if (!byte) return std::unexpected(byte.error());
  if (*byte < 1 || *byte > 4) return std::unexpected(MessageDecodeError::wrong_sequence());
  return static_cast<agent::components::FacingDirection>(*byte - 1);
}

/// A presence byte (0: absent), then red, green and blue.
inline std::expected<std::optional<Rgb>, MessageDecodeError> decode_optional_color(Reader& reader) {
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

/// A presence byte (0: absent), then a position.
inline std::expected<std::optional<map::position::Position>, MessageDecodeError>
decode_optional_position(Reader& reader) {
  auto present = reader.read_u8();
  if (!present) return std::unexpected(present.error());
  if (*present == 0) return std::nullopt;
  auto position = reader.read_position();
  if (!position) return std::unexpected(position.error());
  return *position;
}

/// A u16 item id; 0xFFFF is none.
inline std::expected<std::optional<items::item::ItemId>, MessageDecodeError>
decode_optional_item_id(Reader& reader) {
  auto id = reader.read_u16();
  if (!id) return std::unexpected(id.error());
  if (*id == kNoItem) return std::nullopt;
  return items::item::ItemId{*id};
}
/// Pairs (dx, dy) filling the rest of the body; an odd rest is UnreadBytes(1).
std::expected<std::vector<PositionDelta>, MessageDecodeError> decode_position_delta(Reader& reader);

/// The wire byte of a walking direction.
std::uint8_t walking_to_wire(agent::components::WalkingDirection direction);
/// The wire byte of a facing direction.
std::uint8_t facing_to_wire(agent::components::FacingDirection facing);

}  // namespace network::messages

/// Debug form: "(255, 0, 0)".
template <>
struct fmt::formatter<network::messages::Rgb> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(const network::messages::Rgb& c, Ctx& ctx) const {
    return fmt::format_to(ctx.out(), "({}, {}, {})", c.red, c.green, c.blue);
  }
};

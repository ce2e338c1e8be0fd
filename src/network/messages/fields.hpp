// The field encodings shared by several message layouts: tiles, item lists,
// directions, optional colours, positions and item ids, and position deltas.
// Decoding reads through a Reader and fails with the codec's error; the wire
// numbers of directions differ from the enumerations' order, so every
// conversion, in both directions, goes through the tables here.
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
/// Item entries ended by the id 0xFFFF, all kept.
std::expected<std::vector<ItemEntry>, MessageDecodeError> decode_items(Reader& reader);
/// The walking-direction byte; above 7 is WrongSequence.
std::expected<agent::components::WalkingDirection, MessageDecodeError> decode_direction(
    Reader& reader);
/// The facing byte, 1 to 4; any other value is WrongSequence.
std::expected<agent::components::FacingDirection, MessageDecodeError> decode_facing(
    Reader& reader);
/// A presence byte (0: absent), then red, green and blue.
std::expected<std::optional<Rgb>, MessageDecodeError> decode_optional_color(Reader& reader);
/// A presence byte (0: absent), then a position.
std::expected<std::optional<map::position::Position>, MessageDecodeError>
decode_optional_position(Reader& reader);
/// A u16 item id; 0xFFFF is none.
std::expected<std::optional<items::item::ItemId>, MessageDecodeError> decode_optional_item_id(
    Reader& reader);
/// Pairs (dx, dy) filling the rest of the body; an odd rest is UnreadBytes(1).
std::expected<std::vector<PositionDelta>, MessageDecodeError> decode_position_delta(
    Reader& reader);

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

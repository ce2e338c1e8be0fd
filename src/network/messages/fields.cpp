#include "network/messages/fields.hpp"

namespace network::messages {

namespace {

using agent::components::FacingDirection;
using agent::components::WalkingDirection;

// Reads entries until the end marker, handing each to `keep`. The loop runs
// on a copy of the reader that cannot alias the entries written, so its
// position stays in a register; the caller's reader takes the copy's position
// at the end, whatever the outcome.
template <class Keep>
std::expected<void, MessageDecodeError> read_entries(Reader& reader, Keep keep) {
  Reader local = reader;
  auto outcome = [&]() -> std::expected<void, MessageDecodeError> {
    for (;;) {
      auto id = local.read_u16();
      if (!id) return std::unexpected(id.error());
      if (*id == kNoItem) return {};
      auto byte = local.read_u8();
      if (!byte) return std::unexpected(byte.error());
      keep(ItemEntry{items::item::ItemId{*id}, *byte});
    }
  }();
  reader = local;
  return outcome;
}

}  // namespace

std::expected<Tile, MessageDecodeError> decode_tile(Reader& reader) {
  Tile tile{};
  auto done = decode_tile_into(reader, tile);
  if (!done) return std::unexpected(done.error());
  return tile;
}

std::expected<void, MessageDecodeError> decode_tile_into(Reader& reader, Tile& tile) {
  std::size_t stored = 0;
  return read_entries(reader, [&](ItemEntry entry) {
    // A tile holds at most kTileSlots entries; the server may send more, which are dropped.
    if (stored < kTileSlots) tile[stored++] = entry;
  });
}

std::expected<std::vector<ItemEntry>, MessageDecodeError> decode_items(Reader& reader) {
  std::vector<ItemEntry> items;
  auto done = read_entries(reader, [&](ItemEntry entry) { items.push_back(entry); });
  if (!done) return std::unexpected(done.error());
  return items;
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

// Wire bytes written by hand for tests of the game protocol and the peers
// that speak it: a builder of little-endian fields, and the server's
// description of the player, which several tests need whole. Written apart
// from the codec, so a test that compares the two catches a codec fault.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wire {

/// Builds a message body (or any byte string) field by field.
struct Bytes {
  std::vector<std::uint8_t> v;

  Bytes& u8(std::uint8_t b) {
    v.push_back(b);
    return *this;
  }
  Bytes& i8(std::int8_t b) { return u8(static_cast<std::uint8_t>(b)); }
  Bytes& u16(std::uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  Bytes& u32(std::uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& u64(std::uint64_t x) {
    return u32(static_cast<std::uint32_t>(x)).u32(static_cast<std::uint32_t>(x >> 32));
  }
  Bytes& raw(std::string_view s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  /// u16 byte count, then the bytes.
  Bytes& str(std::string_view s) { return u16(static_cast<std::uint16_t>(s.size())).raw(s); }
  /// One-byte count, then the bytes.
  Bytes& short_str(std::string_view s) { return u8(static_cast<std::uint8_t>(s.size())).raw(s); }
  Bytes& pos(std::uint16_t x, std::uint16_t y, std::uint8_t z) { return u16(x).u16(y).u8(z); }
  Bytes& end_of_items() { return u16(0xFFFF); }
  Bytes& repeat(std::size_t n, const Bytes& part) {
    for (std::size_t i = 0; i < n; ++i) v.insert(v.end(), part.v.begin(), part.v.end());
    return *this;
  }

  /// The bytes behind a 16-bit little-endian length.
  std::vector<std::uint8_t> frame() const {
    Bytes f;
    f.u16(static_cast<std::uint16_t>(v.size()));
    f.v.insert(f.v.end(), v.begin(), v.end());
    return f.v;
  }
};

inline Bytes op(std::uint8_t opcode) { return Bytes{}.u8(opcode); }

/// The fields of the server's description of the player, in wire order;
/// the defaults make a plain character with an empty name.
struct PlayerDescription {
  std::uint16_t agent_id = 1;
  std::uint16_t x = 1;
  std::uint16_t y = 1;
  std::uint8_t z = 7;
  /// 1 north, 2 east, 3 south, 4 west.
  std::uint8_t facing = 1;
  std::string name;
  std::uint16_t level = 1;
  std::uint32_t health = 1;
  std::uint32_t max_health = 1;
  std::uint32_t mana = 1;
  std::uint32_t max_mana = 1;
  std::uint16_t outfit = 1;
  /// Head, body, legs and feet.
  std::array<std::uint8_t, 4> colours{};
  std::uint16_t speed = 1;
  std::uint32_t capacity = 1;
  /// Head, amulet, backpack, chest, right hand, left hand, legs, feet, ring
  /// and trinket; an empty slot goes as 0xFFFF.
  std::array<std::optional<std::uint16_t>, 10> equipment{};
};

/// The character the protocol tests play, named `name`: agent 7 at
/// (100, 101, 7) facing south, level 12, outfit 128, nothing equipped.
inline PlayerDescription hero_description(std::string name) {
  return {.agent_id = 7,
          .x = 100,
          .y = 101,
          .z = 7,
          .facing = 3,
          .name = std::move(name),
          .level = 12,
          .health = 50,
          .max_health = 60,
          .mana = 10,
          .max_mana = 20,
          .outfit = 128,
          .colours = {1, 2, 3, 4},
          .speed = 220,
          .capacity = 4000};
}

/// The body of the server's description of the player (opcode 6).
inline Bytes describe_player(const PlayerDescription& p) {
  Bytes b = op(6).u16(p.agent_id).pos(p.x, p.y, p.z).u8(p.facing).str(p.name).u16(p.level);
  b.u32(p.health).u32(p.max_health).u32(p.mana).u32(p.max_mana).u16(p.outfit);
  for (std::uint8_t c : p.colours) b.u8(c);
  b.u16(p.speed).u32(p.capacity);
  for (const auto& item : p.equipment) {
    if (item) {
      b.u16(*item);
    } else {
      b.end_of_items();
    }
  }
  return b;
}

}  // namespace wire

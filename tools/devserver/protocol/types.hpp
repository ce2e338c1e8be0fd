// The small values the game protocol carries, as the development server sees
// them. Every enumeration is declared with its wire number as its value, so
// converting to and from bytes is a cast plus a range check; the names are
// the ones the client's log lines use, which keeps transcripts comparable.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace devserver::protocol {

/// A tile of the world: x, y and the floor z (7 is the ground).
struct Position {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t z = 0;
  friend constexpr bool operator==(const Position&, const Position&) = default;
};

/// The `x` of an item's place that is no tile: slot `z` of container `y`.
inline constexpr std::uint16_t kContainerPlace = 0xFFFF;
/// The `x` of an item's place that is no tile: equipment slot `y`.
inline constexpr std::uint16_t kEquipmentPlace = 0xFFFE;

/// The direction of one step, by its wire number.
enum class WalkDirection : std::uint8_t {
  North = 0,
  East = 1,
  West = 2,
  South = 3,
  NorthEast = 4,
  NorthWest = 5,
  SouthEast = 6,
  SouthWest = 7,
};

/// The direction a creature faces, by its wire number.
enum class Facing : std::uint8_t { North = 1, East = 2, South = 3, West = 4 };

enum class AgentKind : std::uint8_t { Player = 0, Creature = 1, Npc = 2 };

/// Chat line kinds; the same numbers name the target of a line the player says.
enum class ChatType : std::uint8_t { Local = 1, Private = 2, Channel = 3 };

enum class TextType : std::uint8_t { ActionDenied = 1, Look = 2, ServerMessage = 3 };

/// Only these two kinds of floating text travel on the wire.
enum class FloatingType : std::uint8_t { HitPoints = 1, CreatureSay = 2 };

enum class Skill : std::uint8_t { Level = 0, Axe, Club, Sword, Distance, Magic, Shielding };

enum class SpellGroup : std::uint8_t { Attack = 0, Healing = 1, Support = 2 };

/// Equipment slots by their wire number.
enum class Slot : std::uint8_t {
  BothHands = 0,
  Head = 1,
  Amulet = 2,
  Backpack = 3,
  Chest = 4,
  RightHand = 5,
  LeftHand = 6,
  Legs = 7,
  Feet = 8,
  Ring = 9,
  Trinket = 10,
};

/// A creature's look: the outfit id and the colours of its four parts.
struct Outfit {
  std::uint16_t id = 0;
  std::uint8_t head = 0;
  std::uint8_t body = 0;
  std::uint8_t legs = 0;
  std::uint8_t feet = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("id", s.id);
    f("head", s.head);
    f("body", s.body);
    f("legs", s.legs);
    f("feet", s.feet);
  }
  friend constexpr bool operator==(const Outfit&, const Outfit&) = default;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  template <class S, class F>
  static constexpr void fields(S& s, F&& f) {
    f("red", s.red);
    f("green", s.green);
    f("blue", s.blue);
  }
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

/// An item with the byte its message gives it (a count or a subtype).
struct ItemEntry {
  std::uint16_t id = 0;
  std::uint8_t count = 0;
  friend constexpr bool operator==(const ItemEntry&, const ItemEntry&) = default;
};

/// A tile's items, bottom first. The client keeps the first ten.
using Tile = std::vector<ItemEntry>;

/// An item id that may be absent; absent travels as 0xFFFF.
using OptionalItem = std::optional<std::uint16_t>;

/// The item id that ends a tile or an item list, and stands for "no item".
inline constexpr std::uint16_t kNoItem = 0xFFFF;

/// The number of tiles of a map description: 14 rows of 18.
inline constexpr std::size_t kMapColumns = 18;
inline constexpr std::size_t kMapRows = 14;
inline constexpr std::size_t kMapTiles = kMapColumns * kMapRows;

/// The names used in transcripts and scripts.
std::string_view name_of(WalkDirection v);
std::string_view name_of(Facing v);
std::string_view name_of(AgentKind v);
std::string_view name_of(ChatType v);
std::string_view name_of(TextType v);
std::string_view name_of(FloatingType v);
std::string_view name_of(Skill v);
std::string_view name_of(SpellGroup v);
std::string_view name_of(Slot v);

/// The enumeration value of a wire byte, or nothing when the byte names none.
template <class E>
std::optional<E> from_wire(std::uint8_t byte);

/// The enumeration value called `name`, or nothing.
template <class E>
std::optional<E> from_name(std::string_view name);

}  // namespace devserver::protocol

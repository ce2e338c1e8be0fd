/*
 * Converts the protocol's enumerations between wire byte, enumerator and name. Each has one Names
 * table holding its first wire number and its names in order, and all three conversions do their
 * arithmetic on that table, so a name's position fixes its number. Unknown input gives "?" when
 * asking for a name, and nothing when parsing a byte or a name.
 */
#include "tools/devserver/protocol/types.hpp"

#include <array>

namespace devserver::protocol {

namespace {

// Each enumeration's names in wire order, starting at its first wire number.
template <class E>
struct Names;

template <>
struct Names<WalkDirection> {
  static constexpr std::uint8_t first = 0;
  static constexpr std::array<std::string_view, 8> list{
      "North", "East", "West", "South", "NorthEast", "NorthWest", "SouthEast", "SouthWest"};
};
// Numbered from 1 and ordered differently from WalkDirection: West is 4 here but 2 there, so the
// two can't be cast into each other.
template <>
struct Names<Facing> {
  static constexpr std::uint8_t first = 1;
  static constexpr std::array<std::string_view, 4> list{"North", "East", "South", "West"};
};
template <>
struct Names<AgentKind> {
  static constexpr std::uint8_t first = 0;
  static constexpr std::array<std::string_view, 3> list{"Player", "Creature", "Npc"};
};
template <>
struct Names<ChatType> {
  static constexpr std::uint8_t first = 1;
  static constexpr std::array<std::string_view, 3> list{"Local", "Private", "Channel"};
};
template <>
struct Names<TextType> {
  static constexpr std::uint8_t first = 1;
  static constexpr std::array<std::string_view, 3> list{"ActionDenied", "Look", "ServerMessage"};
};
template <>
struct Names<FloatingType> {
  static constexpr std::uint8_t first = 1;
  static constexpr std::array<std::string_view, 2> list{"HitPoints", "CreatureSay"};
};
template <>
struct Names<Skill> {
  static constexpr std::uint8_t first = 0;
  static constexpr std::array<std::string_view, 7> list{"Level",    "Axe",   "Club",     "Sword",
                                                        "Distance", "Magic", "Shielding"};
};
template <>
struct Names<SpellGroup> {
  static constexpr std::uint8_t first = 0;
  static constexpr std::array<std::string_view, 3> list{"Attack", "Healing", "Support"};
};
template <>
struct Names<Slot> {
  static constexpr std::uint8_t first = 0;
  static constexpr std::array<std::string_view, 11> list{
      "BothHands", "Head", "Amulet", "Backpack", "Chest",  "RightHand",
      "LeftHand",  "Legs", "Feet",   "Ring",     "Trinket"};
};

template <class E>
std::string_view lookup_name(E value) {
  // A value below the first number gives a negative difference, which becomes a huge index and
  // fails the bounds test: 0 with first 1 ends as "?".
  const auto index = static_cast<std::size_t>(static_cast<std::uint8_t>(value) - Names<E>::first);
  return index < Names<E>::list.size() ? Names<E>::list[index] : std::string_view("?");
}

}  // namespace

std::string_view name_of(WalkDirection v) { return lookup_name(v); }
std::string_view name_of(Facing v) { return lookup_name(v); }
std::string_view name_of(AgentKind v) { return lookup_name(v); }
std::string_view name_of(ChatType v) { return lookup_name(v); }
std::string_view name_of(TextType v) { return lookup_name(v); }
std::string_view name_of(FloatingType v) { return lookup_name(v); }
std::string_view name_of(Skill v) { return lookup_name(v); }
std::string_view name_of(SpellGroup v) { return lookup_name(v); }
std::string_view name_of(Slot v) { return lookup_name(v); }

template <class E>
std::optional<E> from_wire(std::uint8_t byte) {
  // The lower bound is tested first, and the size is cast to int because the byte difference is an
  // int. For Facing, bytes 1 to 4 pass, while 0 and 5 give nothing.
  if (byte < Names<E>::first || byte - Names<E>::first >= static_cast<int>(Names<E>::list.size())) {
    return std::nullopt;
  }
  return static_cast<E>(byte);
}

// The match is exact, including case. The position is added to the first number, so "West" as a
// Facing is 1 + 3 = 4.
template <class E>
std::optional<E> from_name(std::string_view name) {
  for (std::size_t i = 0; i < Names<E>::list.size(); ++i) {
    if (Names<E>::list[i] == name) return static_cast<E>(Names<E>::first + i);
  }
  return std::nullopt;
}

// The two templates are defined in this source file, so other sources can link only to the
// instantiations listed here. A new enumeration needs a Names table, a name_of overload and a line
// in this list.
#define DEVSERVER_ENUM(E)                                    \
  template std::optional<E> from_wire<E>(std::uint8_t byte); \
  template std::optional<E> from_name<E>(std::string_view name);
DEVSERVER_ENUM(WalkDirection)
DEVSERVER_ENUM(Facing)
DEVSERVER_ENUM(AgentKind)
DEVSERVER_ENUM(ChatType)
DEVSERVER_ENUM(TextType)
DEVSERVER_ENUM(FloatingType)
DEVSERVER_ENUM(Skill)
DEVSERVER_ENUM(SpellGroup)
DEVSERVER_ENUM(Slot)
#undef DEVSERVER_ENUM

}  // namespace devserver::protocol

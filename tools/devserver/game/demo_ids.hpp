// The item and outfit ids the development server's world is made of, all in
// one place. They are the ids of the demo asset set (same names and values as
// its catalog), so the client knows every one of them; switching to the
// catalog itself once it is shared means replacing only this file.
#pragma once

#include <cstdint>

namespace devserver::game::demo_ids {

namespace items {
inline constexpr std::uint16_t grass = 100;
inline constexpr std::uint16_t sand = 102;
inline constexpr std::uint16_t stone_floor = 103;
inline constexpr std::uint16_t water = 104;
inline constexpr std::uint16_t wall_horizontal = 120;
inline constexpr std::uint16_t wall_vertical = 121;
inline constexpr std::uint16_t wall_corner = 122;
inline constexpr std::uint16_t tree = 130;
inline constexpr std::uint16_t gold_coin = 3031;
inline constexpr std::uint16_t backpack = 160;
inline constexpr std::uint16_t chest = 161;
inline constexpr std::uint16_t helmet = 171;
inline constexpr std::uint16_t armor = 173;
inline constexpr std::uint16_t shield = 174;
inline constexpr std::uint16_t sword = 175;
inline constexpr std::uint16_t leg_guards = 176;
inline constexpr std::uint16_t boots = 177;
}  // namespace items

namespace outfits {
inline constexpr std::uint16_t human = 1;
inline constexpr std::uint16_t wolf = 2;
}  // namespace outfits

}  // namespace devserver::game::demo_ids

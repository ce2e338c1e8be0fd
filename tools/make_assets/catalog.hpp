// The ids of the demo asset set: every item, outfit, effect and missile that
// make_assets writes into assets/configs, so the development server and the
// tests can name them without reading the JSON. Invariant: the generator's
// art tables are keyed by these constants, so an id here always exists in the
// generated files (the tools tests check it).
#pragma once

#include <cstdint>

namespace make_assets::catalog {

/// Item type ids (items.json and the "items" list of sprite.json).
namespace items {
// Grounds: walkable unless noted, with a ground speed and a minimap colour.
inline constexpr std::uint16_t grass = 100;        ///< speed 150
inline constexpr std::uint16_t dirt = 101;         ///< speed 120
inline constexpr std::uint16_t sand = 102;         ///< speed 180
inline constexpr std::uint16_t stone_floor = 103;  ///< speed 100, the house's floor
inline constexpr std::uint16_t water = 104;        ///< not walkable, animated
inline constexpr std::uint16_t roof = 105;         ///< speed 100, laid on the floor above a house
// Grass fringes laid over a neighbouring ground, one per edge of the tile.
inline constexpr std::uint16_t grass_border_north = 110;
inline constexpr std::uint16_t grass_border_east = 111;
inline constexpr std::uint16_t grass_border_south = 112;
inline constexpr std::uint16_t grass_border_west = 113;
// Walls: not walkable, block sight, drawn beneath creatures.
inline constexpr std::uint16_t wall_horizontal = 120;
inline constexpr std::uint16_t wall_vertical = 121;
inline constexpr std::uint16_t wall_corner = 122;
/// A 64 x 64 lying object covering its tile and the three up and to the left.
inline constexpr std::uint16_t tree = 130;
/// A 64 x 64 lying object whose picture fills only the cell's lower half: it
/// covers its tile and the one to the left.
inline constexpr std::uint16_t fallen_log = 131;
/// Walkable, movable, raises what lies on it by 8 px.
inline constexpr std::uint16_t crate = 132;
// Stackables: the count picks one of eight pile pictures.
inline constexpr std::uint16_t gold_coin = 3031;
inline constexpr std::uint16_t arrow = 140;
// Fluids: the count is the fluid subtype (see `fluids`).
inline constexpr std::uint16_t flask = 150;   ///< liquid container, can be taken
inline constexpr std::uint16_t puddle = 151;  ///< liquid pool on the ground
// Containers.
inline constexpr std::uint16_t backpack = 160;  ///< worn in the backpack slot
inline constexpr std::uint16_t chest =
    161;  ///< fixed, opened where it stands, raises what lies on it by 8 px
// Equipment, one per slot; the comment gives the slot's wire number.
inline constexpr std::uint16_t battle_axe = 170;  ///< 0 both hands
inline constexpr std::uint16_t helmet = 171;      ///< 1 head
inline constexpr std::uint16_t amulet = 172;      ///< 2 amulet
inline constexpr std::uint16_t armor = 173;       ///< 4 chest
inline constexpr std::uint16_t shield = 174;      ///< 5 right hand
inline constexpr std::uint16_t sword = 175;       ///< 6 left hand
inline constexpr std::uint16_t leg_guards = 176;  ///< 7 legs
inline constexpr std::uint16_t boots = 177;       ///< 8 feet
inline constexpr std::uint16_t ring = 178;        ///< 9 ring
inline constexpr std::uint16_t charm = 179;       ///< 10 trinket
// Things to use: bread by itself, runes on a creature or a tile (multiuse).
inline constexpr std::uint16_t bread = 180;         ///< usable
inline constexpr std::uint16_t fire_rune = 181;     ///< rune: a fire ball at the target
inline constexpr std::uint16_t healing_rune = 182;  ///< rune: heals the creature it is used on
}  // namespace items

/// Fluid subtypes (the count of a flask or a puddle), named by the colour
/// the demo set paints them.
namespace fluids {
inline constexpr std::uint8_t empty = 0;
inline constexpr std::uint8_t blue = 1;
inline constexpr std::uint8_t purple = 2;
inline constexpr std::uint8_t brown = 3;
inline constexpr std::uint8_t red = 5;
inline constexpr std::uint8_t green = 6;
inline constexpr std::uint8_t yellow = 8;
inline constexpr std::uint8_t white = 9;
inline constexpr std::uint8_t orange = 18;
inline constexpr std::uint8_t cyan = 20;
inline constexpr std::uint8_t pink = 19;
}  // namespace fluids

/// Creature outfit ids. Each has a still and a walking description with the
/// four facings (north, east, south, west) as pattern x, and two layers:
/// layer 0 is the picture, layer 1 a colour key marking which of its pixels
/// belong to the head (yellow), body (red), legs (green) and feet (blue), for
/// outfit colouring. The walking description has two frames.
namespace outfits {
inline constexpr std::uint16_t human = 1;
inline constexpr std::uint16_t wolf = 2;
inline constexpr std::uint16_t merchant = 3;
}  // namespace outfits

/// Effect ids: one picture per phase, no pattern.
namespace effects {
inline constexpr std::uint16_t hit_burst = 1;   ///< counted, plays once
inline constexpr std::uint16_t spark = 2;       ///< three uniform phases, loops
inline constexpr std::uint16_t smoke_puff = 3;  ///< per-phase duration ranges, loops
inline constexpr std::uint16_t heal_glow = 4;   ///< ping-pong
}  // namespace effects

/// Missile ids: a 3 x 3 direction pattern each.
namespace missiles {
inline constexpr std::uint16_t arrow = 1;
inline constexpr std::uint16_t fire_ball = 2;
}  // namespace missiles

/// Cell layouts of the UI icon strips.
namespace ui {
inline constexpr int spell_icon_size = 30;
inline constexpr int spell_columns = 12;
inline constexpr int spell_rows = 11;  ///< icons 1 to 132, row by row
inline constexpr int cooldown_cell_size = 20;
inline constexpr int cooldown_columns = 4;
inline constexpr int cooldown_rows = 2;  ///< cells 4, 5, 6: attack, healing, support
inline constexpr int status_icon_size = 9;
inline constexpr int status_icons = 8;  ///< cell i shows the digit i
}  // namespace ui

}  // namespace make_assets::catalog

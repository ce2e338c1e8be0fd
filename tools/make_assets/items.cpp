/*
 * Describes the demo items in one table and turns its rows into configuration entries, sprites
 * and, on request, silhouettes. A row's shape is a list of drawing steps in named inks, which
 * paint combines with a palette made from the row's colours. item_configs writes the flags and
 * optional properties as JSON, while item_sprites passes the rows to make_sprite, whose callback
 * runs draw_item for each frame. The variety links the two sides of a picture set: pattern_of
 * gives the size of the grid, and draw_item turns a grid position back into a picture number. Both
 * lists follow the row order of the table.
 */
#include "tools/make_assets/items.hpp"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "tools/make_assets/art.hpp"
#include "tools/make_assets/catalog.hpp"

namespace make_assets {

namespace {

namespace ids = catalog::items;

// --- shape helpers -------------------------------------------------------

constexpr Step rect(Ink i, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  // A step carries six numbers whose meaning depends on its Op; this helper and the ones below fix
  // that order and fill the unused places with 0.
  return {Op::Rect, i, {x, y, w, h, 0, 0}};
}
constexpr Step ellipse(Ink i, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h) {
  return {Op::Ellipse, i, {x, y, w, h, 0, 0}};
}
constexpr Step line(Ink i, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1,
                    std::int16_t t) {
  return {Op::Line, i, {x0, y0, x1, y1, t, 0}};
}
constexpr Step tri(Ink i, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1,
                   std::int16_t x2, std::int16_t y2) {
  return {Op::Triangle, i, {x0, y0, x1, y1, x2, y2}};
}
// The area is fixed at 32 x 32 from the corner, a full small cell, so noise suits grounds rather
// than shapes with transparent surroundings.
constexpr Step noise(Ink i, std::int16_t amplitude) {
  return {Op::Noise, i, {0, 0, 32, 32, amplitude, 0}};
}
// The edge number runs clockwise from 0 for north to 3 for west, as the four border shapes below
// use it.
constexpr Step fringe(std::int16_t edge) { return {Op::Fringe, Ink::Main, {edge, 5, 12, 0, 0, 0}}; }

using enum Ink;

// --- shapes (32 x 32 unless noted) --------------------------------------

constexpr std::array grass_shape{noise(Main, 12)};
constexpr std::array dirt_shape{noise(Main, 10), ellipse(Dark, 6, 8, 3, 2),
                                ellipse(Dark, 21, 19, 4, 2), ellipse(Light, 13, 26, 3, 2)};
constexpr std::array sand_shape{noise(Main, 6)};
// The joints lie on the right and bottom edges only, so neighbouring tiles share one line instead
// of doubling it. The lower row of slabs is shifted by 8: its joints are at x 7 and 23, against 15
// and 31 above.
constexpr std::array stone_floor_shape{noise(Main, 6),           rect(Dark, 0, 15, 32, 1),
                                       rect(Dark, 0, 31, 32, 1), rect(Dark, 15, 0, 1, 15),
                                       rect(Dark, 31, 0, 1, 15), rect(Dark, 7, 16, 1, 15),
                                       rect(Dark, 23, 16, 1, 15)};
constexpr std::array water_shape{noise(Main, 14), line(Light, 4, 9, 9, 9, 1),
                                 line(Light, 19, 21, 25, 21, 1)};
// Four courses of tiles, 8 pixels high, have their upright joints alternately at x 8 and 24 and at
// x 0 and 16. The pattern therefore continues without a break into the cells around it.
constexpr std::array roof_shape{
    noise(Main, 8),           rect(Dark, 0, 7, 32, 1),  rect(Dark, 0, 15, 32, 1),
    rect(Dark, 0, 23, 32, 1), rect(Dark, 0, 31, 32, 1), rect(Dark, 8, 0, 1, 7),
    rect(Dark, 24, 0, 1, 7),  rect(Dark, 0, 8, 1, 7),   rect(Dark, 16, 8, 1, 7),
    rect(Dark, 8, 16, 1, 7),  rect(Dark, 24, 16, 1, 7), rect(Dark, 0, 24, 1, 7),
    rect(Dark, 16, 24, 1, 7)};
constexpr std::array border_north_shape{fringe(0)};
constexpr std::array border_east_shape{fringe(1)};
constexpr std::array border_south_shape{fringe(2)};
constexpr std::array border_west_shape{fringe(3)};
// The wall band fills the full width on rows 4 to 27, so pieces placed side by side join up. The
// shape for corners relies on the same rows.
constexpr std::array wall_horizontal_shape{
    rect(Main, 0, 4, 32, 24), rect(Light, 0, 4, 32, 2), rect(Dark, 0, 26, 32, 2),
    rect(Dark, 0, 12, 32, 1), rect(Dark, 0, 20, 32, 1), rect(Dark, 10, 6, 1, 6),
    rect(Dark, 24, 6, 1, 6),  rect(Dark, 4, 13, 1, 7),  rect(Dark, 18, 13, 1, 7),
    rect(Dark, 12, 21, 1, 5), rect(Dark, 26, 21, 1, 5)};
// This wall fills the full height on columns 8 to 23, which the corner's lower part has to match.
constexpr std::array wall_vertical_shape{rect(Main, 8, 0, 16, 32),  rect(Light, 8, 0, 2, 32),
                                         rect(Dark, 22, 0, 2, 32),  rect(Dark, 10, 10, 12, 1),
                                         rect(Dark, 10, 21, 12, 1), rect(Dark, 16, 0, 1, 10),
                                         rect(Dark, 13, 11, 1, 10), rect(Dark, 19, 22, 1, 10)};
// The corner joins a horizontal wall to its east and a vertical wall to its south. Its first
// rectangle reaches the right edge on rows 4 to 27, and its second reaches the bottom edge on
// columns 8 to 23. Changing the thickness of one wall shape means changing this one too.
constexpr std::array wall_corner_shape{
    rect(Main, 8, 4, 24, 24),  rect(Main, 8, 28, 16, 4),  rect(Light, 8, 4, 24, 2),
    rect(Light, 8, 4, 2, 28),  rect(Dark, 22, 26, 10, 2), rect(Dark, 22, 26, 2, 6),
    rect(Dark, 10, 12, 22, 1), rect(Dark, 10, 20, 22, 1), rect(Dark, 18, 6, 1, 6),
    rect(Dark, 14, 13, 1, 7),  rect(Dark, 26, 21, 1, 5)};
// 64 x 64: the trunk stands on the item's own tile, the bottom-right quarter.
constexpr std::array tree_shape{rect(Accent, 44, 38, 8, 24),    rect(Dark, 44, 60, 10, 2),
                                ellipse(Main, 24, 6, 40, 40),   ellipse(Dark, 34, 30, 26, 14),
                                ellipse(Light, 30, 10, 18, 14), ellipse(Light, 48, 20, 10, 8)};
// 64 x 64, drawn in the lower half only (its box), from the left tile to its own.
constexpr std::array fallen_log_shape{rect(Main, 4, 42, 56, 14),   ellipse(Light, 54, 41, 8, 16),
                                      ellipse(Dark, 56, 45, 4, 8), rect(Dark, 4, 53, 52, 3),
                                      rect(Dark, 20, 46, 10, 1),   rect(Dark, 36, 48, 12, 1)};
constexpr std::array crate_shape{rect(Main, 5, 5, 22, 22), rect(Dark, 5, 5, 22, 2),
                                 rect(Dark, 5, 25, 22, 2), rect(Dark, 5, 5, 2, 22),
                                 rect(Dark, 25, 5, 2, 22), line(Dark, 7, 7, 24, 24, 2),
                                 rect(Light, 8, 8, 16, 1)};
// Pile members: small pictures drawn several times (see pile_spots).
constexpr std::array coin_shape{ellipse(Main, 0, 0, 8, 6), ellipse(Light, 2, 1, 4, 3)};
// This member is about 13 pixels wide, larger than the 8 x 6 coin, although both are placed at the
// same pile spots.
constexpr std::array arrow_shape{line(Accent, 0, 11, 10, 1, 1), tri(Main, 7, 0, 12, 0, 12, 5),
                                 rect(Light, 0, 10, 2, 2)};
// The fluid is painted over the glass and the highlight over the fluid, so the shine remains
// visible whatever the flask holds.
constexpr std::array flask_shape{ellipse(Main, 8, 12, 16, 16), rect(Main, 13, 5, 6, 9),
                                 rect(Accent, 13, 3, 6, 3), ellipse(Fluid, 10, 17, 12, 9),
                                 ellipse(Light, 11, 14, 4, 4)};
// Only the Fluid ink is used, so the whole puddle takes its colour from fluid_colours and not from
// the row's main colour.
constexpr std::array puddle_shape{ellipse(Fluid, 3, 12, 22, 12), ellipse(Fluid, 16, 8, 12, 8),
                                  ellipse(Fluid, 6, 21, 9, 6)};
constexpr std::array backpack_shape{rect(Main, 8, 11, 16, 17), ellipse(Main, 8, 5, 16, 12),
                                    rect(Dark, 9, 11, 14, 6),  rect(Accent, 15, 15, 2, 3),
                                    rect(Dark, 11, 17, 1, 11), rect(Dark, 20, 17, 1, 11)};
constexpr std::array chest_shape{rect(Main, 4, 12, 24, 16), rect(Dark, 4, 8, 24, 6),
                                 rect(Accent, 8, 8, 2, 20), rect(Accent, 22, 8, 2, 20),
                                 rect(Accent, 14, 13, 4, 5)};
// The order matters: the Clear ellipse bites the left side out of the blade to leave a crescent,
// and the handle is drawn afterwards because it runs through the cleared area.
constexpr std::array battle_axe_shape{ellipse(Main, 14, 1, 16, 18), ellipse(Clear, 9, 3, 12, 14),
                                      ellipse(Light, 24, 5, 4, 10), line(Accent, 7, 29, 20, 4, 2)};
// Clearing rows 16 to 25 cuts the ellipse down to a dome. The brim, nose guard and cheek pieces
// follow because they lie partly or wholly in the cleared rows.
constexpr std::array helmet_shape{ellipse(Main, 7, 6, 18, 20), rect(Clear, 7, 16, 18, 10),
                                  rect(Dark, 6, 15, 20, 3),    rect(Main, 15, 15, 2, 8),
                                  rect(Main, 8, 17, 3, 6),     rect(Main, 21, 17, 3, 6),
                                  ellipse(Light, 10, 8, 5, 4)};
// A 16-pixel ellipse with a 12-pixel one cleared from its middle leaves a chain 2 pixels thick.
// The pendant must come after the clearing, since its top overlaps the cleared part.
constexpr std::array amulet_shape{ellipse(Accent, 8, 3, 16, 16), ellipse(Clear, 10, 5, 12, 12),
                                  ellipse(Main, 12, 16, 8, 10), ellipse(Light, 14, 18, 3, 3)};
// The neck opening is cleared after the chest and shoulders, so that it cuts through all of them.
constexpr std::array armor_shape{rect(Main, 9, 7, 14, 20),   ellipse(Main, 4, 6, 8, 9),
                                 ellipse(Main, 20, 6, 8, 9), ellipse(Clear, 12, 4, 8, 6),
                                 rect(Dark, 15, 11, 2, 14),  rect(Light, 10, 8, 3, 18),
                                 rect(Accent, 9, 22, 14, 2)};
// The rectangle ends at row 17 and the triangle begins at row 18, so together they form one
// shield; the accent cross is then laid over both.
constexpr std::array shield_shape{rect(Main, 8, 5, 16, 13), tri(Main, 8, 18, 24, 18, 16, 28),
                                  rect(Accent, 15, 6, 2, 20), rect(Accent, 9, 11, 14, 2)};
constexpr std::array sword_shape{line(Main, 10, 21, 25, 6, 2), line(Light, 11, 19, 24, 6, 1),
                                 line(Accent, 7, 18, 13, 24, 2), line(Dark, 5, 26, 9, 22, 2),
                                 ellipse(Accent, 2, 26, 4, 4)};
constexpr std::array leg_guards_shape{rect(Main, 9, 7, 6, 21), rect(Main, 17, 7, 6, 21),
                                      rect(Dark, 9, 5, 14, 4), rect(Light, 10, 9, 1, 17),
                                      rect(Light, 18, 9, 1, 17)};
constexpr std::array boots_shape{rect(Main, 6, 10, 6, 14), rect(Main, 6, 20, 10, 5),
                                 rect(Main, 17, 8, 6, 14), rect(Main, 17, 18, 10, 5),
                                 rect(Dark, 6, 24, 10, 2), rect(Dark, 17, 22, 10, 2),
                                 rect(Light, 6, 10, 6, 2), rect(Light, 17, 8, 6, 2)};
// The band is made like the amulet's chain, 14 pixels with 8 cleared, which leaves it 3 pixels
// thick. The stone is painted last so that it sits on the band.
constexpr std::array ring_shape{ellipse(Accent, 9, 11, 14, 14), ellipse(Clear, 12, 14, 8, 8),
                                ellipse(Main, 13, 6, 7, 7), ellipse(Light, 14, 7, 2, 2)};
// Two triangles pointing in opposite directions overlap to form a six-pointed star.
constexpr std::array charm_shape{line(Accent, 16, 1, 16, 6, 1), tri(Main, 16, 5, 23, 19, 9, 19),
                                 tri(Main, 16, 24, 9, 11, 23, 11), ellipse(Light, 14, 12, 4, 4)};
// A rune is a stone tablet with its sign in the accent colour.
constexpr std::array fire_rune_shape{rect(Main, 9, 4, 14, 24), rect(Light, 9, 4, 14, 2),
                                     rect(Dark, 9, 26, 14, 2), tri(Accent, 16, 8, 21, 22, 11, 22),
                                     rect(Light, 15, 17, 2, 4)};
constexpr std::array healing_rune_shape{rect(Main, 9, 4, 14, 24), rect(Light, 9, 4, 14, 2),
                                        rect(Dark, 9, 26, 14, 2), rect(Accent, 14, 9, 4, 14),
                                        rect(Accent, 10, 14, 12, 4)};
constexpr std::array bread_shape{ellipse(Main, 4, 11, 24, 14), ellipse(Light, 8, 12, 14, 5),
                                 line(Dark, 10, 15, 12, 21, 1), line(Dark, 16, 14, 18, 21, 1),
                                 line(Dark, 22, 15, 23, 20, 1)};

// --- variety -------------------------------------------------------------

enum class Variety {
  Single,      ///< one picture
  ByPosition,  ///< 2 x 2 pictures chosen by the tile position
  Pile,        ///< 4 x 2 pictures chosen by the stack count
  Fluid,       ///< 4 x 3 pictures chosen by the fluid subtype
};

// Copies drawn in pile picture k, for the counts 1, 2, 3, 4, 5-9, 10-24, 25-49, 50+.
constexpr std::array<int, 8> pile_copies{1, 2, 3, 4, 6, 9, 12, 16};
// A pile picture uses the first entries of this list, so a larger pile keeps the places of a
// smaller one and adds to them. Later members are painted over earlier ones. The list must be at
// least as long as the largest number in pile_copies, which is 16.
constexpr std::array<std::array<int, 2>, 16> pile_spots{{{12, 13},
                                                         {7, 16},
                                                         {17, 16},
                                                         {12, 19},
                                                         {6, 21},
                                                         {18, 21},
                                                         {12, 23},
                                                         {3, 24},
                                                         {21, 24},
                                                         {9, 25},
                                                         {15, 25},
                                                         {6, 18},
                                                         {18, 12},
                                                         {9, 11},
                                                         {15, 10},
                                                         {12, 7}}};

// Colours of the fluid pictures v = 4 row + column; picture 0 is empty.
constexpr std::array<std::optional<Rgba>, 12> fluid_colours{
    std::nullopt,       Rgba{40, 90, 220},  Rgba{190, 20, 20},   Rgba{130, 80, 30},
    Rgba{60, 170, 40},  Rgba{230, 210, 40}, Rgba{235, 235, 235}, Rgba{140, 50, 190},
    Rgba{240, 130, 20}, Rgba{40, 200, 210}, Rgba{240, 120, 170}, Rgba{130, 130, 130}};

constexpr Rgba outline_colour{24, 20, 16};

// --- the table -------------------------------------------------------------

// The boolean keys of an item entry, in the order the file lists them. The
// defaults are those of an ordinary item: walkable, movable, nothing else.
struct Flags {
  // The constants and table rows below set these members with designated initialisers, which C++
  // accepts only in declaration order. Moving a member can therefore stop them from compiling.
  bool is_ground = false;
  bool is_border = false;
  bool can_walk = true;
  bool fullbank = false;
  bool top = false;
  bool is_container = false;
  bool can_move = true;
  bool cumulative = false;
  bool can_take = false;
  bool bottom = false;
  bool usable = false;
  bool avoid = false;
  bool lying_object = false;
  bool block_sight = false;
  bool dont_hide = false;
  bool multiuse = false;
  bool forceuse = false;
  bool liquid_pool = false;
  bool liquid_container = false;
  bool rune = false;
};

// One row of the item table. The rows are filled by position, so a new member belongs at the end
// with a default value; anywhere else it would shift the values in the existing rows. Rows may
// stop early, as the members after main have defaults.
struct ItemArt {
  std::uint16_t id;
  const char* name;
  Flags flags;
  // item_configs writes this for grounds only, so a value on any other item would have no effect.
  std::optional<std::uint16_t> ground_speed;  ///< required for grounds
  std::optional<std::uint8_t> minimap_color;  ///< index into the 6 x 6 x 6 colour cube
  // Slot 0 is a real slot, used by the battle axe, so an item without a slot must leave this empty
  // rather than set it to 0.
  std::optional<std::uint8_t> slot;           ///< wire numbering
  std::optional<std::uint8_t> elevation;
  Shape shape;
  Rgba main;
  Rgba accent{};
  // Selects the picture grid and also how draw_item fills it, so the shape must suit it: Fluid
  // expects steps in the Fluid ink, and Pile expects a small member drawn near the top-left
  // corner.
  Variety variety = Variety::Single;
  // Decides both the size of the canvas and the sheet that receives it, so the shape's coordinates
  // must be written for a cell of that size.
  bool large = false;   ///< drawn on the 64-pixel sheet
  bool outline = true;  ///< grounds fill their cell and need none
  std::optional<Animation> animation{};
  /// The part of a large cell that holds the picture; the whole cell if none.
  std::optional<std::array<std::uint32_t, 4>> box{};
};

constexpr Flags ground{.is_ground = true, .can_move = false};
// A ground that things can be put down on.
constexpr Flags floor_ground{.is_ground = true, .fullbank = true, .can_move = false};
constexpr Flags border{.is_border = true, .can_move = false};
// Walls are the only shared set that blocks both walking and sight; the tree and the log block
// walking alone.
constexpr Flags wall{.can_walk = false, .can_move = false, .bottom = true, .block_sight = true};
constexpr Flags stackable{.cumulative = true, .can_take = true};
constexpr Flags wearable{.can_take = true};
// The designator names the Flags member, not this constant, so the shared name causes no conflict.
constexpr Flags rune{.can_take = true, .multiuse = true, .rune = true};

constexpr Rgba grass_green{70, 140, 50};
constexpr Rgba stone_grey{120, 115, 110};
constexpr Rgba steel{170, 175, 185};
constexpr Rgba leather{140, 100, 60};
constexpr Rgba wood{150, 100, 50};
constexpr Rgba gold{220, 180, 60};
constexpr Rgba iron{180, 170, 150};
constexpr Rgba rune_stone{205, 200, 190};

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Its order matters as well: sprites are made row by row, so inserting a row in the
// middle would move the cells of the later items.
const std::vector<ItemArt>& item_table() {
  static const std::vector<ItemArt> table{
      {ids::grass,
       "grass",
       floor_ground,
       150,
       18,
       {},
       {},
       grass_shape,
       grass_green,
       {},
       Variety::ByPosition,
       false,
       false},
      {ids::dirt,
       "dirt",
       floor_ground,
       120,
       121,
       {},
       {},
       dirt_shape,
       {130, 95, 60},
       {},
       Variety::ByPosition,
       false,
       false},
      {ids::sand,
       "sand",
       floor_ground,
       180,
       207,
       {},
       {},
       sand_shape,
       {220, 200, 140},
       {},
       Variety::ByPosition,
       false,
       false},
      {ids::stone_floor,
       "stone floor",
       floor_ground,
       100,
       129,
       {},
       {},
       stone_floor_shape,
       {150, 150, 150},
       {},
       Variety::ByPosition,
       false,
       false},
      {ids::water,
       "water",
       Flags{.is_ground = true, .can_walk = false, .can_move = false},
       500,
       52,
       {},
       {},
       water_shape,
       {50, 100, 200},
       {},
       Variety::ByPosition,
       false,
       false,
       Animation{.loop = Loop::Infinite, .phases = UniformPhases{.count = 2, .duration_ms = 500}}},
      {ids::roof,
       "roof",
       ground,
       100,
       150,
       {},
       {},
       roof_shape,
       {160, 60, 40},
       {},
       Variety::ByPosition,
       false,
       false},
      {ids::grass_border_north,
       "grass edge",
       border,
       {},
       {},
       {},
       {},
       border_north_shape,
       grass_green,
       {},
       Variety::Single,
       false,
       false},
      {ids::grass_border_east,
       "grass edge",
       border,
       {},
       {},
       {},
       {},
       border_east_shape,
       grass_green,
       {},
       Variety::Single,
       false,
       false},
      {ids::grass_border_south,
       "grass edge",
       border,
       {},
       {},
       {},
       {},
       border_south_shape,
       grass_green,
       {},
       Variety::Single,
       false,
       false},
      {ids::grass_border_west,
       "grass edge",
       border,
       {},
       {},
       {},
       {},
       border_west_shape,
       grass_green,
       {},
       Variety::Single,
       false,
       false},
      {ids::wall_horizontal, "stone wall", wall, {}, 86, {}, {}, wall_horizontal_shape, stone_grey},
      {ids::wall_vertical, "stone wall", wall, {}, 86, {}, {}, wall_vertical_shape, stone_grey},
      {ids::wall_corner, "stone wall", wall, {}, 86, {}, {}, wall_corner_shape, stone_grey},
      {ids::tree,
       "tree",
       Flags{.can_walk = false, .can_move = false, .lying_object = true},
       {},
       12,
       {},
       {},
       tree_shape,
       {50, 120, 40},
       {110, 75, 40},
       Variety::Single,
       true},
      {ids::fallen_log,
       "fallen log",
       Flags{.can_walk = false, .can_move = false, .lying_object = true},
       {},
       121,
       {},
       {},
       fallen_log_shape,
       {120, 80, 45},
       {},
       Variety::Single,
       true,
       true,
       {},
       std::array<std::uint32_t, 4>{0, 32, 64, 32}},
      {ids::crate, "crate", Flags{}, {}, {}, {}, 8, crate_shape, {170, 120, 60}},
      {ids::gold_coin, "gold coin", stackable, {}, {}, {}, {}, coin_shape, gold, {}, Variety::Pile},
      {ids::arrow,
       "arrow",
       stackable,
       {},
       {},
       {},
       {},
       arrow_shape,
       {200, 200, 210},
       {130, 90, 50},
       Variety::Pile},
      {ids::flask,
       "flask",
       Flags{.can_take = true, .liquid_container = true},
       {},
       {},
       {},
       {},
       flask_shape,
       {190, 210, 220},
       {150, 110, 70},
       Variety::Fluid},
      {ids::puddle,
       "puddle",
       Flags{.can_move = false, .liquid_pool = true},
       {},
       {},
       {},
       {},
       puddle_shape,
       {190, 210, 220},
       {},
       Variety::Fluid},
      {ids::backpack,
       "backpack",
       Flags{.is_container = true, .can_take = true, .usable = true},
       {},
       {},
       3,
       {},
       backpack_shape,
       leather,
       gold},
      {ids::chest,
       "chest",
       Flags{.can_walk = false, .is_container = true, .can_move = false, .usable = true},
       {},
       {},
       {},
       8,
       chest_shape,
       wood,
       iron},
      {ids::battle_axe,
       "battle axe",
       wearable,
       {},
       {},
       0,
       {},
       battle_axe_shape,
       steel,
       {120, 80, 40}},
      {ids::helmet, "helmet", wearable, {}, {}, 1, {}, helmet_shape, steel},
      {ids::amulet, "amulet", wearable, {}, {}, 2, {}, amulet_shape, {80, 160, 220}, gold},
      {ids::armor, "armor", wearable, {}, {}, 4, {}, armor_shape, {150, 150, 165}, {110, 75, 40}},
      {ids::shield, "shield", wearable, {}, {}, 5, {}, shield_shape, {70, 90, 160}, {220, 200, 90}},
      {ids::sword, "sword", wearable, {}, {}, 6, {}, sword_shape, steel, gold},
      {ids::leg_guards, "leg guards", wearable, {}, {}, 7, {}, leg_guards_shape, {120, 90, 60}},
      {ids::boots, "boots", wearable, {}, {}, 8, {}, boots_shape, {100, 70, 45}},
      {ids::ring, "ring", wearable, {}, {}, 9, {}, ring_shape, {200, 40, 60}, gold},
      {ids::charm, "charm", wearable, {}, {}, 10, {}, charm_shape, {230, 120, 200}, gold},
      // Appended, so the cells of the items above keep their places in the sheet.
      {ids::bread,
       "bread",
       Flags{.can_take = true, .usable = true},
       {},
       {},
       {},
       {},
       bread_shape,
       {200, 150, 80}},
      {ids::fire_rune,
       "fire rune",
       rune,
       {},
       {},
       {},
       {},
       fire_rune_shape,
       rune_stone,
       {220, 70, 30}},
      {ids::healing_rune,
       "healing rune",
       rune,
       {},
       {},
       {},
       {},
       healing_rune_shape,
       rune_stone,
       {60, 180, 80}},
  };
  return table;
}

// Searches from the top, so the first row with the id wins. An unknown id throws std::logic_error
// instead of returning an empty result, which lets callers use the reference without a check.
const ItemArt& find_art(std::uint16_t id) {
  for (const auto& art : item_table()) {
    if (art.id == id) {
      return art;
    }
  }
  throw std::logic_error("no item art for id " + std::to_string(id));
}

// Gives the picture grid for a variety. item_sprites uses it to request the frames and draw_item
// to number them, so both must go through this function. The grid may not hold more pictures than
// the tables behind it: 4 x 2 matches the 8 entries of pile_copies, and 4 x 3 the 12 of
// fluid_colours.
Pattern pattern_of(Variety variety) {
  switch (variety) {
    case Variety::Single: return {};
    case Variety::ByPosition: return {.x = 2, .y = 2};
    case Variety::Pile: return {.x = 4, .y = 2};
    case Variety::Fluid: return {.x = 4, .y = 3};
  }
  return {};
}

// Paints one frame of an item on a new canvas of the size its sheet needs. The variety decides how
// the frame's position is used: as variation for grounds, as a number of copies for piles or as a
// colour for fluids.
Canvas draw_item(const ItemArt& art, const Frame& frame) {
  const int size = art.large ? 64 : 32;
  Canvas cell(size, size);
  // The fluid colour stays unset here and is filled in only by the Fluid case below.
  Palette palette{art.main, art.accent, std::nullopt};
  // Pictures are numbered row by row. In a grid 4 wide, column 1 of row 1 is picture 5, which
  // means 9 copies for a pile and yellow for a fluid.
  const auto picture = static_cast<int>(frame.y * pattern_of(art.variety).x + frame.x);
  switch (art.variety) {
    case Variety::Single: paint(cell, art.shape, palette, 0, 0, art.id); break;
    case Variety::ByPosition:
      // The last argument is the only one that changes between these pictures, so without it the
      // paint calls would be identical. Four picture numbers fit into a phase and four phases into
      // an id: phase 1 with picture 2 adds 6 to id * 16. A fifth phase would reuse the numbers of
      // the next id.
      paint(cell, art.shape, palette, 0, 0,
            art.id * 16 + static_cast<int>(frame.phase) * 4 + picture);
      break;
    case Variety::Pile:
      for (int i = 0; i < pile_copies[static_cast<std::size_t>(picture)]; ++i) {
        const auto& spot = pile_spots[static_cast<std::size_t>(i)];
        // The spots are centres for an 8-pixel member; larger members shift up-left.
        paint(cell, art.shape, palette, spot[0] - 2, spot[1] - 4, art.id);
      }
      break;
    case Variety::Fluid:
      // Picture 0 sets an empty optional, so the palette then holds no fluid colour.
      palette.fluid = fluid_colours[static_cast<std::size_t>(picture)];
      paint(cell, art.shape, palette, 0, 0, art.id);
      break;
  }
  // This runs once the painting is finished, so a pile is outlined as one group and not coin by
  // coin.
  if (art.outline) {
    cell.outline(outline_colour);
  }
  return cell;
}

}  // namespace

// Builds the configuration list, one object per table row. Optional properties are left out when
// they have no value, while the boolean flags are always written, even when false, so a reader
// need not know the defaults in Flags.
Json item_configs() {
  Json list = Json::array();
  for (const auto& art : item_table()) {
    const Flags& f = art.flags;
    Json entry;
    entry["id"] = art.id;
    entry["name"] = art.name;
    if (art.minimap_color) {
      entry["minimap_color"] = *art.minimap_color;
    }
    if (f.is_ground) {
      // A ground always gets a speed entry: water writes its own 500, and a row with no value
      // would fall back to 100.
      entry["ground_speed"] = art.ground_speed.value_or(100);
    }
    // This tests whether a value is present, not whether it is nonzero, so the battle axe's slot 0
    // is written.
    if (art.slot) {
      entry["slot"] = *art.slot;
    }
    if (art.elevation) {
      entry["elevation"] = *art.elevation;
    }
    entry["is_ground"] = f.is_ground;
    entry["is_border"] = f.is_border;
    entry["can_walk"] = f.can_walk;
    entry["fullbank"] = f.fullbank;
    entry["top"] = f.top;
    entry["is_container"] = f.is_container;
    entry["can_move"] = f.can_move;
    entry["cumulative"] = f.cumulative;
    entry["can_take"] = f.can_take;
    entry["bottom"] = f.bottom;
    entry["usable"] = f.usable;
    entry["avoid"] = f.avoid;
    entry["lying_object"] = f.lying_object;
    entry["block_sight"] = f.block_sight;
    entry["dont_hide"] = f.dont_hide;
    entry["multiuse"] = f.multiuse;
    entry["forceuse"] = f.forceuse;
    entry["liquid_pool"] = f.liquid_pool;
    entry["liquid_container"] = f.liquid_container;
    entry["rune"] = f.rune;
    list.push_back(std::move(entry));
  }
  return list;
}

// Makes one sprite per table row, in row order, even though the pictures are split between two
// sheets. The small sheet needs 32-pixel cells and the large one 64-pixel cells, because draw_item
// sizes its canvas from the large flag and not from the sheet.
std::vector<SpriteDescription> item_sprites(SheetBuilder& small, SheetBuilder& large) {
  std::vector<SpriteDescription> sprites;
  for (const auto& art : item_table()) {
    SheetBuilder& sheet = art.large ? large : small;
    auto sprite = make_sprite(sheet, art.id, pattern_of(art.variety), art.animation,
                              [&art](const Frame& frame) { return draw_item(art, frame); });
    if (art.large) {
      // The box is the part of the cell a large lying object is cut from:
      // all four 32 x 32 quarters unless the picture fills less.
      const auto size = static_cast<std::uint32_t>(sheet.cell_size());
      // The four numbers are x, y, width and height. The fallen log gives {0, 32, 64, 32}, the
      // lower half of its cell, while the tree has no box and gets {0, 0, 64, 64}. Small sprites
      // receive no box here.
      sprite.boxes.push_back(art.box.value_or(std::array<std::uint32_t, 4>{0, 0, size, size}));
    }
    sprites.push_back(std::move(sprite));
  }
  return sprites;
}

// Draws an item's shape in a given ink, centred on a square of the given size and background. It
// throws std::logic_error for an unknown id and for a large item, whose 64-pixel coordinates would
// not fit the 32-pixel working canvas. The shape is painted once and without an outline, so a pile
// item shows a single member.
Canvas item_silhouette(std::uint16_t id, int size, Rgba ink, Rgba background) {
  const ItemArt& art = find_art(id);
  if (art.large) {
    throw std::logic_error("item " + std::to_string(id) + " is too large for a silhouette");
  }
  // The shape gets a canvas of its own so that its Clear steps cut into the shape alone and not
  // into the background.
  Canvas shape(32, 32);
  // The fluid colour is set to the ink as well, so a flask appears filled.
  paint(shape, art.shape, Palette{ink, ink, ink}, 0, 0, art.id);
  Canvas out(size, size, background);
  // The margin is the same on the left and at the top: a size of 64 places the shape at (16, 16),
  // and a size of 32 at (0, 0). With an odd size the spare pixel falls on the right and at the
  // bottom.
  out.draw(shape, (size - 32) / 2, (size - 32) / 2);
  return out;
}

}  // namespace make_assets

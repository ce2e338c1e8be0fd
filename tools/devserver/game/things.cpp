/*
 * Turns item ids and entries into words and weights. Both weight and name go through find, which
 * searches two fixed tables and gives null for an unknown id; that becomes weight 0 and the word
 * "something". An entry's count has two meanings here: the number of pieces in a pile, or the
 * fluid in a flask or puddle. The creature and look helpers only shape text and use no table.
 */
#include "tools/devserver/game/things.hpp"

#include <array>
#include <cctype>

#include <fmt/format.h>

#include "tools/devserver/game/ground.hpp"
#include "tools/make_assets/catalog.hpp"

namespace devserver::game::things {

namespace {

namespace ids = make_assets::catalog::items;

// An empty `several` tells name to ignore the count, so a pile of such things is named like a
// single one.
struct Thing {
  std::uint16_t id;
  /// With its article, or a mass noun without one.
  std::string_view one;
  /// For piles: the name of several.
  std::string_view several;
  std::uint32_t weight;
};

// Fixed things weigh nothing: nobody carries them.
constexpr std::array<Thing, 33> kThings{{
    {ids::grass, "grass", {}, 0},
    {ids::dirt, "dirt", {}, 0},
    {ids::sand, "sand", {}, 0},
    {ids::stone_floor, "a stone floor", {}, 0},
    {ids::water, "water", {}, 0},
    {ids::roof, "a roof", {}, 0},
    {ids::grass_border_north, "grass", {}, 0},
    {ids::grass_border_east, "grass", {}, 0},
    {ids::grass_border_south, "grass", {}, 0},
    {ids::grass_border_west, "grass", {}, 0},
    {ids::wall_horizontal, "a stone wall", {}, 0},
    {ids::wall_vertical, "a stone wall", {}, 0},
    {ids::wall_corner, "a stone wall", {}, 0},
    {ids::tree, "a tree", {}, 0},
    {ids::fallen_log, "a fallen log", {}, 0},
    {ids::crate, "a crate", {}, 1500},
    {ids::gold_coin, "a gold coin", "gold coins", 10},
    {ids::arrow, "an arrow", "arrows", 70},
    {ids::flask, "a flask", {}, 180},
    {ids::puddle, "a puddle", {}, 0},
    {ids::backpack, "a backpack", {}, 1800},
    {ids::chest, "a wooden chest", {}, 0},
    {ids::battle_axe, "a battle axe", {}, 5000},
    {ids::helmet, "a helmet", {}, 2500},
    {ids::amulet, "an amulet", {}, 400},
    {ids::armor, "an armor", {}, 6000},
    {ids::shield, "a shield", {}, 5400},
    {ids::sword, "a sword", {}, 3500},
    {ids::leg_guards, "a pair of leg guards", {}, 2800},
    {ids::boots, "a pair of boots", {}, 800},
    {ids::ring, "a ring", {}, 80},
    {ids::charm, "a charm", {}, 200},
    {ids::bread, "a bread", {}, 500},
}};

constexpr std::array<Thing, 2> kRunes{{
    {ids::fire_rune, "a fire rune", {}, 120},
    {ids::healing_rune, "a healing rune", {}, 120},
}};

// A plain search from the front, kThings before kRunes: an id listed twice would take its first
// row.
const Thing* find(std::uint16_t id) {
  for (const Thing& t : kThings)
    if (t.id == id) return &t;
  for (const Thing& t : kRunes)
    if (t.id == id) return &t;
  return nullptr;
}

// The fluids by subtype, 1 to 20, as the trade window names them too.
constexpr std::array<std::string_view, 20> kFluids{
    "water",        "manafluid", "beer", "oil",       "blood",      "slime",     "mud",
    "lemonade",     "milk",      "wine", "lifefluid", "urine",      "rum",       "fruit juice",
    "coconut milk", "tea",       "mead", "ink",       "candyfluid", "chocolate",
};

}  // namespace

std::uint32_t weight(std::uint16_t item) {
  const Thing* t = find(item);
  return t ? t->weight : 0;
}

std::uint32_t weight(const protocol::ItemEntry& entry) {
  // What does not stack weighs one piece whatever its count, because there the count may stand for
  // something else, such as a flask's fluid.
  return weight(entry.id) * (ground::stacks(entry.id) ? entry.count : 1U);
}

std::string name(const protocol::ItemEntry& entry) {
  const Thing* t = find(entry.id);
  if (!t) return "something";
  if (!t->several.empty() && entry.count > 1) return fmt::format("{} {}", entry.count, t->several);
  if (entry.id == ids::flask || entry.id == ids::puddle) {
    // Subtypes start at 1 and the array at 0: count 15 reads index 14, "coconut milk". Outside 1
    // to 20 a flask is called empty and a puddle stays "a puddle".
    if (entry.count >= 1 && entry.count <= kFluids.size())
      return fmt::format("{} of {}", t->one, kFluids[entry.count - 1]);
    if (entry.id == ids::flask) return "an empty flask";
  }
  return std::string(t->one);
}

std::string creature_name(std::string_view name, protocol::AgentKind kind) {
  // An empty name has to leave here, since lower.front() below needs at least one character.
  if (kind != protocol::AgentKind::Creature || name.empty()) return std::string(name);
  std::string lower(name);
  // tolower is undefined for negative values, which a plain char above 127 can have; hence the
  // cast to unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Goes by the first letter, not the sound, and after lowering, so a capital vowel counts too.
  const bool vowel = std::string_view("aeiou").find(lower.front()) != std::string_view::npos;
  return fmt::format("{} {}", vowel ? "an" : "a", lower);
}

std::string you_see(std::string_view what) { return fmt::format("You see {}.", what); }

}  // namespace devserver::game::things

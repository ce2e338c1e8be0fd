/*
 * Decides which floors are visible around the player, hiding those from the nearest roof upwards,
 * and shows or hides one parent entity per floor to match. The scan looks at the player's tile and
 * its four neighbours, climbing from each until something counts as a roof. Smaller floor numbers
 * are higher up, so raising `first` hides more. The floor entities must be set up first, otherwise
 * the visibility step does nothing.
 */
#include "map/floors.hpp"

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

#include "map/storage.hpp"
#include "map/viewport.hpp"
#include "player/components.hpp"

namespace map::floors {

namespace {

using items::item::ItemFlag;
using position::Position;

constexpr std::int64_t kMaxCoordinate = 65535;

enum class Test : std::uint8_t { Roof, Pass };

// The bottom item of a known tile with items, or null.
const items::item::ItemConfig* bottom_item(const storage::Map& map, const Position& p) {
  // The pointer belongs to the item in the map, so it should be used before the tile changes.
  const auto it = map.tiles.find(p);
  if (it == map.tiles.end() || it->second.items.empty()) return nullptr;
  return it->second.items.front()->config.get();
}

// The tile straight above (`above`) or the one drawn over the scanned tile,
// a floor up and a tile south-east; `clear` is whether the scanned tile is.
Test test_tile(const items::item::ItemConfig* item, bool above, bool clear) {
  if (item == nullptr || item->has_flag(ItemFlag::DontHide)) return Test::Pass;
  if (item->has_flag(ItemFlag::IsGround)) return Test::Roof;
  // A sight-blocking item is a roof in either place. Otherwise the two places are opposites: over
  // a clear tile, such an item straight above passes while one to the south-east is a roof, and
  // over an unclear tile it is the reverse.
  if (item->has_flag(ItemFlag::Bottom)) {
    const bool roof = item->has_flag(ItemFlag::BlockSight) || (above ? !clear : clear);
    return roof ? Test::Roof : Test::Pass;
  }
  return Test::Pass;
}

bool is_clear(const storage::Map& map, const Position& p) {
  const auto it = map.tiles.find(p);
  // An unknown tile is not clear, but a known one without items is.
  if (it == map.tiles.end()) return false;
  for (const auto& item : it->second.items)
    if (item->config->has_flag(ItemFlag::BlockSight)) return false;
  return true;
}

// Scans the floors over (px, py) from z − 1 up to `first`; a roof at z′
// lowers `first` to z′ + 1.
void scan_column(const storage::Map& map, std::int64_t px, std::int64_t py, std::uint8_t z,
                 bool clear, std::uint8_t& first) {
  for (std::int64_t k = 1;; ++k) {
    // Checked before the casts below, which would wrap a coordinate past 65535 or a floor below 0.
    if (px + k > kMaxCoordinate || py + k > kMaxCoordinate || z - k < 0) return;
    const auto floor = static_cast<std::uint8_t>(z - k);
    // An earlier column already hides this floor and those above it, so nothing found there could
    // change `first`.
    if (floor < first) return;
    const Position a{static_cast<std::uint16_t>(px), static_cast<std::uint16_t>(py), floor};
    const Position b{static_cast<std::uint16_t>(px + k), static_cast<std::uint16_t>(py + k), floor};
    if (test_tile(bottom_item(map, a), true, clear) == Test::Roof ||
        test_tile(bottom_item(map, b), false, clear) == Test::Roof) {
      // The roof itself is hidden as well. From z 7, a roof on floor 5 gives `first` 6, leaving
      // floor 6 as the highest shown.
      first = static_cast<std::uint8_t>(floor + 1);
      return;
    }
  }
}

}  // namespace

void setup_floors(engine::World& world) {
  FloorEntities entities;
  for (auto& floor : entities.floors) floor = world.spawn(engine::Transform{});
  world.insert_resource(entities);
}

std::pair<std::uint8_t, std::uint8_t> shown_floors(const storage::Map& map, std::uint16_t x,
                                                   std::uint16_t y, std::uint8_t z) {
  auto [first, last] = viewport::floor_range(z);
  struct Column {
    std::int64_t x;
    std::int64_t y;
  };
  // The subtraction is done in int, so x 0 gives -1 here and is dropped by the range check below.
  // The order of the columns does not affect the result, since `first` only ever grows.
  const Column columns[] = {{x - 1, y}, {x, y - 1}, {x, y}, {x, y + 1}, {x + 1, y}};
  for (const auto& c : columns) {
    // The floor of `z` itself is never hidden, so once `first` reaches it no column can add
    // anything.
    if (first >= z) break;
    if (c.x == x && c.y == y) {
      // The player's own column is scanned even when its tile is not clear; a neighbour's is
      // scanned only when it is.
      scan_column(map, c.x, c.y, z, is_clear(map, {x, y, z}), first);
      continue;
    }
    if (c.x < 0 || c.y < 0 || c.x > kMaxCoordinate || c.y > kMaxCoordinate) continue;
    const Position neighbour{static_cast<std::uint16_t>(c.x), static_cast<std::uint16_t>(c.y), z};
    if (is_clear(map, neighbour)) scan_column(map, c.x, c.y, z, true, first);
  }
  return {first, last};
}

void UpdateFloorsVisibility::operator()(engine::World& world) {
  std::optional<Position> player;
  int players = 0;
  for (auto [p] : world.query<const Position>(engine::With<player::components::Player>{})) {
    ++players;
    player = p;
  }
  const auto* map = world.resource<storage::Map>();
  const auto* entities = world.resource<FloorEntities>();
  if (players != 1 || map == nullptr || entities == nullptr) {
    // Forgetting the span makes the next run with exactly one player write every floor again, even
    // if the span is the same as before.
    applied.reset();
    return;
  }
  const auto span = shown_floors(*map, player->x, player->y, player->z);
  // The scan runs on every call, and only the writes are spared. A floor's visibility changed
  // elsewhere thus stays that way until the span changes or is reset.
  if (applied == span) return;
  auto& commands = world.commands();
  for (std::size_t i = 0; i < kFloorCount; ++i) {
    const bool shown = span.first <= i && i <= span.second;
    commands.insert((*entities)[i],
                    shown ? engine::Visibility::Visible : engine::Visibility::Hidden);
  }
  applied = span;
}

}  // namespace map::floors

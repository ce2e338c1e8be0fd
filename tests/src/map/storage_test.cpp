// The map store's questions (walking, elevation, ground speed, top item) over
// tables of piles, and the creature index: stacking positions, moves between
// tiles, removal, and the tiles whose creature lists changed.
#include "map/storage.hpp"

#include <vector>

#include <gtest/gtest.h>

#include "src/map/map_app.hpp"

namespace {

using agent::components::AgentId;
using map::storage::Map;
using map_tests::Position;
using namespace map_tests::ids;

// A map whose tile (100, 100, 7) holds `items`.
Map with_tile(const std::vector<std::uint16_t>& items, Position p = {100, 100, 7}) {
  const auto configs = map_tests::item_configs();
  Map map;
  // The entry is made even for an empty list, so {} gives a tile without items, which is not the
  // same as a tile the map does not know.
  auto& tile = map.tiles[p];
  for (auto id : items)
    tile.items.push_back(
        std::make_shared<const items::item::Item>(items::item::Item{configs.get({id}), 1}));
  return map;
}

std::vector<std::uint16_t> agent_ids(const Map& map, const Position& p) {
  std::vector<std::uint16_t> out;
  for (auto id : map.agents_on(p)) out.push_back(id.value);
  return out;
}

struct PileCase {
  const char* name;
  std::vector<std::uint16_t> items;
  bool walkable;
  std::uint8_t elevation;
  std::optional<std::uint16_t> friction;
};

TEST(MapStore, WalkingElevationAndGroundSpeedOfPiles) {
  // A tile needs a ground item and nothing that blocks to be walkable, and ground speed is given
  // only for a walkable tile: under a wall the 150 of the grass is gone. Elevation does not depend
  // on that, so a rug and a box without ground still give 8. Four boxes would add up to 32, but
  // only three count, hence 24. The road has no speed of its own, so the rug's 150 is used.
  const PileCase cases[] = {
      {"ground", {kGrass}, true, 0, 150},
      {"ground under a wall", {kGrass, kWall}, false, 0, std::nullopt},
      {"no ground item", {kRug, kBox}, false, 8, std::nullopt},
      {"no items", {}, false, 0, std::nullopt},
      {"four elevations of 8: only three count", {kGrass, kBox, kBox, kBox, kBox}, true, 24, 150},
      {"elevations wrap at 256", {kGrass, kTable, kChest}, true, 44, 150},
      {"speed of a later item", {kRoad, kRug}, true, 0, 150},
      {"walkable without any speed", {kRoad}, true, 0, std::nullopt},
      {"speed item topped by a wall", {kRoad, kRug, kWall}, false, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Map map = with_tile(c.items);
    EXPECT_EQ(map.can_walk({100, 100, 7}), c.walkable);
    EXPECT_EQ(map.get_elevation({100, 100, 7}), c.elevation);
    EXPECT_EQ(map.get_tile_friction({100, 100, 7}), c.friction);
  }
}

TEST(MapStore, AnUnknownTileIsNotWalkableFlatAndEmpty) {
  const Map map = with_tile({kGrass});
  const Position unknown{101, 100, 7};
  EXPECT_FALSE(map.can_walk(unknown));
  EXPECT_EQ(map.get_elevation(unknown), 0);
  EXPECT_EQ(map.get_tile_friction(unknown), std::nullopt);
  EXPECT_EQ(map.peek_item(unknown), std::nullopt);
  EXPECT_TRUE(map.agents_on(unknown).empty());
}

TEST(MapStore, PeekGivesTheTopItemAndItsIndex) {
  EXPECT_EQ(with_tile({}).peek_item({100, 100, 7}), std::nullopt);
  const Map map = with_tile({kGrass, kBox, kWall});
  const auto top = map.peek_item({100, 100, 7});
  ASSERT_TRUE(top);
  EXPECT_EQ(top->first->config->id.value, kWall);
  // The index counts from the bottom, starting at 0 with the ground, so the wall as third item has
  // 2.
  EXPECT_EQ(top->second, 2U);
}

TEST(MapStore, IndexingPutsCreaturesOnTopOrAtTheirStackIndex) {
  const Position p{100, 100, 7};
  Map map = with_tile({kGrass}, p);
  for (std::uint16_t id : {1, 2, 3}) map.index_agent(AgentId{id}, p, std::nullopt);
  EXPECT_EQ(agent_ids(map, p), (std::vector<std::uint16_t>{1, 2, 3}));
  // Filling the tile marked it as changed. The marks are cleared so that the cases below see only
  // their own.
  map.changed_stacks.clear();

  struct Case {
    const char* name;
    std::optional<std::uint8_t> stack;
    std::vector<std::uint16_t> after;
    bool changed;
  };
  // Creature 3 stands at index 2 of three.
  const Case cases[] = {
      {"no stack index: stays", std::nullopt, {1, 2, 3}, false},
      {"stack 5 clamps to the top, where it is", 5, {1, 2, 3}, false},
      {"stack 2 is where it is", 2, {1, 2, 3}, false},
      {"stack 0 moves it to the bottom", 0, {3, 1, 2}, true},
  };
  // The cases share one map and the marks are not cleared between them, so the one that changes
  // the order has to stay last. Indexing a creature already on the tile moves it and adds no
  // second entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    map.index_agent(AgentId{3}, p, c.stack);
    EXPECT_EQ(agent_ids(map, p), c.after);
    EXPECT_EQ(map.changed_stacks.contains(p), c.changed);
    EXPECT_EQ(map.agent_positions.at(AgentId{3}), p);
  }
}

TEST(MapStore, MovingACreatureTakesItOffItsOldTile) {
  const Position a{100, 100, 7};
  const Position b{101, 100, 7};
  Map map = with_tile({kGrass}, a);
  map.index_agent(AgentId{1}, a, std::nullopt);
  map.index_agent(AgentId{2}, a, std::nullopt);
  map.changed_stacks.clear();

  // A creature stands on one tile at a time: indexing it on b also takes it off a, and both tiles
  // are marked because both lists changed.
  map.index_agent(AgentId{1}, b, std::nullopt);
  EXPECT_EQ(agent_ids(map, a), (std::vector<std::uint16_t>{2}));
  EXPECT_EQ(agent_ids(map, b), (std::vector<std::uint16_t>{1}));
  EXPECT_EQ(map.changed_stacks, (decltype(map.changed_stacks){a, b}));
  // A tile never described is made for the creature, without items.
  EXPECT_TRUE(map.tiles.at(b).items.empty());
  EXPECT_FALSE(map.can_walk(b));
}

TEST(MapStore, UnindexingLeavesTheTileAndTheEntity) {
  const Position p{100, 100, 7};
  Map map;
  map.add_agent(AgentId{1}, engine::Entity{4, 0});
  map.index_agent(AgentId{1}, p, std::nullopt);
  map.changed_stacks.clear();

  map.unindex_agent(AgentId{9});  // never indexed
  EXPECT_TRUE(map.changed_stacks.empty());

  map.unindex_agent(AgentId{1});
  EXPECT_TRUE(map.agents_on(p).empty());
  // The tile stays although nothing is on it, and so does the link to the entity. Only the
  // position is forgotten, so the creature can be indexed again without another add_agent.
  EXPECT_TRUE(map.tiles.contains(p));
  EXPECT_FALSE(map.agent_positions.contains(AgentId{1}));
  EXPECT_EQ(map.agent_entities.at(AgentId{1}), (engine::Entity{4, 0}));
  EXPECT_TRUE(map.changed_stacks.contains(p));
}

TEST(MapStore, AddAgentReplacesTheEntityOnly) {
  Map map;
  map.add_agent(AgentId{1}, engine::Entity{4, 0});
  map.add_agent(AgentId{1}, engine::Entity{5, 0});
  EXPECT_EQ(map.agent_entities.at(AgentId{1}), (engine::Entity{5, 0}));
  // The two calls have separate jobs: add_agent links an id to its entity, while a position and a
  // tile come from index_agent.
  EXPECT_TRUE(map.agent_positions.empty());
  EXPECT_TRUE(map.tiles.empty());
}

// Each insert position refers to the list as it is by then: 1, then 2 1, then 2 3 1, then 2 3 1 2.
// Index 3 equals the size and appends, and a second 2 is not refused.
TEST(AgentList, KeepsOrderThroughGrowingAndShrinking) {
  map::storage::AgentList list;
  list.insert(0, AgentId{1});
  list.insert(0, AgentId{2});
  list.insert(1, AgentId{3});
  list.insert(3, AgentId{2});
  const auto values = [&] {
    std::vector<std::uint16_t> out;
    for (auto id : list.view()) out.push_back(id.value);
    return out;
  };
  EXPECT_EQ(values(), (std::vector<std::uint16_t>{2, 3, 1, 2}));
  // One call removes both entries of 2 and keeps the rest in order. The result tells whether
  // anything was removed, so erasing 3 a second time gives false.
  EXPECT_TRUE(list.erase_all(AgentId{2}));
  EXPECT_EQ(values(), (std::vector<std::uint16_t>{3, 1}));
  EXPECT_TRUE(list.erase_all(AgentId{3}));
  EXPECT_EQ(values(), (std::vector<std::uint16_t>{1}));
  EXPECT_FALSE(list.erase_all(AgentId{3}));
  list.insert(1, AgentId{4});
  EXPECT_EQ(values(), (std::vector<std::uint16_t>{1, 4}));
  EXPECT_EQ(list.index_of(AgentId{4}), 1U);
  EXPECT_TRUE(list.erase_all(AgentId{1}));
  EXPECT_TRUE(list.erase_all(AgentId{4}));
  EXPECT_TRUE(list.empty());
}

}  // namespace

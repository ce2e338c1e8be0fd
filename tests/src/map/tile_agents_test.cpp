// Creature stacks: creatures enter their tile's list as their positions
// change, at the server's stacking position when one came with the move,
// and every creature's slot follows its place in that list.
#include "map/tile_agents.hpp"

#include <gtest/gtest.h>

#include "agent/components.hpp"
#include "src/map/map_app.hpp"

namespace {

using agent::components::Agent;
using agent::components::AgentId;
using map::tile_agents::StackIndex;
using map::tile_agents::StackSlot;
using map_tests::Position;

// The slots a frame changed.
struct SlotWrites {
  std::vector<engine::Entity> entities;
};

// Appends without clearing, so writes pile up over frames until step_and_take_writes empties the
// list. It lets a test check that a slot was left alone, which the slot's value by itself would
// not show.
void record_slot_writes(engine::World& world) {
  for (auto [e] : world.query<engine::Entity>(engine::Changed<StackSlot>{}))
    world.res_mut<SlotWrites>().bypass().entities.push_back(e);
}

struct Stacks : map_tests::MapApp {
  Stacks() {
    t.insert_resource(SlotWrites{});
    t.app().add_systems(engine::Update, engine::system<&record_slot_writes>());
  }

  // Ties the id to the entity in the map after spawning it with its position. The tests run a
  // frame before they read the tile's list.
  engine::Entity creature(std::uint16_t id, Position p) {
    const engine::Entity e = world().spawn(Agent{AgentId{id}}, p);
    map().add_agent(AgentId{id}, e);
    return e;
  }
  // Dereferences the lookup unchecked, so the entity must already have a StackSlot.
  std::uint32_t slot(engine::Entity e) { return world().get<StackSlot>(e)->value; }
  std::vector<std::uint16_t> on(Position p) {
    std::vector<std::uint16_t> out;
    for (auto id : map().agents_on(p)) out.push_back(id.value);
    return out;
  }
  // Clears the record before the frame, so that writes from the frames that set the scene are not
  // counted.
  std::vector<engine::Entity> step_and_take_writes() {
    world().res_mut<SlotWrites>().bypass().entities.clear();
    t.step();
    return world().res<SlotWrites>().entities;
  }
};

const Position kTile{100, 100, 7};

TEST_F(Stacks, EverySpawnedCreatureHasASlot) {
  // No position, no map entry and no frame here: the slot has to come with the spawn itself.
  const engine::Entity e = world().spawn(Agent{AgentId{1}});
  ASSERT_NE(world().get<StackSlot>(e), nullptr);
  EXPECT_EQ(slot(e), 0U);
}

TEST_F(Stacks, CreaturesArrivingTogetherStackInVisitOrder) {
  const engine::Entity a = creature(1, kTile);
  const engine::Entity b = creature(2, kTile);
  t.step();
  EXPECT_EQ(on(kTile), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_EQ(slot(a), 0U);
  EXPECT_EQ(slot(b), 1U);
  // A tile never described got the list.
  EXPECT_TRUE(map().tiles.at(kTile).items.empty());
}

TEST_F(Stacks, AStackIndexPlacesTheCreatureAndIsUsedOnce) {
  const engine::Entity a = creature(1, kTile);
  const engine::Entity b = creature(2, kTile);
  const engine::Entity c = creature(3, {101, 100, 7});
  t.step();
  // Position and index go in together, so the index is there when the move is handled. Creature 3
  // takes slot 0 and pushes 1 and 2 up to slots 1 and 2.
  world().insert(c, kTile, StackIndex{0});
  t.step();
  EXPECT_EQ(on(kTile), (std::vector<std::uint16_t>{3, 1, 2}));
  EXPECT_EQ(slot(c), 0U);
  EXPECT_EQ(slot(a), 1U);
  EXPECT_EQ(slot(b), 2U);
  EXPECT_FALSE(world().has<StackIndex>(c));
}

TEST_F(Stacks, AStackIndexPastTheTopPutsTheCreatureOnTop) {
  creature(1, kTile);
  creature(2, kTile);
  const engine::Entity c = creature(3, {101, 100, 7});
  t.step();
  // The tile holds two creatures, so index 9 is cut down to 2, the first free slot.
  world().insert(c, kTile, StackIndex{9});
  t.step();
  EXPECT_EQ(slot(c), 2U);
}

TEST_F(Stacks, LeavingFromTheMiddleMovesOnlyTheOnesAbove) {
  const engine::Entity a = creature(1, kTile);
  const engine::Entity b = creature(2, kTile);
  const engine::Entity c = creature(3, kTile);
  t.step();
  // The list 1, 2, 3 becomes 1, 3: c drops from slot 2 to 1, while b starts at 0 on its new tile.
  world().insert(b, Position{101, 100, 7});
  const auto writes = step_and_take_writes();
  EXPECT_EQ(slot(a), 0U);
  EXPECT_EQ(slot(c), 1U);
  EXPECT_EQ(slot(b), 0U);
  // The slot of a was 0 before and after, so only the record can show that it was not written.
  EXPECT_EQ(std::ranges::count(writes, a), 0);
  EXPECT_EQ(std::ranges::count(writes, c), 1);
}

TEST_F(Stacks, AStackIndexWithoutAMoveWaitsForTheNextMove) {
  creature(1, kTile);
  const engine::Entity b = creature(2, kTile);
  t.step();
  world().insert(b, StackIndex{0});
  t.step();
  EXPECT_EQ(on(kTile), (std::vector<std::uint16_t>{1, 2}));
  EXPECT_TRUE(world().has<StackIndex>(b));
  world().insert(b, kTile);  // the same tile, written again
  t.step();
  EXPECT_EQ(on(kTile), (std::vector<std::uint16_t>{2, 1}));
  EXPECT_FALSE(world().has<StackIndex>(b));
}

TEST_F(Stacks, IdsWithoutAnEntityStillCount) {
  map().index_agent(AgentId{9}, kTile, std::nullopt);  // a creature the client has no entity for
  const engine::Entity a = creature(1, kTile);
  t.step();
  // Id 9 was indexed first and holds slot 0, so a comes second although no entity stands below it.
  EXPECT_EQ(slot(a), 1U);
}

}  // namespace

// The player's own character from the server's description, his equipment
// and capacity, the switch into the game and the session's end.
#include <engine/ecs/query.hpp>
#include <engine/transform/transform.hpp>
#include <engine/window/plugin.hpp>

#include "agent/components.hpp"
#include "agent/instancing.hpp"
#include "agent/material.hpp"
#include "agent/movement.hpp"
#include "core/session.hpp"
#include "map/tile_agents.hpp"
#include "player/components.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/keyboard.hpp"
#include "player/movement.hpp"
#include "player/pathfinding.hpp"
#include "player/target.hpp"
#include "player_app.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace player_tests;
using items::item::InventorySlot;
using player::components::Player;
using player::components::PlayerInventory;

// Lives in the world as a resource, so the observer can count and a test can read the total
// without sharing a captured variable.
struct Outdated {
  int count = 0;
};

// Adds to the app a counter for ClientOutdated, the signal these tests expect when a description
// or update names an item or outfit the client does not know. Each instance starts its count at
// zero.
struct Spawning : PlayerApp {
  Spawning() {
    world().init_resource<Outdated>();
    world().add_observer<network::events::ClientOutdated>(
        [](engine::World& w, engine::On<network::events::ClientOutdated>&) {
          ++w.res_mut<Outdated>().edit().count;
        });
  }
  // The flush directly after the trigger lets a test read the outcome at once, without stepping a
  // frame. The state change is the exception and still needs frames.
  void describe(network::events::SpawnPlayer d) {
    world().trigger(std::move(d));
    world().flush();
  }
  // Gives nullopt when the query finds no single Player entity, so a test that asserts a value
  // here also asserts that the character is unique.
  std::optional<engine::Entity> own() {
    auto found = world().query<engine::Entity>(engine::With<Player>{}).single();
    if (!found) return std::nullopt;
    return *found;
  }
  int outdated() { return world().res<Outdated>().count; }
  // Reduces the inventory to slot and item id, so that a whole set of equipment can be compared in
  // one expectation and an unexpected extra slot fails it too. Item counts are dropped. The
  // PlayerInventory resource must exist, so tests of a refused description check has_resource
  // instead.
  std::map<InventorySlot, ItemId> equipment() {
    std::map<InventorySlot, ItemId> out;
    for (const auto& [slot, item] : world().res<PlayerInventory>().items)
      out[slot] = item->config->id;
    return out;
  }
};

TEST(SpawnPlayer, TheOwnCreatureWithItsEquipmentEntersTheGame) {
  Spawning s;
  auto d = PlayerApp::description();
  d.inventory_head = kHelmet;
  d.inventory_left_hand = kSword;
  s.describe(d);
  const auto e = s.own();
  ASSERT_TRUE(e);
  EXPECT_EQ(s.world().get<Player>(*e)->id, (agent::components::AgentId{1001}));
  EXPECT_EQ(s.world().get<agent::components::Agent>(*e)->kind,
            agent::components::AgentKind::Player);
  EXPECT_EQ(s.world().get<agent::components::Mana>(*e)->max, 90U);
  // The own character is told apart from other creatures by what it lacks as well: its steps come
  // from the MovementQueue resource, not from a queue component on the entity.
  EXPECT_FALSE(s.world().has<agent::movement::MoveQueue>(*e));
  EXPECT_TRUE(s.world().parent(*e).is_null());
  // The map's index by id must lead to the very entity that carries the Player marker.
  EXPECT_EQ(s.world().res<map::storage::Map>().agent_entities.at({1001}), *e);
  EXPECT_EQ(s.equipment(), (std::map<InventorySlot, ItemId>{{InventorySlot::Head, kHelmet},
                                                            {InventorySlot::LeftHand, kSword}}));
  EXPECT_EQ(s.world().res<PlayerInventory>().capacity, 400U);
  EXPECT_EQ(s.world().res<PlayerInventory>().items.at(InventorySlot::Head)->count, 1);
  // The character and the inventory are there after the flush, but the state has not moved yet; it
  // is expected to be InGame by the end of the second frame.
  EXPECT_EQ(s.state(), core::GameState::Connecting);
  s.t.step();
  s.t.step();
  EXPECT_EQ(s.state(), core::GameState::InGame);
}

TEST(SpawnPlayer, NothingEquippedGivesAnEmptyInventory) {
  Spawning s;
  s.describe(PlayerApp::description());
  EXPECT_TRUE(s.equipment().empty());
  EXPECT_EQ(s.world().res<PlayerInventory>().capacity, 400U);
}

TEST(SpawnPlayer, AnUnknownItemOrOutfitSpawnsNothingAndNeverEntersTheGame) {
  auto items = PlayerApp::description();
  // Two unknown items in one description must still raise ClientOutdated once, as the count below
  // shows: the report is per description, not per item.
  items.inventory_right_hand = ItemId{900};
  items.inventory_ring = ItemId{901};
  auto outfit = PlayerApp::description();
  outfit.outfit.first = core::sprite::OutfitId{77};
  // Each description gets its own app, so neither the count nor any leftover of the first case can
  // affect the second.
  for (const auto& d : {items, outfit}) {
    Spawning s;
    s.describe(d);
    EXPECT_EQ(s.outdated(), 1);
    EXPECT_FALSE(s.own());
    // The refusal covers the whole description: even the capacity, which is valid, must not be
    // stored.
    EXPECT_FALSE(s.world().has_resource<PlayerInventory>());
    // One frame more than the two in which a good description reaches InGame, so a late state
    // change would be noticed.
    s.t.step_frames(3);
    EXPECT_EQ(s.state(), core::GameState::Connecting);
  }
}

// Every system that reads the own character looks for exactly one: a new
// description must leave one, with nothing of the old one left behind.
TEST(SpawnPlayer, ANewDescriptionReplacesTheCharacter) {
  using agent::components::AgentId;
  // With the same id, old and new share one key in the map's index, so clearing the old entry
  // after adding the new one would lose the new character. With another id, an old entry left
  // behind would show as a second one.
  const std::vector<std::pair<const char*, AgentId>> cases = {{"the same id", AgentId{1001}},
                                                              {"another id", AgentId{1002}}};
  for (const auto& [name, id] : cases) {
    SCOPED_TRACE(name);
    Spawning s;
    // The map's plugin is not part of this app: its creature stacks are
    // brought up to date by hand.
    const auto stack = [&] { map::tile_agents::sync_tile_agents(s.world()); };
    s.describe(PlayerApp::description());
    s.t.step_frames(2);
    stack();
    ASSERT_EQ(s.state(), core::GameState::InGame);
    ASSERT_EQ(s.world().res<map::storage::Map>().agents_on({100, 100, 7}).size(), 1U);
    const auto old = s.own();
    ASSERT_TRUE(old);
    // The slot is copied out now because the old entity, and its components with it, is gone after
    // the second description.
    const auto old_slot = s.world().get<agent::instancing::AgentSlot>(*old)->slot;

    auto d = PlayerApp::description();
    d.agent_id = id;
    d.position = {120, 100, 7};
    d.capacity = 50;
    s.describe(d);
    s.t.step();
    stack();

    const auto fresh = s.own();
    ASSERT_TRUE(fresh);
    // Even with an unchanged id the character must be a new entity, not the old one edited in
    // place.
    EXPECT_NE(*fresh, *old);
    EXPECT_FALSE(s.world().alive(*old));
    EXPECT_EQ(s.world().get<Player>(*fresh)->id, id);
    EXPECT_EQ(*s.world().get<map::position::Position>(*fresh), d.position);
    const auto& map = s.world().res<map::storage::Map>();
    EXPECT_EQ(map.agent_entities.size(), 1U);
    EXPECT_EQ(map.agent_entities.at(id), *fresh);
    // Clearing the index by id is not enough: the creature stack of the old tile must lose its
    // entry as well.
    EXPECT_TRUE(map.agents_on({100, 100, 7}).empty());
    const auto on_new_tile = map.agents_on(d.position);
    EXPECT_EQ(std::vector<AgentId>(on_new_tile.begin(), on_new_tile.end()),
              std::vector<AgentId>{id});
    const auto& records = s.world().res<agent::material::AgentInstances>();
    // The old slot must read as free while the new character's slot reads as held, so both checks
    // pass only if the two slot values differ.
    EXPECT_FALSE(records.holds(old_slot));
    EXPECT_TRUE(records.holds(s.world().get<agent::instancing::AgentSlot>(*fresh)->slot));
    EXPECT_EQ(s.world().res<PlayerInventory>().capacity, 50U);
    // The game was already running, and a replacement must not throw the player out of it.
    EXPECT_EQ(s.state(), core::GameState::InGame);
  }
}

TEST(SpawnPlayer, AFloorAboveFifteenIsIgnoredWithAWarning) {
  Spawning s;
  // Set up before the description is sent, since the warning is logged while it is handled.
  support::LogCapture log;
  auto high = PlayerApp::description();
  // Floors run from 0 to 15, so 16 is the first value out of range.
  high.position = {100, 100, 16};
  s.describe(high);
  EXPECT_FALSE(s.own());
  EXPECT_FALSE(s.world().has_resource<PlayerInventory>());
  // A bad floor is not taken as a sign of an outdated client; it only leaves a warning.
  EXPECT_EQ(s.outdated(), 0);
  const auto warnings = log.texts("player::events", spdlog::level::warn);
  ASSERT_EQ(warnings.size(), 1U);
  EXPECT_NE(warnings[0].find("floor 16"), std::string::npos) << warnings[0];

  // A later one on such a floor leaves the character in the game as it was.
  s.describe(PlayerApp::description());
  const auto own = s.own();
  ASSERT_TRUE(own);
  // A different id makes sure that an accepted description could not pass for the character
  // already in the game.
  high.agent_id = {1002};
  s.describe(high);
  EXPECT_EQ(s.own(), own);
  EXPECT_EQ(*s.world().get<map::position::Position>(*own), (map::position::Position{100, 100, 7}));
}

TEST(EquipmentUpdates, SlotsAndCapacityAsTheServerSendsThem) {
  Spawning s;
  auto d = PlayerApp::description();
  d.inventory_head = kHelmet;
  s.describe(d);
  using Slot = network::events::IventorySlotUpdated;
  s.world().trigger(Slot{{InventorySlot::BothHands, kSword}});
  // Clearing a slot that holds nothing is harmless and adds no entry to the inventory.
  s.world().trigger(Slot{{InventorySlot::Ring, std::nullopt}});
  // An unknown item raises ClientOutdated and leaves the slot as it was, so the helmet stays on
  // the head instead of being removed.
  s.world().trigger(Slot{{InventorySlot::Head, ItemId{999}}});
  s.world().flush();
  EXPECT_EQ(s.outdated(), 1);
  EXPECT_EQ(s.equipment(), (std::map<InventorySlot, ItemId>{{InventorySlot::Head, kHelmet},
                                                            {InventorySlot::BothHands, kSword}}));
  // No flush follows these two: slot and capacity updates have to take effect within the trigger
  // itself.
  s.world().trigger(Slot{{InventorySlot::Head, std::nullopt}});
  // Zero is an ordinary capacity and must be stored, not read as a missing value.
  s.world().trigger(network::events::PlayerCapacityUpdated{{0}});
  EXPECT_EQ(s.equipment(), (std::map<InventorySlot, ItemId>{{InventorySlot::BothHands, kSword}}));
  EXPECT_EQ(s.world().res<PlayerInventory>().capacity, 0U);
}

TEST(PlayerSession, LeavingTheGameResetsPlayerControl) {
  Spawning s;
  s.describe(PlayerApp::description());
  s.t.step_frames(2);
  ASSERT_EQ(s.state(), core::GameState::InGame);
  auto& w = s.world();
  // From here on every piece of control state is moved off its resting value, since a reset of
  // something already at rest would prove nothing.
  w.res_mut<player::movement::MovementQueue>().edit().awaiting_turn = true;
  w.res_mut<player::movement::PlayerElevation>().edit().value = 8;
  w.res_mut<player::interaction::mode::InteractionMode>().edit().value =
      player::interaction::mode::InteractionMode::Targeting{};
  w.res_mut<player::target::CombatTarget>().edit() = {agent::components::AgentId{3}, 9};
  // These three exist only while something is pending, so leaving the game has to remove them. The
  // resources edited above stay in the world and return to their defaults.
  w.insert_resource(player::pathfinding::AutoWalkTarget{});
  w.insert_resource(player::interaction::intent::PendingWalkAction{});
  w.insert_resource(player::interaction::mode::ContainerNavTarget{});
  engine::set_next_state(w, core::GameState::LoginScreen);
  // A single frame has to carry out both the state change and the whole reset.
  s.t.step();
  EXPECT_FALSE(w.has_resource<PlayerInventory>());
  EXPECT_FALSE(w.has_resource<player::pathfinding::AutoWalkTarget>());
  EXPECT_FALSE(w.has_resource<player::interaction::intent::PendingWalkAction>());
  EXPECT_FALSE(w.has_resource<player::interaction::mode::ContainerNavTarget>());
  EXPECT_FALSE(w.res<player::movement::MovementQueue>().awaiting_turn);
  EXPECT_EQ(w.res<player::movement::PlayerElevation>().value, 0.0F);
  EXPECT_FALSE(w.res<player::interaction::mode::InteractionMode>().is_targeting());
  // The change number goes back as well, not only the agent: 9 must not survive into the next
  // session.
  EXPECT_EQ(w.res<player::target::CombatTarget>(), player::target::CombatTarget{});
  EXPECT_EQ(w.res<player::keyboard::KeyRepeatState>().held_key, std::nullopt);
}

TEST(PlayerSession, ASessionEndedWhileTargetingLeavesTheArrow) {
  Spawning s;
  auto& w = s.world();
  // The window is a bare resource here, enough for the cursor icon to be written and read back.
  w.insert_resource(engine::PrimaryWindow{});
  s.describe(PlayerApp::description());
  s.t.step_frames(2);
  w.res_mut<player::interaction::mode::InteractionMode>().edit().value =
      player::interaction::mode::InteractionMode::Targeting{};
  s.t.step();
  // An assertion rather than an expectation: without the crosshair in place first, the final check
  // for the default cursor could pass without any reset.
  ASSERT_EQ(w.res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Crosshair);
  engine::set_next_state(w, core::GameState::LoginScreen);
  s.t.step_frames(2);
  EXPECT_EQ(w.res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Default);
}

}  // namespace

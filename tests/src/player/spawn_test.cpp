// The player's own character from the server's description, his equipment
// and capacity, the switch into the game and the session's end.
#include <engine/ecs/query.hpp>
#include <engine/transform/transform.hpp>
#include <engine/window/plugin.hpp>

#include "agent/components.hpp"
#include "agent/movement.hpp"
#include "core/session.hpp"
#include "player/components.hpp"
#include "player/interaction/intent.hpp"
#include "player/interaction/mode.hpp"
#include "player/keyboard.hpp"
#include "player/movement.hpp"
#include "player/pathfinding.hpp"
#include "player/target.hpp"
#include "player_app.hpp"

namespace {

using namespace player_tests;
using items::item::InventorySlot;
using player::components::Player;
using player::components::PlayerInventory;

struct Outdated {
  int count = 0;
};

struct Spawning : PlayerApp {
  Spawning() {
    world().init_resource<Outdated>();
    world().add_observer<network::events::ClientOutdated>(
        [](engine::World& w, engine::On<network::events::ClientOutdated>&) {
          ++w.res_mut<Outdated>().edit().count;
        });
  }
  void describe(network::events::SpawnPlayer d) {
    world().trigger(std::move(d));
    world().flush();
  }
  std::optional<engine::Entity> own() {
    auto found = world().query<engine::Entity>(engine::With<Player>{}).single();
    if (!found) return std::nullopt;
    return std::get<0>(*found);
  }
  int outdated() { return world().res<Outdated>().count; }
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
  EXPECT_FALSE(s.world().has<agent::movement::MoveQueue>(*e));
  EXPECT_TRUE(s.world().parent(*e).is_null());
  EXPECT_EQ(s.world().res<map::storage::Map>().agent_entities.at({1001}), *e);
  EXPECT_EQ(s.equipment(), (std::map<InventorySlot, ItemId>{{InventorySlot::Head, kHelmet},
                                                            {InventorySlot::LeftHand, kSword}}));
  EXPECT_EQ(s.world().res<PlayerInventory>().capacity, 400U);
  EXPECT_EQ(s.world().res<PlayerInventory>().items.at(InventorySlot::Head)->count, 1);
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
  items.inventory_right_hand = ItemId{900};
  items.inventory_ring = ItemId{901};
  auto outfit = PlayerApp::description();
  outfit.outfit.first = core::sprite::OutfitId{77};
  for (const auto& d : {items, outfit}) {
    Spawning s;
    s.describe(d);
    EXPECT_EQ(s.outdated(), 1);
    EXPECT_FALSE(s.own());
    EXPECT_FALSE(s.world().has_resource<PlayerInventory>());
    s.t.step_frames(3);
    EXPECT_EQ(s.state(), core::GameState::Connecting);
  }
}

TEST(EquipmentUpdates, SlotsAndCapacityAsTheServerSendsThem) {
  Spawning s;
  auto d = PlayerApp::description();
  d.inventory_head = kHelmet;
  s.describe(d);
  using Slot = network::events::IventorySlotUpdated;
  s.world().trigger(Slot{{InventorySlot::BothHands, kSword}});
  s.world().trigger(Slot{{InventorySlot::Ring, std::nullopt}});
  s.world().trigger(Slot{{InventorySlot::Head, ItemId{999}}});
  s.world().flush();
  EXPECT_EQ(s.outdated(), 1);
  EXPECT_EQ(s.equipment(), (std::map<InventorySlot, ItemId>{{InventorySlot::Head, kHelmet},
                                                            {InventorySlot::BothHands, kSword}}));
  s.world().trigger(Slot{{InventorySlot::Head, std::nullopt}});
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
  w.res_mut<player::movement::MovementQueue>().edit().awaiting_turn = true;
  w.res_mut<player::movement::PlayerElevation>().edit().value = 8;
  w.res_mut<player::interaction::mode::InteractionMode>().edit().value =
      player::interaction::mode::InteractionMode::Targeting{};
  w.res_mut<player::target::CombatTarget>().edit() = {agent::components::AgentId{3}, 9};
  w.insert_resource(player::pathfinding::AutoWalkTarget{});
  w.insert_resource(player::interaction::intent::PendingWalkAction{});
  w.insert_resource(player::interaction::mode::ContainerNavTarget{});
  engine::set_next_state(w, core::GameState::LoginScreen);
  s.t.step();
  EXPECT_FALSE(w.has_resource<PlayerInventory>());
  EXPECT_FALSE(w.has_resource<player::pathfinding::AutoWalkTarget>());
  EXPECT_FALSE(w.has_resource<player::interaction::intent::PendingWalkAction>());
  EXPECT_FALSE(w.has_resource<player::interaction::mode::ContainerNavTarget>());
  EXPECT_FALSE(w.res<player::movement::MovementQueue>().awaiting_turn);
  EXPECT_EQ(w.res<player::movement::PlayerElevation>().value, 0.0F);
  EXPECT_FALSE(w.res<player::interaction::mode::InteractionMode>().is_targeting());
  EXPECT_EQ(w.res<player::target::CombatTarget>(), player::target::CombatTarget{});
  EXPECT_EQ(w.res<player::keyboard::KeyRepeatState>().held_key, std::nullopt);
}

TEST(PlayerSession, ASessionEndedWhileTargetingLeavesTheArrow) {
  Spawning s;
  auto& w = s.world();
  w.insert_resource(engine::PrimaryWindow{});
  s.describe(PlayerApp::description());
  s.t.step_frames(2);
  w.res_mut<player::interaction::mode::InteractionMode>().edit().value =
      player::interaction::mode::InteractionMode::Targeting{};
  s.t.step();
  ASSERT_EQ(w.res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Crosshair);
  engine::set_next_state(w, core::GameState::LoginScreen);
  s.t.step_frames(2);
  EXPECT_EQ(w.res<engine::PrimaryWindow>().cursor_icon, engine::SystemCursor::Default);
}

}  // namespace

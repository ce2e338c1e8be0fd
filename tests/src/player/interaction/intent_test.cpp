/*
 * Runs interaction intents through their handler in a small world and checks which client requests
 * leave, when they leave and what walking state stays behind. An intent within reach is expected
 * to be sent at once; one out of reach fills the MovementQueue and leaves an AutoWalkTarget and a
 * PendingWalkAction. Nothing here walks the player, so the tests empty the queue and change the
 * position by hand, then try the waiting action themselves. The last test covers the step before
 * that, where a use either becomes an intent or starts targeting.
 */
#include "player/interaction/intent.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>

#include "core/items.hpp"
#include "map/minimap.hpp"
#include "network/events.hpp"
#include "network/systems.hpp"
#include "player/components.hpp"
#include "player/interaction/item_drag.hpp"
#include "player/movement.hpp"
#include "player/pathfinding.hpp"

namespace {

using agent::components::AgentId;
using agent::components::WalkingDirection;
using items::item::InventorySlot;
using items::item::ItemId;
using map::position::Position;
using player::interaction::intent::InteractionIntent;
using player::interaction::intent::PendingWalkAction;
using player::interaction::mode::InteractionMode;
using player::interaction::mode::ItemLocation;
using player::movement::MovementQueue;
using player::pathfinding::AutoWalkTarget;
namespace client = network::messages::client;
using Message = network::messages::ClientMessage;

constexpr Position kPlayer{100, 100, 7};
// The one id that gets a configuration, with the Rune flag. kRope has none, so a use of it on a
// distant tile needs a walk, while the rune goes out from where the player stands.
constexpr ItemId kRune{50};
constexpr ItemId kRope{51};

ItemLocation tile(Position p, std::size_t index = 0) { return {ItemLocation::Tile{p, index}}; }
ItemLocation bag(std::uint16_t id, std::size_t slot) { return {ItemLocation::Container{id, slot}}; }

// The observers capture this, so an IntentWorld has to stay where it was built: a copy or a moved
// one would still record into the old object.
struct IntentWorld {
  engine::World world;
  std::vector<Message> sent;
  std::vector<std::string> notes;
  engine::Entity player;

  IntentWorld() {
    world.insert_resource(MovementQueue{});
    // The minimap stays empty, yet the walks below are expected to find a path, so tiles without
    // map data must not block the search.
    world.insert_resource(map::minimap::MinimapData{});
    core::items::ItemConfigs configs;
    auto rune = std::make_shared<items::item::ItemConfig>();
    rune->id = kRune;
    rune->flags = {items::item::ItemFlag::Rune};
    configs.configs[kRune] = rune;
    world.insert_resource(std::move(configs));
    player = world.spawn(player::components::Player{{7}}, kPlayer);
    world.add_observer<InteractionIntent>(player::interaction::intent::on_interaction_intent);
    world.add_observer<network::systems::SendMessage>(
        [this](engine::World&, engine::On<network::systems::SendMessage>& e) {
          sent.push_back(e->message);
        });
    world.add_observer<network::events::ShowTextMessage>(
        [this](engine::World&, engine::On<network::events::ShowTextMessage>& e) {
          notes.push_back(e->text);
        });
    // Ended drags share the list with the texts shown to the player, so comparing notes also
    // proves that no message came with them.
    world.add_observer<items::ui_item::ItemDragEnded>(
        [this](engine::World&, engine::On<items::ui_item::ItemDragEnded>&) {
          notes.push_back("drag ended");
        });
  }
  // The flush applies what the handler queued as commands, so resources and messages are in place
  // when the test looks at them.
  void act(InteractionIntent intent) {
    world.trigger(std::move(intent));
    world.flush();
  }
  void fire() {
    player::interaction::intent::fire_pending_action(world);
    world.flush();
  }
  // Moves the player without touching the queue, so that position and queued steps can be tested
  // apart from each other.
  void stand(Position p) { world.get_mut<Position>(player).edit() = p; }
  const MovementQueue& queue() { return world.res<MovementQueue>(); }
  bool waiting() { return world.has_resource<PendingWalkAction>(); }
};

TEST(ItemPlace, EachLocationAsRequestsWriteIt) {
  using player::interaction::intent::place_of;
  // A tile keeps its position and the low byte of its index: 260 - 256 = 4. The other locations
  // have no position, so x carries a marker: 0xFFFF for a container, with its id in y and the slot
  // in z, or 0xFFFE for equipment, with the slot's number in y. An unspecified location is 0xFFFE
  // with 0xFFFF in y.
  const std::vector<std::pair<ItemLocation, std::pair<Position, std::uint8_t>>> cases = {
      {tile({5, 6, 7}, 3), {{5, 6, 7}, 3}},
      {tile({5, 6, 7}, 260), {{5, 6, 7}, 4}},
      {bag(9, 2), {{0xFFFF, 9, 2}, 0}},
      {{ItemLocation::Inventory{InventorySlot::BothHands}}, {{0xFFFE, 0, 0}, 0}},
      {{ItemLocation::Inventory{InventorySlot::Ring}}, {{0xFFFE, 9, 0}, 0}},
      {{ItemLocation::Unspecified{}}, {{0xFFFE, 0xFFFF, 0}, 0}},
  };
  for (const auto& [location, place] : cases) EXPECT_EQ(place_of(location), place);
}

TEST(SendIntent, EachIntentBecomesItsRequest) {
  const Position far{107, 100, 7};
  struct Case {
    const char* name;
    InteractionIntent intent;
    Message request;
  };
  // None of these needs a walk. Looking works at any of the distances used here, the rune reaches
  // 6 tiles, and a thing taken from a bag can land 7 tiles away because just its source has to be
  // near. In the rune's request the 0 is the stack index of the bag slot and the 1 that of the
  // target tile.
  const std::vector<Case> cases = {
      {"look far away", {InteractionIntent::Look{tile(far, 2)}}, client::Look{far}},
      {"rune from a bag on a far creature",
       {InteractionIntent::UseWith{kRune, ItemId{1}, AgentId{30}, bag(4, 1),
                                   tile({106, 100, 7}, 1)}},
       client::UseItemWith{{0xFFFF, 4, 1}, kRune, 0, {106, 100, 7}, ItemId{1}, 1, AgentId{30}}},
      {"move out of a bag onto a far tile",
       {InteractionIntent::MoveItem{3, kRope, bag(4, 0), tile(far)}},
       client::MoveItem{{0xFFFF, 4, 0}, kRope, 3, 0, far}},
      {"use from the equipment",
       {InteractionIntent::Use{kRope, {ItemLocation::Inventory{InventorySlot::Backpack}}, {}}},
       client::UseItem{{0xFFFE, 3, 0}, kRope, 0}},
      {"use from the action bar",
       {InteractionIntent::Use{kRope, {ItemLocation::Unspecified{}}, {}}},
       client::UseItem{{0xFFFE, 0xFFFF, 0}, kRope, 0}},
      {"stop attacking",
       {InteractionIntent::Attack{8, std::nullopt}},
       client::SetTarget{std::nullopt, 8}},
      {"use on the own tile",
       {InteractionIntent::Use{kRope, tile(kPlayer, 1), {}}},
       client::UseItem{kPlayer, kRope, 1}},
  };
  for (const auto& c : cases) {
    IntentWorld w;
    w.act(c.intent);
    EXPECT_EQ(w.sent, std::vector<Message>{c.request}) << c.name;
    // The request alone would not rule out that a walk was started beside it.
    EXPECT_TRUE(w.queue().queue.empty()) << c.name;
  }
}

TEST(SendIntent, MovesEndTheDragAndOpeningInAWindowReusesIt) {
  IntentWorld w;
  w.act({InteractionIntent::MoveItem{1, kRope, bag(4, 0), bag(5, 0)}});
  EXPECT_EQ(w.notes, std::vector<std::string>{"drag ended"});
  // An Open inside a container window carries that window's id; it has to be kept until the
  // container arrives, or there would be nothing to tell which window to reuse.
  w.act({InteractionIntent::Use{kRope, bag(4, 0), game_ui::window::WindowId{12}}});
  ASSERT_TRUE(w.world.has_resource<player::interaction::mode::ContainerNavTarget>());
  EXPECT_EQ(w.world.res<player::interaction::mode::ContainerNavTarget>().window.value, 12U);
}

TEST(Intent, AFarThingIsReachedFirstThenSentOnArrival) {
  IntentWorld w;
  const InteractionIntent use{
      InteractionIntent::UseWith{kRope, ItemId{2}, std::nullopt, bag(4, 0), tile({104, 100, 7})}};
  w.act(use);
  EXPECT_TRUE(w.sent.empty());
  ASSERT_TRUE(w.waiting());
  // The target is 4 tiles east and the path stops beside it, at x 103, hence 3 steps.
  // AutoWalkTarget still names the thing's own tile, not the last step.
  EXPECT_EQ(w.queue().queue.size(), 3U);
  EXPECT_EQ(w.world.res<AutoWalkTarget>().position, (Position{104, 100, 7}));

  // Not yet there, or something still queued: it waits.
  w.fire();
  EXPECT_TRUE(w.sent.empty());
  // With the queue empty the distance alone holds the action back: the player is still 4 tiles
  // away.
  w.world.res_mut<MovementQueue>().edit().queue.clear();
  w.fire();
  EXPECT_TRUE(w.sent.empty());
  // Diagonally next to x 104, y 100, so the distance is now fine and awaiting_turn is the single
  // thing left to wait for.
  w.stand({103, 101, 7});
  w.world.res_mut<MovementQueue>().edit().awaiting_turn = true;
  w.fire();
  EXPECT_TRUE(w.sent.empty());
  w.world.res_mut<MovementQueue>().edit().awaiting_turn = false;
  w.fire();
  EXPECT_EQ(w.sent.size(), 1U);
  // Both resources go with the request; a leftover one could send it twice or start another walk.
  EXPECT_FALSE(w.waiting());
  EXPECT_FALSE(w.world.has_resource<AutoWalkTarget>());
}

TEST(Intent, NoWayLeavesTheEarlierWalkAlone) {
  IntentWorld w;
  w.act({InteractionIntent::Walk{{103, 100, 7}}});
  // A copy, as auto drops the reference; otherwise the queue would be compared with itself.
  const auto before = w.queue().queue;
  // Two far map tiles 3 apart: no tile is next to both.
  w.act({InteractionIntent::UseWith{kRope, ItemId{2}, std::nullopt, tile({110, 100, 7}),
                                    tile({113, 100, 7})}});
  // Tiles beside x 110 end at 111 and those beside x 113 begin at 112. The search has to fail
  // before anything of the running walk is replaced.
  EXPECT_EQ(w.notes, std::vector<std::string>{"There is no way."});
  EXPECT_EQ(w.queue().queue, before);
  EXPECT_EQ(w.world.res<AutoWalkTarget>().position, (Position{103, 100, 7}));
  // A walk to another floor has no way either.
  w.act({InteractionIntent::Walk{{103, 100, 6}}});
  EXPECT_EQ(w.notes.size(), 2U);
}

TEST(Intent, ARuneIsThrownFromAfarAndAnOtherFloorNeverFires) {
  IntentWorld w;
  w.act({InteractionIntent::UseWith{kRune, ItemId{2}, AgentId{3}, bag(4, 0), tile({106, 100, 7})}});
  EXPECT_EQ(w.sent.size(), 1U);
  // Set by hand with a goal on the player's x and y but one floor away, which a check of x and y
  // alone would take as reached.
  w.world.insert_resource(
      PendingWalkAction{{InteractionIntent::Look{tile(kPlayer)}}, {100, 100, 6}});
  w.fire();
  EXPECT_EQ(w.sent.size(), 1U);
  // The same look with the player's own tile as goal does go out, so it was the floor that held it
  // back.
  w.world.insert_resource(PendingWalkAction{{InteractionIntent::Look{tile(kPlayer)}}, kPlayer});
  w.fire();
  EXPECT_EQ(w.sent.size(), 2U);
}

// An action whose walk was given up must never go out later because the
// player happens to pass by its tile, nor have a refused step search its
// way back there: its walk target goes with it.
TEST(Intent, AWalkOrAnIntentSentAtOnceDropsTheWaitingAction) {
  const InteractionIntent far_use{InteractionIntent::Use{kRope, tile({104, 100, 7}), {}}};
  // walk_target is what AutoWalkTarget should hold after the cancelling intent; nullopt means that
  // the resource is gone.
  struct Case {
    const char* name;
    InteractionIntent cancel;
    std::optional<Position> walk_target;
  };
  const std::vector<Case> cancels = {
      {"a walk elsewhere", {InteractionIntent::Walk{{100, 103, 7}}}, Position{100, 103, 7}},
      {"a look", {InteractionIntent::Look{tile({90, 90, 7})}}, std::nullopt},
      {"an attack", {InteractionIntent::Attack{1, AgentId{4}}}, std::nullopt},
      {"a use next to the player",
       {InteractionIntent::Use{kRope, tile({101, 100, 7}), {}}},
       std::nullopt},
      {"a move out of a bag",
       {InteractionIntent::MoveItem{1, kRope, bag(1, 0), bag(2, 0)}},
       std::nullopt},
  };
  for (const auto& [name, cancel, walk_target] : cancels) {
    IntentWorld w;
    w.act(far_use);
    ASSERT_TRUE(w.waiting()) << name;
    w.act(cancel);
    EXPECT_FALSE(w.waiting()) << name;
    const auto* target = w.world.resource<AutoWalkTarget>();
    EXPECT_EQ(target ? std::optional{target->position} : std::nullopt, walk_target) << name;
    // Counted after the cancelling intent, since all but the walk have sent a request of their own
    // by now.
    const auto sent = w.sent.size();
    w.world.res_mut<MovementQueue>().edit().queue.clear();
    // Beside x 104 with nothing queued: exactly the state in which the dropped use would have been
    // sent.
    w.stand({103, 100, 7});
    w.fire();
    EXPECT_EQ(w.sent.size(), sent) << name;
  }
}

// The counterpart of the test above: with no action waiting, the walk is the player's own wish and
// an intent sent at once must not take its target away.
TEST(Intent, AnIntentSentAtOnceLeavesAPlainWalkGoing) {
  IntentWorld w;
  w.act({InteractionIntent::Walk{{100, 103, 7}}});
  w.act({InteractionIntent::Look{tile({90, 90, 7})}});
  EXPECT_EQ(w.sent.size(), 1U);
  ASSERT_TRUE(w.world.has_resource<AutoWalkTarget>());
  EXPECT_EQ(w.world.res<AutoWalkTarget>().position, (Position{100, 103, 7}));
}

TEST(StartUse, UseWithTargetsOthersSend) {
  using player::interaction::use_kind::UseKind;
  IntentWorld w;
  // Starts as a drag to show that targeting replaces whatever mode was there.
  InteractionMode mode{InteractionMode::Dragging{}};
  player::interaction::intent::start_use(UseKind::UseWith, bag(4, 1), kRope,
                                         game_ui::window::WindowId{3}, w.world.commands(), mode);
  const auto* targeting = std::get_if<InteractionMode::Targeting>(&mode.value);
  ASSERT_TRUE(targeting);
  EXPECT_EQ(*targeting, (InteractionMode::Targeting{
                            player::interaction::mode::TargetingKind::UseWith, 51, bag(4, 1)}));

  std::vector<InteractionIntent> uses;
  // Added after the UseWith call, which has already been checked through the mode. The list is
  // captured by reference and must outlive the flush below.
  w.world.add_observer<InteractionIntent>(
      [&](engine::World&, engine::On<InteractionIntent>& e) { uses.push_back(e.event()); });
  const auto window = game_ui::window::WindowId{3};
  player::interaction::intent::start_use(UseKind::Open, bag(4, 1), kRope, window,
                                         w.world.commands(), mode);
  player::interaction::intent::start_use(UseKind::Open, tile({101, 100, 7}), kRope, window,
                                         w.world.commands(), mode);
  player::interaction::intent::start_use(UseKind::Use, bag(4, 1), kRope, window, w.world.commands(),
                                         mode);
  w.world.flush();
  // The window is passed on just for Open from a container. On a tile, or for a plain Use, it is
  // dropped even though the caller gave one.
  EXPECT_EQ(uses, (std::vector<InteractionIntent>{
                      {InteractionIntent::Use{kRope, bag(4, 1), window}},
                      {InteractionIntent::Use{kRope, tile({101, 100, 7}), {}}},
                      {InteractionIntent::Use{kRope, bag(4, 1), {}}}}));
}

}  // namespace

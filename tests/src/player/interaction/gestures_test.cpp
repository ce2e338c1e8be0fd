/*
 * Checks what clicks and drags lead to by comparing two results: the list of effects, written out
 * as strings, and the name of the interaction mode left behind. A test builds a `ClickWorld`, sets
 * the mode, the held keys and the hover state, fires the gesture, then reads `take()` and
 * `mode_name()`. That setup has to come before the gesture, because it is the gesture's whole
 * input. The two large tests run tables of cases, while the smaller ones follow the attack target
 * over several clicks and the lifetime of the observers.
 */
#include "player/interaction/gestures.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "src/player/interaction/gesture_world.hpp"

namespace {

using namespace gesture_tests;

// No case lays or hovers this tile, so `200/200/7` in an effect can only come from the location
// stored in the targeting mode, not from the pointer.
constexpr Position kFar{200, 200, 7};
constexpr Position kLeverTile{101, 100, 7};
constexpr Position kPotTile{102, 100, 7};
constexpr AgentId kRat{30};
constexpr AgentId kWolf{31};

// The meaning of `id` depends on the kind: for UseWith it is the item in use (4 is the rope), for
// Spell the spell (9 gives `cast 9`), for PickObject the slot to fill (2 gives `for slot 2`). The
// source location is fixed, so only use-with effects show it.
InteractionMode targeting(TargetingKind kind, std::uint16_t id) {
  return {InteractionMode::Targeting{kind, id, ItemLocation{ItemLocation::Tile{kFar, 0}}}};
}
// The dragged item is the pot at index 2 of the tile here, which matches where `ClickWorld` lays
// it. `started` decides what a primary release means: with true it has no effect, with false it
// still counts as a click and walks.
InteractionMode dragging(bool started) {
  return {InteractionMode::Dragging{
      started, *GestureWorld::item(kPot), {ItemLocation::Tile{kHere, 2}}}};
}

// The world every click case starts from: on the tile here a ground, a
// force-use altar and a pot, with a rat on it; a lever alone next to it; a
// pot with the player himself on it; an open bag of a bag, a rope and coins.
struct ClickWorld : GestureWorld {
  engine::Entity bag;
  // The order of each list gives the index seen in the effects: on the tile here the ground is #0,
  // the altar #1 and the pot #2; in the bag the slots are bag 0, rope 1 and coins 2. Reordering a
  // list therefore changes the expected strings of the tests.
  ClickWorld() {
    lay(kHere, {kGround, kAltar, kPot});
    lay(kLeverTile, {kGround, kLever});
    lay(kPotTile, {kGround, kPot});
    stand(kRat, kHere);
    stand(kSelf, kPotTile, "Ada", agent::components::AgentKind::Player);
    bag = container({kBag, kRope, kCoins}, 8);
  }
};

// Pins the precedence between mode, button, keys and hover. An active targeting consumes the click
// before keys or walking matter; in normal mode shift beats ctrl on the primary button, and on the
// secondary button ctrl opens a menu where a bare click attacks or uses.
TEST(Click, EachModeButtonAndKeyHasItsEffect) {
  using P = PointerButton;
  using Over = std::function<void(ClickWorld&)>;
  const Over here = [](ClickWorld& w) { w.over_tile(kHere, kRat); };
  // No creature is hovered here, so a secondary click gets as far as using the item instead of
  // attacking.
  const Over lever = [](ClickWorld& w) { w.over_tile(kLeverTile); };
  const Over pot_under_self = [](ClickWorld& w) { w.over_tile(kPotTile, kSelf); };
  // `s` is captured by value because the returned function runs long after this call has ended.
  const auto slot = [](std::size_t s) { return [s](ClickWorld& w) { w.over_slot(w.bag, s); }; };
  const Over nothing = [](ClickWorld& w) { w.over_nothing(); };
  const auto ctrl = std::vector<KeyCode>{KeyCode::ControlLeft};
  struct Case {
    const char* name;
    // An empty initialiser gives the normal mode.
    InteractionMode mode;
    P button;
    std::vector<KeyCode> keys;
    Over over;
    std::vector<std::string> effect;
    // Needed beside `effect` because some clicks record nothing and change only the mode: a
    // secondary click on the rope yields an empty list and `targeting`.
    std::string mode_after;
  };
  // Item numbers in the effects are 2 pot, 3 bag, 4 rope, 5 lever, 6 altar and 7 coins. Use-with
  // on the tile here names item 6 at #1 although the pot lies above it at #2, since a force-use
  // item is preferred; looking and the menu take the top item, #2. A targeting ends after the
  // click even when there was nothing to act on.
  const std::vector<Case> cases = {
      {"the release of a started drag", dragging(true), P::Primary, {}, here, {}, "dragging"},
      {"targeting ended by a secondary click",
       targeting(TargetingKind::UseWith, 4),
       P::Secondary,
       {},
       here,
       {},
       "normal"},
      {"use-with on the force-use item, with the creature there",
       targeting(TargetingKind::UseWith, 4),
       P::Primary,
       {},
       here,
       {"use 4 tile 200/200/7#0 on 6 tile 100/100/7#1 agent 30"},
       "normal"},
      {"use-with on a container slot",
       targeting(TargetingKind::UseWith, 4),
       P::Primary,
       {},
       slot(2),
       {"use 4 tile 200/200/7#0 on 7 bag 4#2 agent none"},
       "normal"},
      {"use-with over nothing only ends it",
       targeting(TargetingKind::UseWith, 4),
       P::Primary,
       {},
       nothing,
       {},
       "normal"},
      {"a spell aimed at a tile",
       targeting(TargetingKind::Spell, 9),
       P::Primary,
       {},
       here,
       {"cast 9 at 100/100/7"},
       "normal"},
      {"a spell aimed off the game view",
       targeting(TargetingKind::Spell, 9),
       P::Primary,
       {},
       slot(0),
       {},
       "normal"},
      {"an item picked for a slot",
       targeting(TargetingKind::PickObject, 2),
       P::Primary,
       {},
       slot(1),
       {"picked 4 for slot 2"},
       "normal"},
      {"picking on an empty slot",
       targeting(TargetingKind::PickObject, 2),
       P::Primary,
       {},
       slot(5),
       {},
       "normal"},
      {"shift looks at the top item",
       {},
       P::Primary,
       {KeyCode::ShiftLeft},
       here,
       {"look tile 100/100/7#2"},
       "normal"},
      {"shift looks into a container slot",
       {},
       P::Primary,
       {KeyCode::ShiftRight},
       slot(1),
       {"look bag 4#1"},
       "normal"},
      {"shift over nothing", {}, P::Primary, {KeyCode::ShiftLeft}, nothing, {}, "normal"},
      {"shift wins over ctrl",
       {},
       P::Primary,
       {KeyCode::ShiftLeft, KeyCode::ControlLeft},
       here,
       {"look tile 100/100/7#2"},
       "normal"},
      {"ctrl does not walk", {}, P::Primary, ctrl, here, {}, "normal"},
      {"alt does not walk", {}, P::Primary, {KeyCode::AltRight}, here, {}, "normal"},
      {"a plain click walks, creature and items or not",
       {},
       P::Primary,
       {},
       here,
       {"walk 100/100/7"},
       "normal"},
      {"an unstarted drag's release walks",
       dragging(false),
       P::Primary,
       {},
       here,
       {"walk 100/100/7"},
       "dragging, not started"},
      {"a plain click off the game view", {}, P::Primary, {}, slot(0), {}, "normal"},
      {"ctrl opens the thing menu with the creature",
       {},
       P::Secondary,
       ctrl,
       here,
       {"menu tile 100/100/7#2 of 2 use none window none agent Rat at 300,200"},
       "normal"},
      {"ctrl opens the menu of a container slot",
       {},
       P::Secondary,
       ctrl,
       slot(0),
       {"menu bag 4#0 of 3 use Open window 12 agent none at 0,0"},
       "normal"},
      {"the menu knows the player himself",
       {},
       P::Secondary,
       {KeyCode::ControlRight},
       pot_under_self,
       {"menu tile 102/100/7#1 of 2 use none window none agent Ada (self) at 300,200"},
       "normal"},
      {"ctrl over nothing", {}, P::Secondary, ctrl, nothing, {}, "normal"},
      {"a secondary click attacks the creature",
       {},
       P::Secondary,
       {},
       here,
       {"attack 30 seq 1"},
       "normal"},
      {"shift plays no part in an attack",
       {},
       P::Secondary,
       {KeyCode::ShiftLeft},
       here,
       {"attack 30 seq 1"},
       "normal"},
      {"a usable item is used", {}, P::Secondary, {}, lever, {"use 5 tile 101/100/7#1"}, "normal"},
      {"the player himself is not attacked; his pot has no use",
       {},
       P::Secondary,
       {},
       pot_under_self,
       {},
       "normal"},
      {"a bag in a window opens in that window",
       {},
       P::Secondary,
       {},
       slot(0),
       {"use 3 bag 4#0 in window 12"},
       "normal"},
      {"a rope starts a use-with targeting", {}, P::Secondary, {}, slot(1), {}, "targeting"},
      {"an item without a use", {}, P::Secondary, {}, slot(2), {}, "normal"},
      {"the middle button", {}, P::Middle, {}, here, {}, "normal"},
  };
  for (const auto& c : cases) {
    // A new world for each case keeps recorded effects and the attack counter apart, which is why
    // both attack cases expect `seq 1`.
    ClickWorld w;
    w.mode() = c.mode;
    w.hold(c.keys);
    c.over(w);
    w.fire_click(c.button);
    EXPECT_EQ(w.take(), c.effect) << c.name;
    EXPECT_EQ(w.mode_name(), c.mode_after) << c.name;
  }
}

// The hovered things would react if the gesture began on the game view or the slot: the tile
// walks, looks or attacks, and slot 1 holds the rope. Where a gesture begins thus outranks what
// the hover state names.
TEST(Gestures, BegunOnTheInterfaceTheyActOnNothingUnderThePointer) {
  using P = PointerButton;
  struct Case {
    const char* name;
    std::function<void(ClickWorld&)> gesture;
    std::string mode_after;
  };
  // The hover state names a tile with a creature, or a slot of the bag, but
  // the gesture begins on a title or a panel.
  const auto on_interface = [](ClickWorld& w, bool tile) {
    if (tile) {
      w.over_tile(kHere, kRat);
    } else {
      w.over_slot(w.bag, 1);
    }
    // Set after the hover helpers so that the interface is the node the gesture begins on,
    // whatever they did before.
    w.node = w.interface;
  };
  const std::vector<Case> cases = {
      {"a click does not walk",
       [&](ClickWorld& w) {
         on_interface(w, true);
         w.fire_click();
       },
       "normal"},
      {"a secondary click does not attack",
       [&](ClickWorld& w) {
         on_interface(w, true);
         w.fire_click(P::Secondary);
       },
       "normal"},
      {"a secondary click does not use",
       [&](ClickWorld& w) {
         // Slot 1 is the rope, whose use records no effect but starts a targeting, so here it is
         // the `normal` mode that proves nothing was used.
         on_interface(w, false);
         w.fire_click(P::Secondary);
       },
       "normal"},
      {"shift does not look",
       [&](ClickWorld& w) {
         w.hold({KeyCode::ShiftLeft});
         on_interface(w, true);
         w.fire_click();
       },
       "normal"},
      {"a targeting ends without being used",
       [&](ClickWorld& w) {
         w.mode() = targeting(TargetingKind::UseWith, 4);
         on_interface(w, true);
         w.fire_click();
       },
       "normal"},
      {"a drag picks up nothing and drops nothing",
       [&](ClickWorld& w) {
         on_interface(w, false);
         // The callback moves the hover to the pot's tile for the drop, so the drag has a real
         // item under its start and a real tile under its end.
         w.drag_to([&] { w.over_tile(kPotTile); });
       },
       "normal"},
  };
  for (const auto& c : cases) {
    ClickWorld w;
    c.gesture(w);
    EXPECT_TRUE(w.take().empty()) << c.name;
    EXPECT_EQ(w.mode_name(), c.mode_after) << c.name;
  }
}

// Three clicks with the same hover show the toggle: the first sets wolf 31, the second clears it,
// the third sets it again. The counter rises on clearing too, giving 1, 2, 3.
TEST(Click, TheAttackToggleTakesTheLastOtherCreatureAndCountsEachChange) {
  ClickWorld w;
  // The wolf on top, then the player above it: the wolf is the last other one.
  w.stand(kWolf, kHere, "Wolf");
  w.stand(kSelf, kHere, "Ada", agent::components::AgentKind::Player);
  // The hovered creature is the player, so the target has to be found by searching the tile's
  // creatures: rat, wolf, player.
  w.over_tile(kHere, kSelf);
  w.fire_click(PointerButton::Secondary);
  w.fire_click(PointerButton::Secondary);
  w.fire_click(PointerButton::Secondary);
  EXPECT_EQ(w.take(),
            (std::vector<std::string>{"attack 31 seq 1", "attack none seq 2", "attack 31 seq 3"}));
  const auto& target = w.world.res<player::target::CombatTarget>();
  EXPECT_EQ(target.agent, kWolf);
  EXPECT_EQ(target.seq, 3U);
}

// The player is recognised through the entity with the `Player` component. Once that is gone
// nothing excludes creature 5, so the same click that spares him in the table above now attacks
// him.
TEST(Click, WithoutAPlayerTheLastCreatureOfTheTileIsAttacked) {
  ClickWorld w;
  for (auto [e] : w.world.query<engine::Entity>(engine::With<player::components::Player>{}))
    w.world.despawn(e);
  w.over_tile(kPotTile, kSelf);
  w.fire_click(PointerButton::Secondary);
  EXPECT_EQ(w.take(), std::vector<std::string>{"attack 5 seq 1"});
}

// The observers live and die with `root`. The click goes to an entity spawned after the despawn,
// while the hover state still names a tile that a surviving observer would walk to.
TEST(Click, TheGestureObserversGoWithTheScreen) {
  ClickWorld w;
  w.over_tile(kHere);
  w.world.despawn(w.root);
  const auto other = w.world.spawn();
  w.node = other;
  w.fire_click();
  EXPECT_TRUE(w.take().empty());
}

}  // namespace

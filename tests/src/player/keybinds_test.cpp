/*
 * Checks how a pressed hotkey becomes a game event, in two halves. The first half looks hotkeys up
 * in a default `Keybinds` table, then adds slot bindings and watches which entries they may
 * displace. The second half hands finished `PlayerAction` values to `route_action` and records,
 * through observers on a bare world, which event each one triggers. The small helpers build
 * actions and hotkeys so that expected and actual values can be compared directly.
 */
#include <vector>

#include <gtest/gtest.h>
#include <engine/ecs/world.hpp>

#include "game_ui/action_bar/state.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/state.hpp"
#include "player/events.hpp"
#include "player/keyboard.hpp"

namespace {

using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using engine::KeyCode;
using player::hotkey::Hotkey;
using player::keyboard::Keybinds;
using player::keyboard::PlayerAction;

PlayerAction walk(WalkingDirection d) { return {PlayerAction::Walk{d}}; }
PlayerAction turn(FacingDirection d) { return {PlayerAction::Turn{d}}; }
PlayerAction slot(std::uint16_t s) { return {PlayerAction::ActionSlot{s}}; }
// The flags are positional: the second of the three is Shift and the first is Ctrl, so swapping
// them would silently test another hotkey.
Hotkey shift(KeyCode key) { return {key, false, true, false}; }

TEST(Keybinds, TheSeventeenBuiltInBindings) {
  const Keybinds binds;
  const std::vector<std::pair<Hotkey, PlayerAction>> expected = {
      {shift(KeyCode::KeyW), turn(FacingDirection::North)},
      {shift(KeyCode::KeyD), turn(FacingDirection::East)},
      {shift(KeyCode::KeyS), turn(FacingDirection::South)},
      {shift(KeyCode::KeyA), turn(FacingDirection::West)},
      {{KeyCode::KeyW}, walk(WalkingDirection::North)},
      {{KeyCode::ArrowUp}, walk(WalkingDirection::North)},
      {{KeyCode::KeyD}, walk(WalkingDirection::East)},
      {{KeyCode::ArrowRight}, walk(WalkingDirection::East)},
      {{KeyCode::KeyS}, walk(WalkingDirection::South)},
      {{KeyCode::ArrowDown}, walk(WalkingDirection::South)},
      {{KeyCode::KeyA}, walk(WalkingDirection::West)},
      {{KeyCode::ArrowLeft}, walk(WalkingDirection::West)},
      {{KeyCode::KeyQ}, walk(WalkingDirection::NorthWest)},
      {{KeyCode::KeyE}, walk(WalkingDirection::NorthEast)},
      {{KeyCode::KeyZ}, walk(WalkingDirection::SouthWest)},
      {{KeyCode::KeyC}, walk(WalkingDirection::SouthEast)},
      {{KeyCode::Enter}, {PlayerAction::EnterChat{}}},
  };
  // The expected hotkeys are all distinct, so an equal count together with the lookups below rules
  // out any extra binding.
  EXPECT_EQ(binds.bindings().size(), expected.size());
  for (const auto& [hotkey, action] : expected)
    EXPECT_EQ(binds.action(hotkey), action) << hotkey.long_label();
  // Exactly its modifiers: W with Ctrl held is not W.
  EXPECT_EQ(binds.action({KeyCode::KeyW, true, false, false}), std::nullopt);
  // Shift+W is bound to a turn, yet one more flag makes the lookup fail instead of falling back to
  // Shift+W or plain W.
  EXPECT_EQ(binds.action({KeyCode::KeyW, false, true, true}), std::nullopt);
}

TEST(Keybinds, SlotBindingsNeverTakeBuiltInsAndKeepOneHotkeyPerSlot) {
  Keybinds binds;
  // A hotkey held by a built-in is refused with false, and the built-in keeps its action.
  EXPECT_FALSE(binds.bind_slot(3, shift(KeyCode::KeyW)));
  EXPECT_EQ(binds.action(shift(KeyCode::KeyW)), turn(FacingDirection::North));
  EXPECT_FALSE(binds.bind_slot(3, {KeyCode::Enter}));

  // F5 goes to slot 7 and then to slot 3. Between slots the later binding wins, so a hotkey never
  // has two actions.
  ASSERT_TRUE(binds.bind_slot(7, {KeyCode::F5}));
  ASSERT_TRUE(binds.bind_slot(3, {KeyCode::F5}));
  EXPECT_EQ(binds.action({KeyCode::F5}), slot(3));

  // Moving slot 3 to F6 must also free F5. The table then holds the 17 built-ins plus one slot
  // binding, 18 in all; a leftover F5 would make 19.
  ASSERT_TRUE(binds.bind_slot(3, {KeyCode::F6}));
  EXPECT_EQ(binds.action({KeyCode::F5}), std::nullopt);
  EXPECT_EQ(binds.action({KeyCode::F6}), slot(3));
  EXPECT_EQ(binds.bindings().size(), 18U);
}

TEST(RouteAction, EachActionTriggersItsOneEvent) {
  engine::World world;
  std::vector<std::string> seen;
  world.add_observer<player::events::MovePlayer>(
      [&](engine::World&, engine::On<player::events::MovePlayer>& e) {
        seen.push_back(fmt::format("walk {}", e->direction));
      });
  world.add_observer<player::events::ChangePlayerDirection>(
      [&](engine::World&, engine::On<player::events::ChangePlayerDirection>& e) {
        seen.push_back(fmt::format("turn {}", e->direction));
      });
  world.add_observer<game_ui::chat::events::EnterChatMode>(
      [&](engine::World&, engine::On<game_ui::chat::events::EnterChatMode>&) {
        seen.push_back("chat");
      });
  world.add_observer<game_ui::action_bar::state::ActionSlotActivated>(
      [&](engine::World&, engine::On<game_ui::action_bar::state::ActionSlotActivated>& e) {
        seen.push_back(fmt::format("slot {}", e->slot));
      });
  for (const auto& action : {walk(WalkingDirection::SouthWest), turn(FacingDirection::East),
                             PlayerAction{PlayerAction::EnterChat{}}, slot(11)}) {
    player::keyboard::route_action(world.commands(), action);
  }
  // Events routed through the commands have to reach the observers before the list is compared.
  world.flush();
  // Comparing the whole list catches a wrong event, a doubled one and a changed order alike.
  EXPECT_EQ(seen, (std::vector<std::string>{"walk SouthWest", "turn East", "chat", "slot 11"}));
}

}  // namespace

#include "player/keyboard.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_map>

#include <engine/ecs/world.hpp>

#include "game_ui/action_bar/state.hpp"
#include "game_ui/chat/state.hpp"
#include "player/events.hpp"

namespace player::keyboard {

namespace {

using agent::components::FacingDirection;
using agent::components::WalkingDirection;
using engine::KeyCode;
using hotkey::Hotkey;

struct Builtin {
  Hotkey hotkey;
  PlayerAction action;
};

const std::array<Builtin, 17>& builtin_bindings() {
  static const std::array<Builtin, 17> table{{
      {{KeyCode::KeyW, false, true, false}, {PlayerAction::Turn{FacingDirection::North}}},
      {{KeyCode::KeyD, false, true, false}, {PlayerAction::Turn{FacingDirection::East}}},
      {{KeyCode::KeyS, false, true, false}, {PlayerAction::Turn{FacingDirection::South}}},
      {{KeyCode::KeyA, false, true, false}, {PlayerAction::Turn{FacingDirection::West}}},
      {{KeyCode::KeyW}, {PlayerAction::Walk{WalkingDirection::North}}},
      {{KeyCode::ArrowUp}, {PlayerAction::Walk{WalkingDirection::North}}},
      {{KeyCode::KeyD}, {PlayerAction::Walk{WalkingDirection::East}}},
      {{KeyCode::ArrowRight}, {PlayerAction::Walk{WalkingDirection::East}}},
      {{KeyCode::KeyS}, {PlayerAction::Walk{WalkingDirection::South}}},
      {{KeyCode::ArrowDown}, {PlayerAction::Walk{WalkingDirection::South}}},
      {{KeyCode::KeyA}, {PlayerAction::Walk{WalkingDirection::West}}},
      {{KeyCode::ArrowLeft}, {PlayerAction::Walk{WalkingDirection::West}}},
      {{KeyCode::KeyQ}, {PlayerAction::Walk{WalkingDirection::NorthWest}}},
      {{KeyCode::KeyE}, {PlayerAction::Walk{WalkingDirection::NorthEast}}},
      {{KeyCode::KeyZ}, {PlayerAction::Walk{WalkingDirection::SouthWest}}},
      {{KeyCode::KeyC}, {PlayerAction::Walk{WalkingDirection::SouthEast}}},
      {{KeyCode::Enter}, {PlayerAction::EnterChat{}}},
  }};
  return table;
}

}  // namespace

Keybinds::Keybinds() {
  for (const auto& [hotkey, action] : builtin_bindings()) bindings_.emplace(hotkey, action);
}

std::optional<PlayerAction> Keybinds::action(const Hotkey& hotkey) const {
  const auto it = bindings_.find(hotkey);
  if (it == bindings_.end()) return std::nullopt;
  return it->second;
}

bool Keybinds::bind_slot(std::uint16_t slot, const Hotkey& hotkey) {
  const auto current = action(hotkey);
  if (current && !std::holds_alternative<PlayerAction::ActionSlot>(current->value)) return false;
  std::erase_if(bindings_, [slot](const auto& binding) {
    const auto* bound = std::get_if<PlayerAction::ActionSlot>(&binding.second.value);
    return bound && bound->slot == slot;
  });
  bindings_.insert_or_assign(hotkey, PlayerAction{PlayerAction::ActionSlot{slot}});
  return true;
}

void route_action(engine::Commands& commands, const PlayerAction& action) {
  struct Visitor {
    engine::Commands& commands;
    void operator()(const PlayerAction::Walk& walk) const { commands.trigger(events::MovePlayer{walk.direction}); }
    void operator()(const PlayerAction::Turn& turn) const {
      commands.trigger(events::ChangePlayerDirection{turn.direction});
    }
    void operator()(const PlayerAction::EnterChat&) const { commands.trigger(game_ui::chat::state::EnterChatMode{}); }
    void operator()(const PlayerAction::ActionSlot& slot) const {
      commands.trigger(game_ui::action_bar::state::ActionSlotActivated{slot.slot});
    }
  };
  std::visit(Visitor{commands}, action.value);
}

}  // namespace player::keyboard

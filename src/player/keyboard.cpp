/*
 * Turns key presses into game events through a table of hotkeys. Each call of read_player_input
 * settles on at most one key, fire combines it with the keys held into a hotkey and looks it up in
 * Keybinds, and route_action triggers the event of the action found. KeyRepeatState carries the
 * repeated key and its timer from one call to the next, so init_repeat_state has to run before any
 * key takes effect. Escape does not go through the table: it acts directly on the interaction mode
 * or the combat target.
 */
#include "player/keyboard.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_map>

#include <engine/ecs/query.hpp>
#include <engine/ecs/world.hpp>
#include <engine/input/input_state.hpp>
#include <engine/time/time.hpp>
#include <engine/ui/focus.hpp>

#include "game_ui/action_bar/state.hpp"
#include "game_ui/chat/events.hpp"
#include "game_ui/chat/state.hpp"
#include "game_ui/context_menu.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/settings/state.hpp"
#include "player/events.hpp"
#include "player/interaction/mode.hpp"
#include "player/target.hpp"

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

// W, D, S and A each appear twice, with the second flag set for a turn and bare for a step. The
// whole hotkey is the key of the table, so the two do not collide.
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

// A hotkey that already belongs to a slot may be taken over; one that holds any other action is
// refused.
bool Keybinds::bind_slot(std::uint16_t slot, const Hotkey& hotkey) {
  const auto current = action(hotkey);
  if (current && !std::holds_alternative<PlayerAction::ActionSlot>(current->value)) return false;
  // Runs after the check, so a refused call leaves the slot's old hotkey in place. Moving slot 3
  // from hotkey A to B first erases A; if B belonged to slot 5, the assignment below overwrites it
  // and slot 5 is left without a hotkey.
  unbind_slot(slot);
  bindings_.insert_or_assign(hotkey, PlayerAction{PlayerAction::ActionSlot{slot}});
  return true;
}

void Keybinds::unbind_slot(std::uint16_t slot) {
  // The table is keyed by hotkey, so finding a slot means scanning all of it.
  std::erase_if(bindings_, [slot](const auto& binding) {
    const auto* bound = std::get_if<PlayerAction::ActionSlot>(&binding.second.value);
    return bound && bound->slot == slot;
  });
}

void Keybinds::unbind_all_slots() {
  std::erase_if(bindings_, [](const auto& binding) {
    return std::holds_alternative<PlayerAction::ActionSlot>(binding.second.value);
  });
}

// The visitor has one overload per alternative of the variant; a new kind of action does not
// compile until it gets its own overload here.
void route_action(engine::Commands& commands, const PlayerAction& action) {
  struct Visitor {
    engine::Commands& commands;
    void operator()(const PlayerAction::Walk& walk) const {
      commands.trigger(events::MovePlayer{walk.direction});
    }
    void operator()(const PlayerAction::Turn& turn) const {
      commands.trigger(events::ChangePlayerDirection{turn.direction});
    }
    void operator()(const PlayerAction::EnterChat&) const {
      commands.trigger(game_ui::chat::events::EnterChatMode{});
    }
    void operator()(const PlayerAction::ActionSlot& slot) const {
      commands.trigger(game_ui::action_bar::state::ActionSlotActivated{slot.slot});
    }
  };
  std::visit(Visitor{commands}, action.value);
}

}  // namespace player::keyboard

namespace player::keyboard {

namespace {

using engine::KeyCode;

// These keys do not fire or repeat by themselves; they count only through the list of held keys
// that goes into the hotkey.
constexpr std::array<KeyCode, 6> kModifiers{KeyCode::AltLeft,     KeyCode::AltRight,
                                            KeyCode::ControlLeft, KeyCode::ControlRight,
                                            KeyCode::ShiftLeft,   KeyCode::ShiftRight};

engine::Nanos repeat_period(const engine::World& world) {
  const auto* settings = world.resource<game_ui::settings::state::Settings>();
  // Without a settings resource the period comes from default-constructed settings, so the timer
  // can be set up before the settings exist.
  const std::uint16_t ms =
      settings ? settings->key_repeat_ms : game_ui::settings::state::Settings{}.key_repeat_ms;
  return std::chrono::milliseconds{ms};
}

// A text field, a modal dialog or the chat has the keyboard.
bool keyboard_taken(engine::World& world) {
  const auto* chat = world.resource<game_ui::chat::state::ChatMode>();
  const auto* focus = world.resource<engine::ui::InputFocus>();
  return (chat && chat->active) || (focus && focus->has()) ||
         !world.query<engine::Entity>(engine::With<game_ui::modal::ModalDialogRoot>{}).empty();
}

// Does nothing when the keys form no hotkey or the hotkey has no binding, so unbound keys can be
// passed in freely.
void fire(engine::World& world, KeyCode key, std::span<const KeyCode> held) {
  const auto hotkey = hotkey::Hotkey::from_input(key, held);
  const auto* binds = world.resource<Keybinds>();
  if (!hotkey || !binds) return;
  if (const auto action = binds->action(*hotkey)) route_action(world.commands(), *action);
}

}  // namespace

void init_repeat_state(engine::World& world) {
  world.insert_resource(KeyRepeatState{
      engine::Timer(repeat_period(world), engine::TimerMode::Repeating), std::nullopt});
}

void apply_key_repeat(engine::World& world) {
  const auto period = repeat_period(world);
  if (auto state = world.resource_mut<KeyRepeatState>()) state.edit().timer.set_duration(period);
}

void read_player_input(engine::World& world) {
  auto state_ref = world.resource_mut<KeyRepeatState>();
  const auto* input = world.resource<engine::InputState>();
  if (!state_ref || !input) return;
  auto& state = state_ref.edit();
  if (keyboard_taken(world)) {
    // Forgetting the key means that one still down when the chat or dialog closes stays silent
    // until it is pressed anew.
    state.held_key.reset();
    state.timer.reset();
    return;
  }
  const auto* time = world.resource<engine::Time>();
  // Ticked once, before any key is looked at, so the just_finished tests below refer to this
  // frame. They are yes-or-no tests: a long frame that spans several periods still fires once.
  state.timer.tick(time ? time->delta() : engine::Nanos{0});

  std::optional<KeyCode> pressed;
  // The first key that is no modifier wins; others pressed in the same frame are dropped.
  for (const KeyCode key : input->keys.get_just_pressed()) {
    if (std::ranges::find(kModifiers, key) == kModifiers.end()) {
      pressed = key;
      break;
    }
  }
  const auto held = input->keys.get_pressed();
  if (pressed) {
    // The repeated key came down again without a call in between having seen it released. It keeps
    // its running timer, so fast tapping cannot beat the repeat period.
    if (pressed == state.held_key) {
      if (state.timer.just_finished()) fire(world, *pressed, held);
      return;
    }
    // A new key takes over the repeat even while the older one is still down, and the older one
    // does not resume afterwards. It fires at once and restarts the timer: with a period of 100 ms
    // the next shots come at about 100 and 200 ms.
    state.held_key = pressed;
    state.timer.reset();
    fire(world, *pressed, held);
    return;
  }
  if (!state.held_key) return;
  if (input->keys.pressed(*state.held_key)) {
    // The held keys are read afresh for each repeat, so adding a modifier while W is down changes
    // which hotkey the next repeat looks up.
    if (state.timer.just_finished()) fire(world, *state.held_key, held);
    return;
  }
  state.held_key.reset();
  state.timer.reset();
}

void cancel_targeting_on_escape(engine::World& world) {
  const auto* input = world.resource<engine::InputState>();
  if (!input || !input->keys.just_pressed(KeyCode::Escape)) return;
  // Dialogs and menus answer Escape themselves.
  if (!world.query<engine::Entity>(engine::With<game_ui::modal::ModalDialogRoot>{}).empty() ||
      !world.query<engine::Entity>(engine::With<game_ui::context_menu::ContextMenuRoot>{})
           .empty()) {
    return;
  }
  // One press does one thing: if targeting was active it ends and the combat target stays, so
  // dropping that target takes a second Escape.
  if (auto mode = world.resource_mut<interaction::mode::InteractionMode>();
      mode && mode->is_targeting()) {
    mode.edit().value = interaction::mode::InteractionMode::Normal{};
    return;
  }
  const auto* target = world.resource<target::CombatTarget>();
  if (target && target->agent) target::change_combat_target(world, std::nullopt);
}

}  // namespace player::keyboard

// Key bindings and the keyboard reader. `Keybinds` maps a hotkey to what it
// does (walk, turn, enter the chat, use an action-bar slot); a hotkey has at
// most one action and the built-in walking, turning and chat bindings are
// never taken over by a slot. The reader fires a key when it is pressed and
// then once per key-repeat period while it stays held, at most once a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>

#include <engine/input/key_code.hpp>
#include <engine/time/timer.hpp>

#include "agent/components.hpp"
#include "player/hotkey.hpp"

namespace engine {
class World;
class Commands;
}  // namespace engine

namespace player::keyboard {

/// What a bound hotkey does.
struct PlayerAction {
  struct Walk {
    agent::components::WalkingDirection direction;
    friend bool operator==(Walk, Walk) = default;
  };
  struct Turn {
    agent::components::FacingDirection direction;
    friend bool operator==(Turn, Turn) = default;
  };
  struct EnterChat {
    friend bool operator==(EnterChat, EnterChat) = default;
  };
  struct ActionSlot {
    std::uint16_t slot = 0;
    friend bool operator==(ActionSlot, ActionSlot) = default;
  };

  std::variant<Walk, Turn, EnterChat, ActionSlot> value;
  friend bool operator==(const PlayerAction&, const PlayerAction&) = default;
};

/// The table from hotkeys to actions; its first value holds the 17 built-in
/// bindings.
class Keybinds {
 public:
  Keybinds();

  /// The action bound to exactly this hotkey.
  std::optional<PlayerAction> action(const hotkey::Hotkey& hotkey) const;

  /// Binds `hotkey` to the slot unless it is bound to walking, turning or
  /// the chat; the slot loses any other hotkey and another slot loses this
  /// one. Returns whether it bound.
  bool bind_slot(std::uint16_t slot, const hotkey::Hotkey& hotkey);

  /// Removes every binding of the slot; the other bindings stay.
  void unbind_slot(std::uint16_t slot);

  /// Removes every action-bar slot binding; the built-in bindings stay.
  void unbind_all_slots();

  const std::unordered_map<hotkey::Hotkey, PlayerAction>& bindings() const { return bindings_; }

 private:
  std::unordered_map<hotkey::Hotkey, PlayerAction> bindings_;
};

/// Queues the trigger of the event that carries `action` out.
void route_action(engine::Commands& commands, const PlayerAction& action);

/// The key being repeated and the timer of its period.
struct KeyRepeatState {
  engine::Timer timer;
  std::optional<engine::KeyCode> held_key;
};

/// Inserts a fresh `KeyRepeatState` with the period of the settings.
void init_repeat_state(engine::World& world);
/// Sets the repeat period from changed settings; time and held key stay.
void apply_key_repeat(engine::World& world);
/// Turns pressed and held keys into bound actions, with key repeat.
void read_player_input(engine::World& world);
/// Escape ends targeting or drops the combat target.
void cancel_targeting_on_escape(engine::World& world);

}  // namespace player::keyboard

// The input of one frame gathered from events: held keys and mouse buttons,
// the cursor, and the frame's keyboard, text and wheel messages. The window
// feeds it its translated events; headless tests feed it the same structs.
// Messages and just-pressed state last until `end_frame`. The frame keeps
// only where its events left the keys, so what a mouse button's press or
// release must know of the keys held at its own moment is recorded with it.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <engine/input/button_input.hpp>
#include <engine/input/events.hpp>
#include <engine/input/key_code.hpp>

namespace engine {

/// The modifier keys held, either side of each.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  /// The modifiers among the held `keys`.
  static Modifiers held(const ButtonInput<KeyCode>& keys) {
    return {keys.any_pressed({KeyCode::ShiftLeft, KeyCode::ShiftRight}),
            keys.any_pressed({KeyCode::ControlLeft, KeyCode::ControlRight}),
            keys.any_pressed({KeyCode::AltLeft, KeyCode::AltRight})};
  }
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

/// Input state built from `InputEvent`s.
struct InputState {
  ButtonInput<KeyCode> keys;
  ButtonInput<MouseButton> mouse_buttons;
  CursorPosition cursor;
  /// Where the cursor was when each mouse button went down, by `MouseButton`
  /// (none while it was outside the window). A press and a movement taken in
  /// within one frame keep their order this way: the press happened here,
  /// not where the frame left the cursor.
  std::array<std::optional<WindowPoint>, kMouseButtonCount> press_positions{};
  /// The modifiers held when each mouse button last went down, and when it
  /// last went up, by `MouseButton`. A key let go later in the same frame
  /// still counted for the button: events count in the order they came.
  std::array<Modifiers, kMouseButtonCount> press_modifiers{};
  std::array<Modifiers, kMouseButtonCount> release_modifiers{};
  /// Key events of this frame in arrival order, repeats included.
  std::vector<KeyboardInput> keyboard;
  /// Text typed this frame.
  std::vector<TextInput> text;
  /// Wheel turns of this frame.
  std::vector<MouseWheel> wheel;

  /// Where the cursor was when `button` last went down.
  std::optional<WindowPoint> pressed_at(MouseButton button) const {
    return press_positions[static_cast<std::size_t>(button)];
  }

  /// The modifiers held when `button` last went down.
  Modifiers modifiers_at_press(MouseButton button) const {
    return press_modifiers[static_cast<std::size_t>(button)];
  }
  /// The modifiers held when `button` last went up.
  Modifiers modifiers_at_release(MouseButton button) const {
    return release_modifiers[static_cast<std::size_t>(button)];
  }
  /// The modifiers held now, as this frame's events left them.
  Modifiers modifiers() const { return Modifiers::held(keys); }

  /// Applies one event. Window events leave the input untouched.
  void apply(const InputEvent& event);

  /// Ends the frame: clears just-pressed/released state and the messages.
  void end_frame();
};

}  // namespace engine

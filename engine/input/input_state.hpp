// The input of one frame gathered from events: held keys and mouse buttons,
// the cursor, and the frame's keyboard, text and wheel messages. The window
// feeds it its translated events; headless tests feed it the same structs.
// Messages and just-pressed state last until `end_frame`.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <engine/input/button_input.hpp>
#include <engine/input/events.hpp>
#include <engine/input/key_code.hpp>

namespace engine {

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

  /// Applies one event. Window events leave the input untouched.
  void apply(const InputEvent& event);

  /// Ends the frame: clears just-pressed/released state and the messages.
  void end_frame();
};

}  // namespace engine

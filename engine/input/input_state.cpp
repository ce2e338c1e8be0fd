/*
 * Folds events one at a time into the frame's state; kinds not named in the chain change nothing.
 * A button's modifiers are read from the keys as they stand at that moment, so events must be
 * applied in arrival order, and end_frame may run only once the frame's readers are done.
 */
#include <engine/input/input_state.hpp>

#include <type_traits>

namespace engine {

void InputState::apply(const InputEvent& event) {
  std::visit(
      [this](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, KeyboardInput>) {
          keyboard.push_back(e);
          if (e.state == ButtonState::Pressed) {
            keys.press(e.key);
          } else {
            keys.release(e.key);
          }
        } else if constexpr (std::is_same_v<E, TextInput>) {
          text.push_back(e);
        } else if constexpr (std::is_same_v<E, MouseButtonInput>) {
          const auto index = static_cast<std::size_t>(e.button);
          if (e.state == ButtonState::Pressed) {
            // Tested before the press below: a second press of a held button keeps the first one's
            // position and modifiers.
            if (!mouse_buttons.pressed(e.button)) {
              press_positions[index] = cursor.position;
              press_modifiers[index] = modifiers();
            }
            mouse_buttons.press(e.button);
          } else {
            // Must come before the release, after which the button no longer counts as held.
            if (mouse_buttons.pressed(e.button)) release_modifiers[index] = modifiers();
            mouse_buttons.release(e.button);
          }
        } else if constexpr (std::is_same_v<E, CursorMoved>) {
          cursor.position = e.position;
        } else if constexpr (std::is_same_v<E, CursorLeft>) {
          cursor.position.reset();
        } else if constexpr (std::is_same_v<E, MouseWheel>) {
          wheel.push_back(e);
        }
      },
      event);
}

void InputState::end_frame() {
  keys.clear_just();
  mouse_buttons.clear_just();
  keyboard.clear();
  text.clear();
  wheel.clear();
}

}  // namespace engine

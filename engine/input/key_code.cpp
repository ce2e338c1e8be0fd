/*
 * Turns a key code into its name by one array lookup, without search or allocation; the views
 * point at string literals, so they stay valid for the whole run.
 */
#include <engine/input/key_code.hpp>

#include <array>

namespace engine {
namespace {

// In enum order; key_code_name indexes this table directly.
constexpr std::array<std::string_view, static_cast<std::size_t>(KeyCode::Count)> kNames{
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK",
    "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV",
    "KeyW", "KeyX", "KeyY", "KeyZ",
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8",
    "Digit9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight",
    "Escape", "Tab", "Enter", "Backspace", "Delete", "Home", "End", "PageUp", "PageDown",
    "Insert", "Space",
    "ControlLeft", "ControlRight", "ShiftLeft", "ShiftRight", "AltLeft", "AltRight",
    "SuperLeft", "SuperRight",
    "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7",
    "Numpad8", "Numpad9",
    "NumpadEnter", "NumpadAdd", "NumpadSubtract", "NumpadMultiply", "NumpadDivide",
    "NumpadDecimal", "NumpadEqual",
    "Minus", "Equal", "BracketLeft", "BracketRight", "Backslash", "Semicolon", "Quote",
    "Backquote", "Comma", "Period", "Slash",
};

}  // namespace

// The bound check catches Count, whose value equals the table's size, and any larger value cast to
// the enum. KeyC, for example, is 2 and reads slot 2. A key added to the enum needs its name at
// the same place in the table: leaving it out still compiles, but shifts the later names.
std::string_view key_code_name(KeyCode key) {
  const auto i = static_cast<std::size_t>(key);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

}  // namespace engine

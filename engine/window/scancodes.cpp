/*
 * Translates raw SDL scancodes into engine key codes through a table fixed at compile time. The
 * pairs are written out by hand in `kTable`, then spread into `kByScancode`, an array indexed by
 * scancode, so a lookup is one bounds check and one read instead of a search. Both are constants,
 * so the lookup keeps no state, needs no set-up and does not call SDL.
 */
#include <engine/window/scancodes.hpp>

#include <array>
#include <utility>

#include <SDL.h>

namespace engine {
namespace {

using K = KeyCode;

// Rows pair positions, not printed letters: on a French AZERTY keyboard the key labelled A sits at
// `SDL_SCANCODE_Q` and so gives `KeyQ`. Left and right modifiers, and the main and keypad Enter,
// have separate rows. Row order does not matter while each scancode appears once.
constexpr std::pair<SDL_Scancode, KeyCode> kTable[] = {
    {SDL_SCANCODE_A, K::KeyA},
    {SDL_SCANCODE_B, K::KeyB},
    {SDL_SCANCODE_C, K::KeyC},
    {SDL_SCANCODE_D, K::KeyD},
    {SDL_SCANCODE_E, K::KeyE},
    {SDL_SCANCODE_F, K::KeyF},
    {SDL_SCANCODE_G, K::KeyG},
    {SDL_SCANCODE_H, K::KeyH},
    {SDL_SCANCODE_I, K::KeyI},
    {SDL_SCANCODE_J, K::KeyJ},
    {SDL_SCANCODE_K, K::KeyK},
    {SDL_SCANCODE_L, K::KeyL},
    {SDL_SCANCODE_M, K::KeyM},
    {SDL_SCANCODE_N, K::KeyN},
    {SDL_SCANCODE_O, K::KeyO},
    {SDL_SCANCODE_P, K::KeyP},
    {SDL_SCANCODE_Q, K::KeyQ},
    {SDL_SCANCODE_R, K::KeyR},
    {SDL_SCANCODE_S, K::KeyS},
    {SDL_SCANCODE_T, K::KeyT},
    {SDL_SCANCODE_U, K::KeyU},
    {SDL_SCANCODE_V, K::KeyV},
    {SDL_SCANCODE_W, K::KeyW},
    {SDL_SCANCODE_X, K::KeyX},
    {SDL_SCANCODE_Y, K::KeyY},
    {SDL_SCANCODE_Z, K::KeyZ},
    {SDL_SCANCODE_0, K::Digit0},
    {SDL_SCANCODE_1, K::Digit1},
    {SDL_SCANCODE_2, K::Digit2},
    {SDL_SCANCODE_3, K::Digit3},
    {SDL_SCANCODE_4, K::Digit4},
    {SDL_SCANCODE_5, K::Digit5},
    {SDL_SCANCODE_6, K::Digit6},
    {SDL_SCANCODE_7, K::Digit7},
    {SDL_SCANCODE_8, K::Digit8},
    {SDL_SCANCODE_9, K::Digit9},
    {SDL_SCANCODE_F1, K::F1},
    {SDL_SCANCODE_F2, K::F2},
    {SDL_SCANCODE_F3, K::F3},
    {SDL_SCANCODE_F4, K::F4},
    {SDL_SCANCODE_F5, K::F5},
    {SDL_SCANCODE_F6, K::F6},
    {SDL_SCANCODE_F7, K::F7},
    {SDL_SCANCODE_F8, K::F8},
    {SDL_SCANCODE_F9, K::F9},
    {SDL_SCANCODE_F10, K::F10},
    {SDL_SCANCODE_F11, K::F11},
    {SDL_SCANCODE_F12, K::F12},
    {SDL_SCANCODE_UP, K::ArrowUp},
    {SDL_SCANCODE_DOWN, K::ArrowDown},
    {SDL_SCANCODE_LEFT, K::ArrowLeft},
    {SDL_SCANCODE_RIGHT, K::ArrowRight},
    {SDL_SCANCODE_ESCAPE, K::Escape},
    {SDL_SCANCODE_TAB, K::Tab},
    {SDL_SCANCODE_RETURN, K::Enter},
    {SDL_SCANCODE_BACKSPACE, K::Backspace},
    {SDL_SCANCODE_DELETE, K::Delete},
    {SDL_SCANCODE_HOME, K::Home},
    {SDL_SCANCODE_END, K::End},
    {SDL_SCANCODE_PAGEUP, K::PageUp},
    {SDL_SCANCODE_PAGEDOWN, K::PageDown},
    {SDL_SCANCODE_INSERT, K::Insert},
    {SDL_SCANCODE_SPACE, K::Space},
    {SDL_SCANCODE_LCTRL, K::ControlLeft},
    {SDL_SCANCODE_RCTRL, K::ControlRight},
    {SDL_SCANCODE_LSHIFT, K::ShiftLeft},
    {SDL_SCANCODE_RSHIFT, K::ShiftRight},
    {SDL_SCANCODE_LALT, K::AltLeft},
    {SDL_SCANCODE_RALT, K::AltRight},
    {SDL_SCANCODE_LGUI, K::SuperLeft},
    {SDL_SCANCODE_RGUI, K::SuperRight},
    {SDL_SCANCODE_KP_0, K::Numpad0},
    {SDL_SCANCODE_KP_1, K::Numpad1},
    {SDL_SCANCODE_KP_2, K::Numpad2},
    {SDL_SCANCODE_KP_3, K::Numpad3},
    {SDL_SCANCODE_KP_4, K::Numpad4},
    {SDL_SCANCODE_KP_5, K::Numpad5},
    {SDL_SCANCODE_KP_6, K::Numpad6},
    {SDL_SCANCODE_KP_7, K::Numpad7},
    {SDL_SCANCODE_KP_8, K::Numpad8},
    {SDL_SCANCODE_KP_9, K::Numpad9},
    {SDL_SCANCODE_KP_ENTER, K::NumpadEnter},
    {SDL_SCANCODE_KP_PLUS, K::NumpadAdd},
    {SDL_SCANCODE_KP_MINUS, K::NumpadSubtract},
    {SDL_SCANCODE_KP_MULTIPLY, K::NumpadMultiply},
    {SDL_SCANCODE_KP_DIVIDE, K::NumpadDivide},
    {SDL_SCANCODE_KP_PERIOD, K::NumpadDecimal},
    {SDL_SCANCODE_KP_EQUALS, K::NumpadEqual},
    {SDL_SCANCODE_MINUS, K::Minus},
    {SDL_SCANCODE_EQUALS, K::Equal},
    {SDL_SCANCODE_LEFTBRACKET, K::BracketLeft},
    {SDL_SCANCODE_RIGHTBRACKET, K::BracketRight},
    {SDL_SCANCODE_BACKSLASH, K::Backslash},
    {SDL_SCANCODE_SEMICOLON, K::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, K::Quote},
    {SDL_SCANCODE_GRAVE, K::Backquote},
    {SDL_SCANCODE_COMMA, K::Comma},
    {SDL_SCANCODE_PERIOD, K::Period},
    {SDL_SCANCODE_SLASH, K::Slash},
};

// Compares the number of rows with `KeyCode::Count`, so adding a key code without adding its row
// stops the build.
static_assert(std::size(kTable) == static_cast<std::size_t>(KeyCode::Count),
              "every key code has exactly one scancode");

// Dense lookup by scancode, built once from the table above.
constexpr auto kByScancode = [] {
  // Slots start at -1 because the lookup takes 0 and above as a key; slots left at zero would
  // report a key for scancodes that have no row.
  std::array<int, SDL_NUM_SCANCODES> by{};
  by.fill(-1);
  // Runs during constant evaluation, where an index past the array is a compile error. If a
  // scancode were listed twice, the later row would win.
  for (const auto& [sc, key] : kTable) by[sc] = static_cast<int>(key);
  return by;
}();

}  // namespace

std::optional<KeyCode> key_code_from_scancode(int scancode) {
  // Must come before the cast to an unsigned index, which would turn -1 into a huge number.
  // `SDL_NUM_SCANCODES` itself is already out of range.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return std::nullopt;
  const int key = kByScancode[static_cast<std::size_t>(scancode)];
  // In range but without a row, as with `SDL_SCANCODE_CAPSLOCK`. By contrast `SDL_SCANCODE_A`,
  // which is 4, finds `KeyA` in slot 4.
  if (key < 0) return std::nullopt;
  return static_cast<KeyCode>(key);
}

}  // namespace engine

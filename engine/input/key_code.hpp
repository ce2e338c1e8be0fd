// Physical key codes. A key is named by where it sits on the keyboard, not by
// the character it types, so bindings survive keyboard layouts. The names are
// the W3C UI Events `code` values (KeyW, Digit1, Numpad0, ArrowUp); the enum
// values are dense from 0 to `KeyCode::Count`, so tables may index by them.
#pragma once

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace engine {

/// A physical key. Keys the engine has no code for are never reported.
enum class KeyCode : std::uint8_t {
  KeyA,
  KeyB,
  KeyC,
  KeyD,
  KeyE,
  KeyF,
  KeyG,
  KeyH,
  KeyI,
  KeyJ,
  KeyK,
  KeyL,
  KeyM,
  KeyN,
  KeyO,
  KeyP,
  KeyQ,
  KeyR,
  KeyS,
  KeyT,
  KeyU,
  KeyV,
  KeyW,
  KeyX,
  KeyY,
  KeyZ,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  ArrowUp,
  ArrowDown,
  ArrowLeft,
  ArrowRight,
  Escape,
  Tab,
  Enter,
  Backspace,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Space,
  ControlLeft,
  ControlRight,
  ShiftLeft,
  ShiftRight,
  AltLeft,
  AltRight,
  SuperLeft,
  SuperRight,
  Numpad0,
  Numpad1,
  Numpad2,
  Numpad3,
  Numpad4,
  Numpad5,
  Numpad6,
  Numpad7,
  Numpad8,
  Numpad9,
  NumpadEnter,
  NumpadAdd,
  NumpadSubtract,
  NumpadMultiply,
  NumpadDivide,
  NumpadDecimal,
  NumpadEqual,
  Minus,
  Equal,
  BracketLeft,
  BracketRight,
  Backslash,
  Semicolon,
  Quote,
  Backquote,
  Comma,
  Period,
  Slash,
  /// Number of key codes; not a key.
  Count,
};

/// The W3C `code` name of a key ("KeyW", "NumpadEnter"); "" for `Count`.
std::string_view key_code_name(KeyCode key);

}  // namespace engine

/// Debug form in log lines: the W3C name, e.g. "KeyW".
template <>
struct fmt::formatter<engine::KeyCode> : fmt::formatter<std::string_view> {
  template <class Ctx>
  auto format(engine::KeyCode key, Ctx& ctx) const {
    return fmt::formatter<std::string_view>::format(engine::key_code_name(key), ctx);
  }
};

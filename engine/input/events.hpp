// The input and window events the platform layer reports, as plain structs
// with no windowing-library types, so headless apps and tests can produce the
// very same values. Positions are logical pixels, origin top-left, y down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <engine/input/key_code.hpp>

namespace engine {

enum class ButtonState : std::uint8_t { Pressed, Released };

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };
inline constexpr std::size_t kMouseButtonCount = 5;

/// A point in logical window pixels, origin at the top-left corner, y down.
struct WindowPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const WindowPoint&, const WindowPoint&) = default;
};

/// A physical key went down or up. `repeat` marks the operating system's
/// auto-repeat of a key still held.
struct KeyboardInput {
  KeyCode key = KeyCode::Count;
  ButtonState state = ButtonState::Pressed;
  bool repeat = false;
};

/// Text typed by the player (UTF-8), after the keyboard layout and any input
/// method composed it. Separate from key events: one key may type nothing,
/// and one event may carry several characters.
struct TextInput {
  std::string text;
};

struct MouseButtonInput {
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Pressed;
};

/// The cursor moved; reported also outside the window while a button is held.
struct CursorMoved {
  WindowPoint position;
};

struct CursorEntered {};
struct CursorLeft {};

/// Whether a wheel amount counts lines (notched wheels) or pixels (touchpads).
enum class MouseScrollUnit : std::uint8_t { Line, Pixel };

/// A wheel turn. Positive y scrolls up (away from the player), positive x
/// to the right.
struct MouseWheel {
  MouseScrollUnit unit = MouseScrollUnit::Line;
  float x = 0;
  float y = 0;
};

/// The window's new size in logical pixels.
struct WindowResized {
  float width = 0;
  float height = 0;
};

struct WindowScaleFactorChanged {
  double scale_factor = 1.0;
};

struct WindowFocused {
  bool focused = false;
};

/// The user asked to close the window (close button or the system's quit).
struct WindowCloseRequested {};

/// One event of the platform layer.
using InputEvent = std::variant<KeyboardInput, TextInput, MouseButtonInput, CursorMoved,
                                CursorEntered, CursorLeft, MouseWheel, WindowResized,
                                WindowScaleFactorChanged, WindowFocused, WindowCloseRequested>;

/// Where the cursor is, or nothing while it is outside the window.
struct CursorPosition {
  std::optional<WindowPoint> position;
};

}  // namespace engine

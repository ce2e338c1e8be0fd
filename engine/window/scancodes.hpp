// The table from SDL's scancodes (USB HID usage numbers, i.e. physical key
// positions) to engine key codes. Kept apart from the window so the table can
// be checked on its own; the argument is the raw scancode number.
#pragma once

#include <optional>

#include <engine/input/key_code.hpp>

namespace engine {

/// The engine key at `scancode`, or nothing for keys the engine has no code for.
std::optional<KeyCode> key_code_from_scancode(int scancode);

}  // namespace engine

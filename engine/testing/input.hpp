// Input for tests, fed through the input plugin exactly as the window feeds
// it: every event is queued and taken in at the start of the next frame.
// The queue-only functions leave the frame to the caller; the ones taking a
// `TestApp` run the frames a person's gesture spans, so what the gesture
// caused is visible when they return.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include <engine/ecs/entity.hpp>
#include <engine/ecs/world.hpp>
#include <engine/input/events.hpp>
#include <engine/input/key_code.hpp>
#include <engine/testing/test_app.hpp>
#include <engine/ui/layout_types.hpp>

namespace engine::testing {

// ---- queued for the next frame ----

/// Queues a pointer move to (`x`, `y`) in logical window pixels.
void move_pointer(World& world, float x, float y);
/// Queues the pointer leaving the window.
void pointer_leaves(World& world);
/// Queues a press of mouse button `button`.
void press_button(World& world, MouseButton button = MouseButton::Left);
/// Queues a release of mouse button `button`.
void release_button(World& world, MouseButton button = MouseButton::Left);
/// Queues a key press; `repeat` marks it as the system's key repeat.
void press_key(World& world, KeyCode key, bool repeat = false);
/// Queues a key release.
void release_key(World& world, KeyCode key);
/// Queues typed text, as the window gives it to the focused field.
void type_text(World& world, std::string text);

// ---- whole gestures, each running its frames ----

/// Moves the pointer to (`x`, `y`) and runs a frame.
void hover_at(TestApp& app, float x, float y);
/// Presses and releases `button` where the pointer is, in one frame.
void click_here(TestApp& app, MouseButton button = MouseButton::Left);
/// Moves to (`x`, `y`) in one frame, then presses and releases there in the next.
void click_at(TestApp& app, float x, float y, MouseButton button = MouseButton::Left);
/// Presses every key of `keys` together in one frame, then releases them in the next.
void tap_keys(TestApp& app, std::span<const KeyCode> keys);
/// `tap_keys(app, {KeyCode::ControlLeft, KeyCode::KeyA})`
inline void tap_keys(TestApp& app, std::initializer_list<KeyCode> keys) {
  tap_keys(app, std::span<const KeyCode>(keys.begin(), keys.size()));
}

/// The middle of UI node `node` as last laid out, in logical window pixels
/// (the coordinates `move_pointer` takes, whatever the scale factor).
ui::Point node_centre(const World& world, Entity node);

}  // namespace engine::testing

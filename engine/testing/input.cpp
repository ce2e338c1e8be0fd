/*
 * Turns pointer, button, key and text actions into input events, all passed on through
 * `send_input_event`. The functions taking a `World` stop there; those taking a `TestApp` also
 * step it, which decides which events share a frame. `node_centre` yields coordinates that
 * `hover_at` and `click_at` accept.
 */
#include <engine/testing/input.hpp>

#include <utility>

#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

namespace engine::testing {

void move_pointer(World& world, float x, float y) { send_input_event(world, CursorMoved{{x, y}}); }

void pointer_leaves(World& world) { send_input_event(world, CursorLeft{}); }

void press_button(World& world, MouseButton button) {
  send_input_event(world, MouseButtonInput{button, ButtonState::Pressed});
}

void release_button(World& world, MouseButton button) {
  send_input_event(world, MouseButtonInput{button, ButtonState::Released});
}

void press_key(World& world, KeyCode key, bool repeat) {
  send_input_event(world, KeyboardInput{key, ButtonState::Pressed, repeat});
}

void release_key(World& world, KeyCode key) {
  send_input_event(world, KeyboardInput{key, ButtonState::Released, false});
}

void type_text(World& world, std::string text) {
  send_input_event(world, TextInput{std::move(text)});
}

void hover_at(TestApp& app, float x, float y) {
  move_pointer(app.world(), x, y);
  app.step();
}

void click_here(TestApp& app, MouseButton button) {
  press_button(app.world(), button);
  release_button(app.world(), button);
  app.step();
}

// The move gets a frame of its own, so the press arrives after a frame has already run with the
// pointer there.
void click_at(TestApp& app, float x, float y, MouseButton button) {
  hover_at(app, x, y);
  click_here(app, button);
}

void tap_keys(TestApp& app, std::span<const KeyCode> keys) {
  // Keys go down in the order of `keys`, and an empty span still runs both frames.
  for (KeyCode key : keys) press_key(app.world(), key);
  app.step();
  for (KeyCode key : keys) release_key(app.world(), key);
  app.step();
}

ui::Point node_centre(const World& world, Entity node) {
  // `node` must have a `ComputedNode`, since the result is dereferenced unchecked.
  const auto& computed = *world.get<ui::ComputedNode>(node);
  const ui::Point centre = computed.center();
  // With an inverse scale factor of 0.5, a centre of (200, 80) becomes (100, 40).
  return {centre.x * computed.inverse_scale_factor, centre.y * computed.inverse_scale_factor};
}

}  // namespace engine::testing

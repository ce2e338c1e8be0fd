/*
 * Carries window events into the world each frame and the systems' wishes back to the window. In
 * PreUpdate the pump polls the native window, turns a close request into an exit message and
 * queues the rest in `PendingInput`; the input step then drains that queue into `InputState` and
 * sends messages. In Last, the present mode and cursor icon in `PrimaryWindow` are compared with
 * the window's own and passed on where they differ.
 */
#include <engine/window/plugin.hpp>

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include <engine/app/app.hpp>
#include <engine/app/exit.hpp>
#include <engine/fatal.hpp>
#include <engine/input/input_state.hpp>
#include <engine/window/clipboard.hpp>

namespace engine {
namespace {

// Does nothing when the world holds no `Messages<M>`, so a message type must be added to the app
// before it can be sent.
template <class M>
void send_message(World& world, const M& message) {
  if (auto messages = world.resource_mut<Messages<M>>()) messages.edit().send(message);
}

// The window's metrics with the wishes the systems wrote left as they are.
PrimaryWindow with_metrics(PrimaryWindow wanted, const Window& window) {
  wanted.width = window.logical_width();
  wanted.height = window.logical_height();
  wanted.physical_width = window.physical_width();
  wanted.physical_height = window.physical_height();
  wanted.scale_factor = window.scale_factor();
  wanted.focused = window.focused();
  return wanted;
}

}  // namespace

void send_input_event(World& world, InputEvent event) {
  world.init_resource<PendingInput>().events.push_back(std::move(event));
}

void receive_input(World& world) {
  auto input = world.resource_mut<InputState>();
  auto pending = world.resource_mut<PendingInput>();
  if (!input || !pending) return;
  // Ending a frame is not input a reader should react to; new events are.
  input.bypass().end_frame();
  if (pending->events.empty()) return;
  // The queue is moved out through `bypass`, so emptying it does not count as a change, and the
  // loop walks a list of its own.
  const std::vector<InputEvent> events = std::exchange(pending.bypass().events, {});
  InputState& state = input.edit();
  for (const InputEvent& event : events) {
    state.apply(event);
    std::visit(
        [&world](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          // Other events, such as mouse buttons, end in `InputState` without a message. A type
          // added here also needs its `add_message` in `InputPlugin::build`.
          if constexpr (std::is_same_v<E, KeyboardInput> || std::is_same_v<E, TextInput> ||
                        std::is_same_v<E, MouseWheel> || std::is_same_v<E, CursorMoved>) {
            send_message(world, e);
          }
        },
        event);
  }
}

void InputPlugin::build(App& app) {
  app.init_resource<InputState>();
  app.init_resource<PendingInput>();
  app.init_resource<Clipboard>();
  app.add_message<KeyboardInput>();
  app.add_message<TextInput>();
  app.add_message<MouseWheel>();
  app.add_message<CursorMoved>();
  app.add_systems(PreUpdate, system<&receive_input>().in_set(InputSet::Receive));
}

void pump_window_events(World& world) {
  auto* native = world.resource<NativeWindow>();
  if (!native || !native->window) return;
  Window& window = *native->window;
  for (const InputEvent& event : window.poll_events()) {
    if (std::holds_alternative<WindowCloseRequested>(event)) {
      send_message(world, AppExit{0});
    } else {
      send_input_event(world, event);
    }
  }
  if (auto primary = world.resource_mut<PrimaryWindow>()) {
    // `with_metrics` starts from a copy of the resource, so the wishes survive the refresh; equal
    // metrics write nothing.
    primary.set_if_neq(with_metrics(*primary, window));
  }
}

void apply_window_changes(World& world) {
  auto* native = world.resource<NativeWindow>();
  auto* primary = world.resource<PrimaryWindow>();
  if (!native || !native->window || !primary) return;
  Window& window = *native->window;
  // The window records a mode even when the driver refuses it, so the two compare equal afterwards
  // and a refusal is not retried every frame.
  if (window.present_mode() != primary->present_mode)
    window.set_present_mode(primary->present_mode);
  if (window.cursor_icon() != primary->cursor_icon) window.set_cursor_icon(primary->cursor_icon);
}

void WindowPlugin::build(App& app) {
  // Comes first because it creates the clipboard that gets its backend below.
  app.add_plugin<InputPlugin>();
  auto created = Window::create(settings);
  if (!created)
    fatal(fmt::format("the primary window cannot be opened: {}", created.error().message));
  auto window = std::make_shared<Window>(std::move(*created));
  // Take what the operating system posts on opening, so the first frame
  // starts from the window as it is.
  (void)window->poll_events();

  PrimaryWindow primary;
  primary.present_mode = window->present_mode();
  primary.cursor_icon = window->cursor_icon();
  app.insert_resource(with_metrics(primary, *window));

  // A weak pointer, so the clipboard does not keep the window alive. Once the last owner is gone,
  // reads give an empty text and writes an error.
  std::weak_ptr<Window> weak = window;
  app.world().res_mut<Clipboard>().edit().set_backend(
      [weak] {
        auto w = weak.lock();
        return w ? w->clipboard_text() : std::string();
      },
      [weak](const std::string& text) -> std::expected<void, std::string> {
        if (auto w = weak.lock()) return w->set_clipboard_text(text);
        return std::unexpected(std::string("the window is closed"));
      });
  app.insert_resource(NativeWindow{std::move(window)});

  // Without this order, events polled now could wait in the queue until the next frame.
  app.add_systems(PreUpdate,
                  system<&pump_window_events>().in_set(InputSet::Receive).before(&receive_input));
  app.add_systems(Last, system<&apply_window_changes>().in_set(WindowSet::Apply));
}

}  // namespace engine

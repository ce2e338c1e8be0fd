// The window and input plugins. `InputPlugin` alone suits headless apps: it
// holds the input resources, the clipboard and the input messages. Events
// are queued by `send_input_event` and taken in at the start of the next
// frame (PreUpdate, `InputSet::Receive`), which first ends the previous
// frame's input: so a frame's input is seen by every system of that frame,
// Last included, and tests feed exactly what the window feeds. `WindowPlugin`
// adds the primary window: opened while the plugin builds, pumped in the same
// step, its wishes (present mode, cursor icon) applied in Last, and a close
// request ending the app.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>
#include <engine/input/events.hpp>
#include <engine/input/input_state.hpp>
#include <engine/window/clipboard.hpp>
#include <engine/window/window.hpp>

namespace engine {

class App;

/// Systems that read input order themselves after this set (PreUpdate).
enum class InputSet { Receive };
/// The primary window's changes are applied in this set (Last); the
/// renderer draws after it.
enum class WindowSet { Apply };

/// The primary window as systems see it. The metrics are refreshed from the
/// window every frame; `present_mode` and `cursor_icon` are wishes: write
/// them and the window follows in the same frame's Last.
struct PrimaryWindow {
  /// Size in logical pixels (physical / scale factor).
  float width = 0;
  float height = 0;
  std::uint32_t physical_width = 0;
  std::uint32_t physical_height = 0;
  /// Physical pixels per logical pixel (the override when one is set).
  double scale_factor = 1.0;
  bool focused = false;
  PresentMode present_mode = PresentMode::AutoVsync;
  SystemCursor cursor_icon = SystemCursor::Default;

  friend bool operator==(const PrimaryWindow&, const PrimaryWindow&) = default;
};

/// The operating-system window behind `PrimaryWindow`, for the engine's own
/// plugins (the renderer draws into it). Shared so that whoever holds GL
/// objects can keep the window, and with it the GL context, alive longer.
struct NativeWindow {
  std::shared_ptr<Window> window;
};

/// Input events waiting for the next input step, in arrival order (a resource).
struct PendingInput {
  std::vector<InputEvent> events;
};

/// Queues one event for the next input step. The window plugin feeds every
/// input event through here; tests do the same. `InputState` is rebuilt from
/// these events, so writing it directly does not outlast the next step.
void send_input_event(World& world, InputEvent event);

/// The input step (PreUpdate, `InputSet::Receive`): ends the previous frame's
/// input (just-pressed / just-released state and the frame's event lists of
/// `InputState`), then applies the queued events in order and sends the key,
/// typed-text, wheel and cursor-move events as messages. Window events are
/// left out.
void receive_input(World& world);

/// Input resources for apps with or without a window: `InputState`,
/// `PendingInput`, `Clipboard` (in memory), the messages `KeyboardInput`,
/// `TextInput`, `MouseWheel` and `CursorMoved`, and the input step.
class InputPlugin : public Plugin {
 public:
  void build(App& app) override;
};

/// Opens the primary window and pumps it. Includes `InputPlugin`: add one
/// or the other. A window that cannot be opened stops the program.
class WindowPlugin : public Plugin {
 public:
  WindowPlugin() = default;
  explicit WindowPlugin(WindowSettings settings) : settings(std::move(settings)) {}

  WindowSettings settings;

  void build(App& app) override;
};

/// Queues the window's input events and refreshes `PrimaryWindow`; a close
/// request sends `AppExit` with code 0 (PreUpdate, `InputSet::Receive`,
/// before the input step).
void pump_window_events(World& world);

/// Gives the window the present mode and cursor icon `PrimaryWindow` asks
/// for (Last, `WindowSet::Apply`).
void apply_window_changes(World& world);

}  // namespace engine

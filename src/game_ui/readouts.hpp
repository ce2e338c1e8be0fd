// The frame-rate and ping readouts over the game view. Their texts follow
// the measurements on timers whatever the options say; the options only
// decide whether each is laid out. Outside the game there are no readout
// texts and the systems change nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <engine/ecs/world.hpp>

namespace game_ui {

/// Marks the ping readout's text.
struct PingView {};
/// Marks the frame-rate readout's text.
struct FpsView {};

/// "Ping: {}ms" for a round trip in microseconds, whole milliseconds dropping the rest.
std::string ping_text(std::uint64_t round_trip_us);
/// "FPS: {:.0}" for a smoothed rate, "FPS: -" before the first measurement.
std::string fps_text(std::optional<double> smoothed);

/// Update system (every 1 s): the ping text from `PingState`.
void update_ping(engine::World& world);
/// Update system (every 0.5 s): the frame-rate text from the frame-time diagnostics.
void update_fps(engine::World& world);
/// Update system (when `Settings` changed): lays out or hides each readout
/// by `show_ping` and `show_fps`.
void apply_overlay_text_settings(engine::World& world);

}  // namespace game_ui

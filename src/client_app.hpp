// Assembly of the whole client into one app: the framework's plugins as the
// client configures them, the cameras, the client's own plugins in their
// fixed order, and the top-level game state. The log file is set up first,
// so it exists before any of the client's plugins builds or logs. The same
// assembly builds headless (no window, no renderer) for tests.
#pragma once

#include <filesystem>
#include <optional>

#include <engine/app/app.hpp>
#include <engine/window/window.hpp>

namespace client_app {

struct ClientOptions {
  /// Opens the primary window and draws into it; false builds the same app
  /// with input but no window and no renderer.
  bool windowed = true;
  /// The folder "client.log" is written to; none: the per-user data folder.
  std::optional<std::filesystem::path> log_folder;
  /// A PNG file a windowed client saves its window to about once a second,
  /// for tests that watch the real client; none: never.
  std::optional<std::filesystem::path> periodic_screenshot = std::nullopt;
};

/// The environment variable that names `ClientOptions::periodic_screenshot`.
inline constexpr const char* kScreenshotEnvVar = "VELMORAN_SCREENSHOT";

/// The options of a client started by hand: windowed, logging to the
/// per-user data folder, saving its window where `kScreenshotEnvVar` says
/// when it is set and not empty.
ClientOptions options_from_environment();

/// The frames the frame-rate diagnostic averages over.
inline constexpr std::size_t kFrameTimeHistory = 120;

/// The primary window: "Velmoran", 1280 x 720 at scale 1, never smaller than
/// 668 x 405, presenting without waiting for vertical blank.
engine::WindowSettings window_settings();

/// Builds the client into `app`, ready to run. Logs at info level to the
/// console and, when it can be opened, to "client.log". A windowed client
/// opens `window`, or `window_settings()` without one.
void build_client_app(engine::App& app, const ClientOptions& options = {},
                      const std::optional<engine::WindowSettings>& window = std::nullopt);

/// Records the last frame's length in `engine::FrameTimeDiagnostics`.
void record_frame_time(engine::World& world);

}  // namespace client_app

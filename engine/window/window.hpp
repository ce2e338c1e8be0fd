// The one operating-system window with its OpenGL 4.3 core context. This
// folder is the only place that talks to SDL: it turns SDL events into the
// plain structs of engine/input and keeps the window's metrics. Sizes are
// physical pixels unless named logical; logical = physical / scale factor.
// The window must outlive every GL object made while its context is current.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <engine/input/events.hpp>

namespace engine {

/// How frames are handed to the display.
enum class PresentMode : std::uint8_t {
  /// Wait for vertical blank; adaptive where the driver offers it. Where
  /// the driver refuses every swap interval, presenting holds each frame
  /// until its turn at the display's refresh rate (60 a second when the
  /// display does not say), a late frame not held.
  AutoVsync,
  /// Present at once; falls back to vsync where the driver refuses.
  AutoNoVsync,
};

/// The system's own cursor icons.
enum class SystemCursor : std::uint8_t {
  Default,
  Text,
  Wait,
  Progress,
  Crosshair,
  Pointer,
  Move,
  NotAllowed,
  RowResize,
  ColResize,
  NwseResize,
  NeswResize,
};

struct WindowSettings {
  std::string title = "Window";
  /// The name the desktop groups the program's windows under; empty leaves
  /// the system's default.
  std::string app_name;
  /// Size in physical pixels.
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  /// Forces the scale factor instead of the display's.
  std::optional<double> scale_factor_override;
  /// Smallest size in logical pixels (0 = no limit). There is no largest.
  std::uint32_t min_width = 0;
  std::uint32_t min_height = 0;
  bool resizable = true;
  PresentMode present_mode = PresentMode::AutoVsync;
  /// False opens the window hidden: it then only carries a GL context (an
  /// app that draws into images alone).
  bool visible = true;
};

enum class WindowErrorKind : std::uint8_t { VideoInit, CreateWindow, CreateContext };

/// A failure to open the window; `message` is the kind's fixed text with the
/// system's reason filled in.
struct WindowError {
  WindowErrorKind kind;
  std::string message;
};

/// The application's window. Move-only; at most one should exist at a time.
class Window {
 public:
  /// Opens the window and makes its GL context current on this thread.
  static std::expected<Window, WindowError> create(const WindowSettings& settings);

  Window(Window&&) noexcept;
  Window& operator=(Window&&) noexcept;
  ~Window();

  /// Pumps the system's queue and returns its events in arrival order,
  /// translated. Keys without an engine code are dropped.
  std::vector<InputEvent> poll_events();

  /// Shows the frame drawn into the back buffer; with vsync paced by the
  /// clock (see `PresentMode::AutoVsync`), returns at the frame's turn.
  void present();

  std::uint32_t physical_width() const;
  std::uint32_t physical_height() const;
  float logical_width() const;
  float logical_height() const;
  /// Physical pixels per logical pixel (the override when one is set).
  double scale_factor() const;

  PresentMode present_mode() const;
  /// Changes the present mode at run time; takes effect on the next present.
  void set_present_mode(PresentMode mode);

  SystemCursor cursor_icon() const;
  /// Shows `icon` over the window; kept as the wish even where the video
  /// driver has no cursors (it is then logged once and not shown).
  void set_cursor_icon(SystemCursor icon);

  /// The system clipboard's text, or "" when it holds none.
  std::string clipboard_text() const;
  /// Puts `text` on the system clipboard; gives the system's reason when
  /// it refuses (also logged).
  std::expected<void, std::string> set_clipboard_text(const std::string& text);

  /// True once the user asked to close the window; stays true.
  bool close_requested() const;
  bool focused() const;

  /// The name of the video driver in use ("x11", "wayland", "offscreen").
  std::string_view video_driver() const;

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

// Screenshots: reading what a frame drew back to the CPU, for tests and
// visual checks. A `ScreenshotRequest` sent during a frame is served at the
// end of that frame's drawing, before the window is presented, and answered
// with a `Screenshot` message (and a PNG file when a path is given). Window
// pixels come back upright and opaque; an image target's come back as drawn,
// alpha included, since a target cleared to transparent means it.
#pragma once

#include <filesystem>
#include <variant>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/readback.hpp>

namespace engine::render {

/// The window, or a render-target image.
using ScreenshotSource = std::variant<WindowTarget, assets::Handle<assets::Image>>;

/// Message: read `source` back at the end of this frame's drawing.
struct ScreenshotRequest {
  ScreenshotSource source = WindowTarget{};
  /// Also written here as a PNG when not empty.
  std::filesystem::path path;
};

/// Message: the pixels a request asked for, rows top first.
struct Screenshot {
  ScreenshotSource source;
  Image image;
};

}  // namespace engine::render

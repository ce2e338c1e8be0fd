// The render plugin: world-space text layout in PostUpdate, and in Last one
// render step that uploads what changed (images by generation, glyph pages,
// storage buffers, materials), gathers every visible drawable, draws the
// cameras in order (each its 2D pass, then the registered extra passes),
// serves screenshot requests and presents the window.
//
// With `WindowPlugin` it draws into the primary window; without it, into
// images only, with a hidden window made for the GL context (window cameras
// are then skipped). Drawables need `TransformPlugin` and `VisibilityPlugin`
// (until its first propagation an entity counts as hidden), and images,
// fonts and shaders come through `AssetPlugin`'s server. Systems of Last
// whose changes should show in the same frame order themselves before
// `RenderSet::Render`.
#pragma once

#include <filesystem>
#include <optional>
#include <utility>

#include <engine/app/plugin.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>
#include <engine/render/extensions.hpp>
#include <engine/render/screenshot.hpp>

namespace engine {
class App;
}

namespace engine::render {

/// The render step runs in this set (Last).
enum class RenderSet { Render };

/// What the render plugin was built with (a resource).
struct RenderSettings {
  /// The built-in sprite shader's file.
  std::filesystem::path sprite_shader = "assets/shaders/sprite.glsl";
  /// A PNG file the window is saved to about once a second (written whole
  /// under another name, then renamed, so a reader never sees half a file);
  /// none: never.
  std::optional<std::filesystem::path> periodic_screenshot;
};

/// Draws the frame (Last, `RenderSet::Render`, after `WindowSet::Apply`).
/// The first run makes the GL side; a failure there stops the program.
void render_frame(World& world);

class RenderPlugin : public Plugin {
 public:
  RenderPlugin() = default;
  explicit RenderPlugin(std::filesystem::path sprite_shader)
      : sprite_shader(std::move(sprite_shader)) {}

  std::filesystem::path sprite_shader = "assets/shaders/sprite.glsl";
  /// Becomes `RenderSettings::periodic_screenshot`.
  std::optional<std::filesystem::path> periodic_screenshot;

  /// Inserts `text::FontAtlas`, `ClearColor`, `RenderExtensions` and
  /// `RenderSettings` and registers the screenshot messages.
  void build(App& app) override;
};

}  // namespace engine::render

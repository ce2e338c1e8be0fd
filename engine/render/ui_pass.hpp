// The UI tree's GL pass: after the 2D pass of every camera marked
// `UiCamera`, it draws the `ui::UiDrawList` items whose render layer the
// camera shares, in list order, as instanced quads of one shader
// (assets/shaders/ui.glsl). Glyphs come from the shared glyph atlas and
// images from the renderer's image cache; the list is in the target's
// physical pixels, so the UI camera's target is the one the UI was laid out for.
// The picture is kept in an image of the pass's own between frames and
// redrawn only where the list changed (ui_layers.hpp); what shows render
// targets is drawn over it every frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <utility>

#include <engine/app/plugin.hpp>

namespace engine {
class App;
}

namespace engine::render {

/// Marks a camera entity that draws the UI over its 2D pass.
struct UiCamera {};

/// One record of the `UiRecords` storage block (std430, 12 vec4s); the
/// shader file spells out each field.
struct UiRecord {
  float rect[4];
  float clip[4];
  float color[4];
  float uv[4];
  float radius[4];
  float border[4];
  float border_left[4];
  float border_top[4];
  float border_right[4];
  float border_bottom[4];
  float extra[4];
  std::uint32_t info[4];
};
static_assert(sizeof(UiRecord) == 192);

/// One colour stop of the `UiStops` storage block (std430).
struct UiStop {
  float color[4];
  float at[4];
};
static_assert(sizeof(UiStop) == 32);

/// Registers the UI pass with the renderer (add after `RenderPlugin`). A UI
/// shader that cannot be built stops the program at the first frame, as the
/// sprite shader does.
class UiRenderPlugin : public Plugin {
 public:
  UiRenderPlugin() = default;
  explicit UiRenderPlugin(std::filesystem::path shader) : shader(std::move(shader)) {}

  std::filesystem::path shader = "assets/shaders/ui.glsl";

  void build(App& app) override;
};

}  // namespace engine::render

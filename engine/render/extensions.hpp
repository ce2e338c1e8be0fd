// What other code adds to the renderer. Camera passes (the UI tree's pass):
// after a camera's 2D pass, every registered pass is called for that camera,
// in registration order, with its target bound and the viewport covering it.
// A pass decides itself whether the camera concerns it (by a marker component
// on the camera entity, say). Passes may change any GL state; the renderer
// sets what it needs again before it draws. Extract steps: called while the
// frame's draw list is gathered, after sprites and meshes and before the
// engine's world-space text, so what they append at a text's depth lies under it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/ecs/entity.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/renderer.hpp>
#include <engine/render/texture.hpp>

namespace engine::render {

class RenderState;

/// The camera a pass is called for.
struct CameraView {
  Entity entity;
  /// As the 2D pass drew it (target, area, layers).
  const Camera* camera = nullptr;
  /// The target's size in physical pixels.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  /// The target's physical pixels per logical pixel.
  double scale_factor = 1.0;
  /// The target holds its top row first (images); the window holds it last.
  bool top_row_first = false;
  /// The camera's world-to-clip matrix (column-major), as the 2D pass used.
  std::array<float, 16> view_proj{};
};

/// What a pass may use while it draws.
class RenderContext {
 public:
  RenderContext(World& world, RenderState& state) : world_(&world), state_(&state) {}

  World& world() { return *world_; }
  Renderer& renderer();
  /// The GPU texture of `image` (uploaded first when it changed), or null
  /// while the image is not loaded or cannot be uploaded.
  const Texture* image(const assets::Handle<assets::Image>& image);
  /// The GPU copy of page `index` of the shared glyph atlas
  /// (`text::FontAtlas`), up to date for this frame; null past the last page.
  const Texture* glyph_page(std::size_t index);

 private:
  World* world_;
  RenderState* state_;
};

using CameraPass = std::function<void(RenderContext&, const CameraView&)>;

/// What an extract step may read and append to.
struct ExtractContext {
  World& world;
  /// The GPU page of the shared glyph atlas by index (`GlyphQuad::page`),
  /// up to date for this frame; null for a page that is not on the GPU.
  std::span<const Texture* const> glyph_pages;
  /// The frame's drawables so far (sprites, then material meshes). Drawables
  /// of equal depth are drawn in list order, so an appended quad at a text's
  /// depth lies under that text's glyphs, which come next.
  DrawList& draws;
};

using ExtractStep = std::function<void(ExtractContext&)>;

/// The registered passes (a resource; register from a plugin's build).
class RenderExtensions {
 public:
  /// Adds `pass`, called for every camera after its 2D pass; `name` labels it
  /// in logs.
  void add_camera_pass(std::string name, CameraPass pass) {
    pending_.emplace_back(std::move(name), std::move(pass));
  }

  /// Adds `step`, called every frame while the draw list is gathered (see
  /// `ExtractContext`), in registration order; `name` labels it in logs.
  void add_extract_step(std::string name, ExtractStep step) {
    pending_steps_.emplace_back(std::move(name), std::move(step));
  }

  /// Hands the passes registered since the last call to the renderer, which
  /// keeps them (and whatever GL objects they hold) while its context lives.
  std::vector<std::pair<std::string, CameraPass>> take() { return std::exchange(pending_, {}); }
  /// Likewise for the extract steps.
  std::vector<std::pair<std::string, ExtractStep>> take_extract_steps() {
    return std::exchange(pending_steps_, {});
  }

 private:
  std::vector<std::pair<std::string, CameraPass>> pending_;
  std::vector<std::pair<std::string, ExtractStep>> pending_steps_;
};

}  // namespace engine::render

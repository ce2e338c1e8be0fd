// Passes other parts of the engine add to the renderer (the UI tree's pass):
// after a camera's 2D pass, every registered pass is called for that camera,
// in registration order, with its target bound and the viewport covering it.
// A pass decides itself whether the camera concerns it (by a marker component
// on the camera entity, say). Passes may change any GL state; the renderer
// sets what it needs again before it draws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/ecs/entity.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/camera.hpp>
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

/// The registered passes (a resource; register from a plugin's build).
class RenderExtensions {
 public:
  /// Adds `pass`, called for every camera after its 2D pass; `name` labels it
  /// in logs.
  void add_camera_pass(std::string name, CameraPass pass) {
    pending_.emplace_back(std::move(name), std::move(pass));
  }

  /// Hands the passes registered since the last call to the renderer, which
  /// keeps them (and whatever GL objects they hold) while its context lives.
  std::vector<std::pair<std::string, CameraPass>> take() { return std::exchange(pending_, {}); }

 private:
  std::vector<std::pair<std::string, CameraPass>> pending_;
};

}  // namespace engine::render

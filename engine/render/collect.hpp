// Gathering one frame's work from the world: the cameras to draw, in
// drawing order, with their targets made ready; and every visible sprite,
// material mesh and text glyph as a `Drawable` of one shared draw list (each
// camera picks its layers from it). Items whose image, material or font is
// not ready yet are left out of this frame.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <engine/ecs/entity.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/gpu_images.hpp>
#include <engine/render/gpu_materials.hpp>
#include <engine/render/texture.hpp>

namespace engine {
class Window;
}

namespace engine::render {

/// A camera ready to draw.
struct CameraJob {
  Entity entity;
  Camera camera;
  /// The target's size in physical pixels and its scale factor.
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale_factor = 1.0;
  bool top_row_first = false;
};

/// What the world offers to draw with.
struct CollectContext {
  World& world;
  GpuImages& images;
  GpuMaterials& materials;
  const std::deque<Texture>& glyph_pages;
  /// The window targeted by window cameras; null skips them.
  const Window* window = nullptr;
};

/// The cameras of `Camera2d` entities in drawing order (by `order`, equal
/// orders in spawn order). Cameras whose target is not ready are left out.
std::vector<CameraJob> collect_cameras(CollectContext& ctx);

/// Fills `draws` with every visible sprite, material mesh and text glyph.
void collect_drawables(CollectContext& ctx, DrawList& draws);

}  // namespace engine::render

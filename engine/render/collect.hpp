// Gathering one frame's work from the world: the cameras to draw, in
// drawing order, with their targets made ready; and every visible sprite,
// material mesh and text glyph as a `Drawable` of one shared draw list (each
// camera picks its layers from it), with what the registered extract steps
// append between the meshes and the text. Items whose image, material or
// font is not ready yet are left out of this frame.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <engine/ecs/entity.hpp>
#include <engine/ecs/world.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/components.hpp>
#include <engine/render/draw_list.hpp>
#include <engine/render/extensions.hpp>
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
  /// Run by `collect_drawables` after the meshes, before the text.
  std::span<const std::pair<std::string, ExtractStep>> extract_steps{};
};

/// The cameras of `Camera2d` entities in drawing order (by `order`, equal
/// orders in spawn order). Cameras whose target is not ready are left out.
std::vector<CameraJob> collect_cameras(CollectContext& ctx);

/// Fills `draws` with every visible sprite and material mesh, then what the
/// extract steps append, then every visible text glyph.
void collect_drawables(CollectContext& ctx, DrawList& draws);

/// Glyph `q` of a world-space text placed by `t`, moved by `shift` units of
/// the text's own axes (y up): placed exactly as the engine places the
/// text's own glyphs, at the text's depth. Colour, texture and layers are
/// left to the caller.
Drawable text_glyph(const GlyphQuad& q, const GlobalTransform& t, Vec2 shift = {});

}  // namespace engine::render

// The drawables of one frame and the plan for drawing them through a camera.
// A camera draws the drawables whose layers it shares, in increasing depth,
// keeping submission order among equal depths; consecutive drawables that
// share their material (or, without one, their texture) form one instanced
// batch, which drawables of plain colour join whatever its texture.
// Planning is plain CPU work, so it is tested without a GPU.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <engine/render/material.hpp>
#include <engine/render/texture.hpp>
#include <engine/render/types.hpp>

namespace engine::render {

/// One quad to draw, in world units (y-up).
struct Drawable {
  /// Larger depths are drawn later, over smaller ones.
  float depth = 0;
  /// World position of the quad's anchor point.
  Vec2 position;
  Vec2 size;
  Anchor anchor;
  UvRect uv;
  /// Multiplies the sampled colour.
  Color color;
  /// Sampled by the built-in sprite shader; none draws plain `color`.
  /// Ignored when a material is set (the material's texture is used).
  const Texture* texture = nullptr;
  /// Draws with this material instead of the built-in sprite shader.
  const Material* material = nullptr;
  /// A 32-bit value the shader receives with the draw (e.g. a record index).
  std::uint32_t tag = 0;
  RenderLayers layers;
};

/// The per-instance record the pass writes into the `DrawInstances` storage
/// block (std430, 64 bytes). In GLSL:
///   struct DrawInstance { vec4 rect; vec4 uv; vec4 color; uvec4 tag; };
/// rect = (left, bottom, width, height) in world units; uv = (u0, v0, u1, v1)
/// as in `UvRect`; tag.x = the drawable's tag, tag.y = 1 for a drawable of
/// plain colour (neither texture nor material) and 0 otherwise, tag.zw = 0.
struct DrawInstance {
  float rect[4];
  float uv[4];
  float color[4];
  std::uint32_t tag[4];
};
static_assert(sizeof(DrawInstance) == 64);

/// The record of `d` as the shaders read it.
DrawInstance make_instance(const Drawable& d);

/// The drawables submitted for one frame, in submission order.
class DrawList {
 public:
  void push(const Drawable& d) { items_.push_back(d); }
  void clear() { items_.clear(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  std::span<const Drawable> items() const { return items_; }

 private:
  std::vector<Drawable> items_;
};

/// A run of consecutive drawables of the sorted order drawn by one call.
/// Drawables of plain colour sample nothing, so they join a run of any
/// texture.
struct Batch {
  /// Position of the run's first drawable in `PassPlan::order`.
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  const Material* material = nullptr;
  /// The texture of a run without material (none when all of it is plain).
  const Texture* texture = nullptr;
};

struct PassPlan {
  /// Indices into the draw list, in drawing order.
  std::vector<std::uint32_t> order;
  std::vector<Batch> batches;
  /// Scratch space of the sort, kept to avoid allocating every frame.
  std::vector<std::uint64_t> sort_keys;
};

/// Plans the drawing of `draws` by a camera with `layers` into `plan`
/// (its vectors are reused). Depth ties keep submission order; a NaN depth
/// sorts after every number instead of breaking the sort.
void plan_pass(std::span<const Drawable> draws, RenderLayers layers, PassPlan& plan);

}  // namespace engine::render

// The drawables of one frame and the plan for drawing them through a camera.
// A camera draws the drawables whose layers it shares, in increasing depth,
// keeping submission order among equal depths; consecutive drawables that
// share their material (or, without one, their texture) form one instanced
// batch, which drawables of plain colour join whatever its texture. Given
// the camera's pixel grid, a drawable also joins an earlier batch of its
// material when it shares no pixel with anything drawn in between, so the
// picture is the same with fewer draws. Planning is plain CPU work, so it
// is tested without a GPU.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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
  /// For a material's draw: the most of the world its shader colours, when
  /// the material tells it (`Material2d::reach`). Without it nothing is
  /// drawn out of turn around the draw. The built-in shader colours the
  /// quad, so this is ignored without a material.
  std::optional<WorldRect> reach;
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

/// Where world points land on a camera's target: pixel = world * scale +
/// offset on each axis (a negative scale flips the axis).
struct PixelGrid {
  float scale_x = 1;
  float offset_x = 0;
  float scale_y = 1;
  float offset_y = 0;

  /// The grid of a camera drawing with the column-major `view_proj` (as
  /// `view_projection` makes it) over `width` x `height` pixels.
  static PixelGrid of(const std::array<float, 16>& view_proj, std::uint32_t width,
                      std::uint32_t height);
};

/// The pixels a draw may colour: the columns `x0` to `x1` and rows `y0` to
/// `y1`, inclusive (none when `x0 > x1` or `y0 > y1`).
struct PixelSpan {
  std::int64_t x0 = 0;
  std::int64_t x1 = -1;
  std::int64_t y0 = 0;
  std::int64_t y1 = -1;
};

struct PassPlan {
  /// Indices into the draw list, in drawing order.
  std::vector<std::uint32_t> order;
  std::vector<Batch> batches;
  /// Scratch space of the sort and of the merging, kept to avoid
  /// allocating every frame.
  std::vector<std::uint64_t> sort_keys;
  /// What the merging knows of each batch: the pixels its drawables may
  /// colour (together, and each drawable's, in a list through `next`).
  struct Run {
    PixelSpan cover;
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
  };
  std::vector<Run> runs;
  std::vector<PixelSpan> spans;
  std::vector<std::uint32_t> next;
};

/// Plans the drawing of `draws` by a camera with `layers` into `plan`
/// (its vectors are reused). Depth ties keep submission order; a NaN depth
/// sorts after every number instead of breaking the sort. Only consecutive
/// drawables share a batch.
void plan_pass(std::span<const Drawable> draws, RenderLayers layers, PassPlan& plan);

/// As above, for a camera drawing on `grid`: a drawable joins the earliest
/// batch of its material (or texture) that it can reach without passing a
/// drawable it shares a pixel with, so every two drawables that may colour
/// one pixel keep their order and the picture is the one of plain depth
/// order. Pixels are counted by their centres, with a margin that leaves
/// the GPU's rounding no room to colour one more.
void plan_pass(std::span<const Drawable> draws, RenderLayers layers, const PixelGrid& grid,
               PassPlan& plan);

}  // namespace engine::render

#include <engine/render/draw_list.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace engine::render {
namespace {

// Maps a float onto an unsigned key with the same order (negative numbers
// reversed below positive ones). -0 and +0 become one key so they tie, and
// every NaN becomes the largest key.
std::uint32_t depth_key(float depth) {
  if (std::isnan(depth)) return std::numeric_limits<std::uint32_t>::max();
  if (depth == 0.0f) depth = 0.0f;
  const auto bits = std::bit_cast<std::uint32_t>(depth);
  return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

}  // namespace

DrawInstance make_instance(const Drawable& d) {
  const float left = d.position.x - d.anchor.x * d.size.x;
  const float bottom = d.position.y - d.anchor.y * d.size.y;
  return DrawInstance{
      {left, bottom, d.size.x, d.size.y},
      {d.uv.u0, d.uv.v0, d.uv.u1, d.uv.v1},
      {d.color.r, d.color.g, d.color.b, d.color.a},
      {d.tag, d.texture == nullptr && d.material == nullptr ? 1U : 0U, 0, 0},
  };
}

void plan_pass(std::span<const Drawable> draws, RenderLayers layers, PassPlan& plan) {
  plan.order.clear();
  plan.batches.clear();

  // Depth key in the high half, submission index in the low half: one
  // integer sort gives depth order with ties in submission order.
  auto& keys = plan.sort_keys;
  keys.clear();
  for (std::size_t i = 0; i < draws.size(); ++i) {
    if (!draws[i].layers.intersects(layers)) continue;
    keys.push_back((std::uint64_t{depth_key(draws[i].depth)} << 32) | i);
  }
  std::sort(keys.begin(), keys.end());
  plan.order.reserve(keys.size());
  for (std::uint64_t k : keys) plan.order.push_back(static_cast<std::uint32_t>(k));

  for (std::uint32_t pos = 0; pos < plan.order.size(); ++pos) {
    const Drawable& d = draws[plan.order[pos]];
    const Texture* texture = d.material ? nullptr : d.texture;
    if (!plan.batches.empty()) {
      Batch& last = plan.batches.back();
      const bool joins =
          d.material ? last.material == d.material
                     : last.material == nullptr && (texture == nullptr || last.texture == nullptr ||
                                                    last.texture == texture);
      if (joins) {
        if (!last.material && !last.texture) last.texture = texture;
        ++last.count;
        continue;
      }
    }
    plan.batches.push_back({pos, 1, d.material, texture});
  }
}

}  // namespace engine::render

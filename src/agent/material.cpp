/*
 * Turns a sheet group's settings into the material the renderer draws, and works out which part of
 * the world a creature's draw can colour. `to_material2d` packs the uniform block, binds the
 * shared record buffer and attaches `agent_reach`, which looks up the record by the draw's tag.
 * The arithmetic in `agent_reach` must stay in step with the shader's placement, or the reported
 * area no longer matches the picture.
 */
#include "agent/material.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/instance_buffer.hpp"

namespace agent::material {

// Each byte is widened to 32 bits before its shift. Head 1, body 2, legs 3 and feet 4 give
// 0x04030201.
std::uint32_t pack_colors(const core::sprite::OutfitColors& colors) {
  return std::uint32_t{colors.head} | (std::uint32_t{colors.body} << 8U) |
         (std::uint32_t{colors.legs} << 16U) | (std::uint32_t{colors.feet} << 24U);
}

std::vector<std::byte> AgentMaterial::params_bytes() const {
  const std::array<float, 5> values{grid[0], grid[1], param0, param1, param2};
  // The five floats fill 20 bytes; the last 4 stay zero from the vector's own initialisation.
  std::vector<std::byte> bytes(24);
  std::memcpy(bytes.data(), values.data(), sizeof values);
  return bytes;
}

engine::render::Material2d AgentMaterial::to_material2d() const {
  engine::render::Material2d m;
  m.shader = std::string(kShader);
  m.texture = texture;
  m.uniforms.push_back({std::string(kParamsBlock), params_bytes()});
  m.storage.push_back({std::string(kInstancesBlock), instances});
  // Captures copies of the handle and grid, because the callback outlives this `AgentMaterial`.
  m.reach = [records = instances, grid = grid](const engine::render::MeshDraw& draw) {
    return agent_reach(records, grid, draw);
  };
  return m;
}

std::optional<engine::render::WorldRect> agent_reach(
    const engine::render::StorageBufferHandle& records, std::array<float, 2> grid,
    const engine::render::MeshDraw& draw) {
  const auto r =
      core::instance_buffer::record_in<AgentInstance, kInstanceStride>(records, draw.tag);
  if (!r) return std::nullopt;
  // As the shader places it: one world unit per cell pixel, the cell's
  // bottom-right corner on the quad's, moved left and up by the shift; only
  // the box is covered (y down from the cell's top).
  const float cell_w = draw.texture_size.x / std::max(grid[0], 1.0F);
  const float cell_h = draw.texture_size.y / std::max(grid[1], 1.0F);
  // With the quad's right edge at 32, a cell 64 wide and a shift of 8, the cell starts at -40; a
  // box at 32 with width 32 then covers x from -8 to 24.
  const float left = draw.quad.max.x - cell_w - r->shift[0];
  const float top = draw.quad.min.y + cell_h + r->shift[1];
  const float x0 = left + r->bounds[0];
  const float x1 = left + r->bounds[0] + r->bounds[2];
  const float y0 = top - r->bounds[1];
  const float y1 = top - (r->bounds[1] + r->bounds[3]);
  return engine::render::WorldRect{{std::min(x0, x1), std::min(y0, y1)},
                                   {std::max(x0, x1), std::max(y0, y1)}};
}

}  // namespace agent::material

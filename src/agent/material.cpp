#include "agent/material.hpp"

#include <cstring>
#include <string>

namespace agent::material {

std::uint32_t pack_colors(const core::sprite::OutfitColors& colors) {
  return std::uint32_t{colors.head} | (std::uint32_t{colors.body} << 8U) |
         (std::uint32_t{colors.legs} << 16U) | (std::uint32_t{colors.feet} << 24U);
}

std::vector<std::byte> AgentMaterial::params_bytes() const {
  const std::array<float, 5> values{grid[0], grid[1], param0, param1, param2};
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
  return m;
}

}  // namespace agent::material

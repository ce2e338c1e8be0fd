// How creatures are drawn: the per-creature record that "shaders/agent.glsl"
// reads from one storage buffer shared by every creature (a creature's slot
// is its mesh tag), and the material of one sheet group that all of that
// group's creatures share. The record offsets and the 64-byte stride of the
// buffer are binding: the shader declares the same layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include <engine/render/material2d.hpp>

#include "core/instances.hpp"
#include "core/sprite.hpp"
#include "core/sprite_ids.hpp"

namespace agent::material {

/// The record of one creature, as the shader reads it (little-endian).
struct AgentInstance {
  /// The sprites of the layers to draw, in drawing order; unused ones 0.
  std::array<std::uint32_t, 6> sprite_ids{};
  /// How many of `sprite_ids` are drawn (0 to 6).
  std::uint32_t layer_count = 0;
  /// Byte 0 head, 1 body, 2 legs, 3 feet.
  std::uint32_t outfit_colors = 0;
  /// The outfit's box for the facing: left, top, width, height in cell pixels.
  std::array<float, 4> bounds{};
  /// The still outfit's shift, in pixels left and up.
  std::array<float, 2> shift{};
  /// 1 while the pointer is over the creature.
  std::uint32_t hovered = 0;

  friend bool operator==(const AgentInstance&, const AgentInstance&) = default;
};
static_assert(sizeof(AgentInstance) == 60 && std::is_trivially_copyable_v<AgentInstance>);
static_assert(offsetof(AgentInstance, layer_count) == 24 &&
              offsetof(AgentInstance, outfit_colors) == 28 &&
              offsetof(AgentInstance, bounds) == 32 && offsetof(AgentInstance, shift) == 48 &&
              offsetof(AgentInstance, hovered) == 56);

/// One buffer entry: the record and 4 zero bytes.
inline constexpr std::size_t kInstanceStride = 64;

/// The records of every creature (a resource).
using AgentInstances = core::instances::InstanceManager<AgentInstance>;

/// The creature shader file, in the asset folder, and its blocks: the records
/// (std430) and the sheet's grid with the three look constants (std140).
inline constexpr std::string_view kShader = "shaders/agent.glsl";
inline constexpr std::string_view kInstancesBlock = "AgentInstances";
inline constexpr std::string_view kParamsBlock = "AgentParams";

/// The four colour bytes packed as the record holds them.
std::uint32_t pack_colors(const core::sprite::OutfitColors& colors);

/// The material of one sheet group's creatures.
struct AgentMaterial {
  /// The group's sheet image.
  core::sprite::ImageHandle texture;
  /// The shared record buffer.
  engine::render::StorageBufferHandle instances;
  /// Sprite columns and rows of the sheet.
  std::array<float, 2> grid{};
  /// Colour-key tolerance, hover brightening and overall opacity.
  float param0 = 0.08F;
  float param1 = 0.1F;
  float param2 = 1.0F;

  /// The 24 bytes of the uniform block: grid, the three constants, padding.
  std::vector<std::byte> params_bytes() const;
  /// As the renderer draws it: the shader, the sheet on unit 0, the uniform
  /// block and the record buffer.
  engine::render::Material2d to_material2d() const;
};

/// The most of the world "shaders/agent.glsl" colours for `draw`, whose tag
/// is the slot of its record in `records`, on a sheet of `grid` columns and
/// rows; none for a slot past the buffer's end.
std::optional<engine::render::WorldRect> agent_reach(
    const engine::render::StorageBufferHandle& records, std::array<float, 2> grid,
    const engine::render::MeshDraw& draw);

}  // namespace agent::material

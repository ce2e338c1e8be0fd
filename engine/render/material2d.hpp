// Custom materials for rectangle meshes, as game code describes them: a
// shader file of the asset folder, a texture image, small uniform blocks as
// raw std140 bytes and storage buffers of records shared between materials.
// Plain data behind shared handles; the renderer builds and refreshes the
// GPU side when a handle's generation moves, and skips a material's draws
// while its shader or texture is not ready.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/render/material.hpp>
#include <engine/render/shared.hpp>
#include <engine/render/types.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

namespace engine::render {

/// The records of one storage buffer, laid out by the caller in std430. The
/// GPU copy is replaced whole, and only after the handle was edited.
struct RecordBuffer {
  std::vector<std::byte> bytes;

  /// Replaces the contents with `records`, byte for byte.
  template <class T>
  requires std::is_trivially_copyable_v<T>
  void assign(std::span<const T> records) {
    const auto raw = std::as_bytes(records);
    bytes.assign(raw.begin(), raw.end());
  }
};
using StorageBufferHandle = Shared<RecordBuffer>;

/// A storage block of the shader and the buffer bound to it.
struct MaterialStorage {
  std::string block;
  StorageBufferHandle buffer;
};

/// What a material's shader draws one mesh from.
struct MeshDraw {
  /// The mesh's quad in the world, as the shader's `DrawInstance` gives it.
  WorldRect quad;
  /// The mesh's tag.
  std::uint32_t tag = 0;
  /// The material's texture in pixels (1 x 1 without one).
  Vec2 texture_size{1, 1};
};

/// The most of the world a shader colours for one mesh, or none when it
/// cannot tell.
using MeshReach = std::function<std::optional<WorldRect>(const MeshDraw&)>;

struct Material2d {
  /// The shader file, relative to the asset folder ("shaders/items.glsl"):
  /// one GLSL file with both stages, as `ShaderProgram` reads it.
  std::string shader;
  /// Sampled on texture unit 0 with the image's sampler (nearest unless the
  /// image says otherwise); an empty handle samples opaque white.
  assets::Handle<assets::Image> texture;
  /// Uniform blocks by name, as std140 bytes.
  std::vector<UniformBlockData> uniforms;
  std::vector<MaterialStorage> storage;
  /// Where the shader draws a mesh other than on its quad, this tells how
  /// far; the renderer then draws the material's meshes with one call where
  /// nothing drawn between them shares a pixel with them. Empty: each mesh
  /// keeps its place among the others.
  MeshReach reach = {};
};
using MaterialHandle = Shared<Material2d>;

/// A rectangle mesh: a quad of `size` world units placed by `anchor` at the
/// entity's position. Drawn only with a `MeshMaterial2d`.
struct RectMesh {
  Vec2 size{1, 1};
  Anchor anchor;

  using Required = std::tuple<Transform, Visibility>;
  friend bool operator==(const RectMesh&, const RectMesh&) = default;
};

/// A 32-bit value handed to the mesh's shader with its draw (`tag.x` of its
/// `DrawInstance`), e.g. the index of its record; 0 without the component.
struct MeshTag {
  std::uint32_t value = 0;
  friend bool operator==(const MeshTag&, const MeshTag&) = default;
};

/// The material a `RectMesh` is drawn with.
struct MeshMaterial2d {
  MaterialHandle material;
};

}  // namespace engine::render

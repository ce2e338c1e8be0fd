// Custom materials: a program, the texture it samples on unit 0, its own
// small uniform blocks and the storage buffers it reads (usually one buffer
// of per-instance records shared by many materials). Blocks are named as in
// the shader file and bound at the binding points the file declares.
#pragma once

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <engine/render/buffers.hpp>
#include <engine/render/error.hpp>
#include <engine/render/shader.hpp>
#include <engine/render/texture.hpp>

namespace engine::render {

/// The bytes of one uniform block, laid out in std140 by the caller. Bytes
/// short of the block's size in the shader are filled with zeros, so a
/// record given without its std140 tail padding still binds whole.
struct UniformBlockData {
  std::string name;
  std::vector<std::byte> bytes;
};

/// A storage buffer the material reads, under the block name of the file.
struct StorageBlockRef {
  std::string name;
  /// Required.
  StorageBuffer* buffer = nullptr;
};

struct MaterialDesc {
  /// Required.
  const ShaderProgram* program = nullptr;
  /// Sampled on texture unit 0; none samples opaque white.
  const Texture* texture = nullptr;
  std::vector<UniformBlockData> uniform_blocks;
  std::vector<StorageBlockRef> storage_blocks;
};

/// A material ready to draw with. Move-only; the program, texture and storage
/// buffers it points to must outlive it. A default-built material owns nothing
/// and may only serve as a distinct identity.
class Material {
 public:
  Material() = default;

  /// Checks every named block against the program and makes the uniform
  /// buffers. A storage block may not sit at the binding of `DrawInstances`.
  static std::expected<Material, RenderError> create(MaterialDesc desc);

  /// Replaces the bytes of the uniform block `name` (padded like at creation).
  std::expected<void, RenderError> set_uniform_block(std::string_view name,
                                                     std::span<const std::byte> bytes);
  void set_texture(const Texture* texture) { texture_ = texture; }

  const ShaderProgram* program() const { return program_; }
  const Texture* texture() const { return texture_; }

  /// Binds the uniform blocks and storage buffers, uploading dirty storage
  /// buffers first. Called by the renderer with the program in use.
  void bind() const;

 private:
  struct Uniform {
    std::string name;
    std::uint32_t binding = 0;
    std::uint32_t size = 0;
    UniformBuffer buffer;
  };
  struct Storage {
    std::uint32_t binding = 0;
    StorageBuffer* buffer = nullptr;
  };

  const ShaderProgram* program_ = nullptr;
  const Texture* texture_ = nullptr;
  std::vector<Uniform> uniforms_;
  std::vector<Storage> storage_;
};

}  // namespace engine::render

/*
 * Resolves a material's block names to binding points once, in `create`, so `bind` walks two flat
 * lists without looking up names. Uniform buffers are owned here; storage buffers stay the
 * caller's and are pointed to. The first bad name ends creation with an error and no material.
 */
#include <engine/render/material.hpp>

#include <algorithm>

#include <epoxy/gl.h>

namespace engine::render {
namespace {

std::vector<std::byte> padded(std::span<const std::byte> bytes, std::uint32_t size) {
  std::vector<std::byte> out(bytes.begin(), bytes.end());
  // Never empty: a zero-sized uniform buffer cannot be bound.
  out.resize(std::max<std::size_t>({out.size(), size, 16}), std::byte{0});
  return out;
}

}  // namespace

std::expected<Material, RenderError> Material::create(MaterialDesc desc) {
  Material m;
  m.program_ = desc.program;
  m.texture_ = desc.texture;
  const ShaderProgram& program = *desc.program;
  const auto reserved = program.storage_block(kDrawInstancesBlock);

  for (auto& u : desc.uniform_blocks) {
    const auto block = program.uniform_block(u.name);
    if (!block) return std::unexpected(errors::no_such_block(program.name(), "uniform", u.name));
    m.uniforms_.push_back(
        {u.name, block->binding, block->size, UniformBuffer::create(padded(u.bytes, block->size))});
  }
  for (const auto& s : desc.storage_blocks) {
    const auto block = program.storage_block(s.name);
    if (!block) return std::unexpected(errors::no_such_block(program.name(), "storage", s.name));
    // Compared by binding point, not name, so a block of another name at the same point is refused
    // too; a program without the instance block reserves nothing.
    if (reserved && reserved->binding == block->binding) {
      return std::unexpected(errors::reserved_binding(program.name(), s.name, block->binding));
    }
    m.storage_.push_back({block->binding, s.buffer});
  }
  return m;
}

std::expected<void, RenderError> Material::set_uniform_block(std::string_view name,
                                                             std::span<const std::byte> bytes) {
  for (auto& u : uniforms_) {
    if (u.name == name) {
      u.buffer.set(padded(bytes, u.size));
      return {};
    }
  }
  return std::unexpected(
      errors::no_such_block(program_ ? program_->name() : std::string{}, "uniform", name));
}

void Material::bind() const {
  for (const auto& u : uniforms_) glBindBufferBase(GL_UNIFORM_BUFFER, u.binding, u.buffer.id());
  for (const auto& s : storage_) {
    // Checked at each bind, so records changed since the last one are uploaded before a draw reads
    // them.
    s.buffer->upload_if_dirty();
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, s.binding, s.buffer->id());
  }
}

}  // namespace engine::render

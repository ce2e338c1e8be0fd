#include <engine/render/buffers.hpp>

#include <algorithm>

#include <epoxy/gl.h>

namespace engine::render {
namespace {

GlName make_buffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return GlName(GlKind::Buffer, id);
}

}  // namespace

UniformBuffer UniformBuffer::create(std::span<const std::byte> bytes) {
  UniformBuffer b;
  b.name_ = make_buffer();
  b.set(bytes);
  return b;
}

void UniformBuffer::set(std::span<const std::byte> bytes) {
  glBindBuffer(GL_UNIFORM_BUFFER, name_.get());
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(bytes.size()),
               bytes.empty() ? nullptr : bytes.data(), GL_DYNAMIC_DRAW);
}

StorageBuffer StorageBuffer::create() {
  StorageBuffer b;
  b.name_ = make_buffer();
  return b;
}

void StorageBuffer::replace(std::span<const std::byte> bytes) {
  // The same bytes again need no upload: their owner may hand over its
  // records every frame, changed or not.
  if (std::ranges::equal(bytes, bytes_)) return;
  bytes_.assign(bytes.begin(), bytes.end());
  dirty_ = true;
}

void StorageBuffer::upload_if_dirty() {
  if (!dirty_) return;
  dirty_ = false;
  constexpr std::size_t kMinBytes = 16;
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, name_.get());
  if (bytes_.size() >= kMinBytes) {
    glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(),
                 GL_DYNAMIC_DRAW);
  } else {
    std::byte padded[kMinBytes]{};
    for (std::size_t i = 0; i < bytes_.size(); ++i) padded[i] = bytes_[i];
    glBufferData(GL_SHADER_STORAGE_BUFFER, kMinBytes, padded, GL_DYNAMIC_DRAW);
  }
}

}  // namespace engine::render

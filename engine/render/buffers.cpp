/*
 * Creates GL buffers and fills them. A uniform buffer uploads at once, while a storage buffer only
 * compares and copies in replace and leaves the GL calls to upload_if_dirty, so several
 * replacements before a draw cost one upload. Uploading leaves the buffer bound at its target.
 */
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

void upload_to_fresh_storage(unsigned target, std::span<const std::byte> bytes, unsigned usage) {
  const auto size = static_cast<GLsizeiptr>(bytes.size());
  // Null data allocates the new storage without filling it; the bytes follow in a second call,
  // which zero bytes do not need.
  glBufferData(target, size, nullptr, usage);
  if (size > 0) glBufferSubData(target, 0, size, bytes.data());
}

UniformBuffer UniformBuffer::create(std::span<const std::byte> bytes) {
  UniformBuffer b;
  b.name_ = make_buffer();
  b.set(bytes);
  return b;
}

void UniformBuffer::set(std::span<const std::byte> bytes) {
  glBindBuffer(GL_UNIFORM_BUFFER, name_.get());
  upload_to_fresh_storage(GL_UNIFORM_BUFFER, bytes, GL_DYNAMIC_DRAW);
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
  std::byte padded[kMinBytes]{};
  std::span<const std::byte> upload = bytes_;
  // Short contents are extended with zeros: 4 bytes upload as those 4 and 12 zeros, while 16 or
  // more go as they are.
  if (bytes_.size() < kMinBytes) {
    std::ranges::copy(bytes_, padded);
    upload = padded;
  }
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, name_.get());
  upload_to_fresh_storage(GL_SHADER_STORAGE_BUFFER, upload, GL_DYNAMIC_DRAW);
}

}  // namespace engine::render

// GPU buffers that shaders read: small uniform blocks (std140) and storage
// buffers of records (std430, read-only in shaders). A storage buffer keeps
// its bytes on the CPU and is replaced wholesale; the GPU copy is refreshed
// only when the contents changed since the last upload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include <engine/render/gl_name.hpp>

namespace engine::render {

/// Puts `bytes` into the buffer bound at `target` in storage of its own.
/// Rewriting the storage a draw of the frame still reads would make the
/// driver finish that draw first (llvmpipe waits for the whole scene): the
/// buffer first lets go of its old storage, and the bytes go to the new one.
void upload_to_fresh_storage(unsigned target, std::span<const std::byte> bytes, unsigned usage);

/// A uniform buffer holding bytes laid out by the caller in std140.
class UniformBuffer {
 public:
  UniformBuffer() = default;
  /// Makes the buffer and uploads `bytes`.
  static UniformBuffer create(std::span<const std::byte> bytes);
  /// Replaces the contents at once.
  void set(std::span<const std::byte> bytes);
  std::uint32_t id() const { return name_.get(); }

 private:
  GlName name_;
};

/// A storage buffer of records laid out by the caller in std430.
class StorageBuffer {
 public:
  StorageBuffer() = default;
  /// Makes an empty buffer (marked dirty, so the first use uploads it).
  static StorageBuffer create();

  /// Replaces the whole contents and marks the buffer dirty, unless they
  /// are byte for byte what it holds.
  void replace(std::span<const std::byte> bytes);
  /// Replaces the contents with `records`, byte for byte.
  template <class T>
  void replace_records(std::span<const T> records) {
    replace(std::as_bytes(records));
  }

  bool dirty() const { return dirty_; }
  std::span<const std::byte> contents() const { return bytes_; }

  /// Sends the contents to the GPU if they were replaced since the last
  /// upload. The GPU copy is never empty: an empty buffer uploads as 16 zero
  /// bytes, so a shader reading its first record reads zeros.
  void upload_if_dirty();
  std::uint32_t id() const { return name_.get(); }

 private:
  GlName name_;
  std::vector<std::byte> bytes_;
  bool dirty_ = true;
};

}  // namespace engine::render

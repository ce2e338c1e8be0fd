// The GPU side of `Material2d`s: shader programs compiled once per shader
// file when its source and the files it includes have loaded, storage buffers refreshed when their
// handle was edited, and one `Material` per material handle, rebuilt when the
// handle was edited. A material is ready only when its program compiled and
// its texture is on the GPU; until then its draws are skipped. Entries of
// handles that are gone are dropped by `sweep`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <engine/assets/handle.hpp>
#include <engine/assets/loader.hpp>
#include <engine/render/buffers.hpp>
#include <engine/render/gpu_images.hpp>
#include <engine/render/material.hpp>
#include <engine/render/material2d.hpp>
#include <engine/render/shader.hpp>

namespace engine::assets {
class AssetServer;
}

namespace engine::render {

class GpuMaterials {
 public:
  /// Starts a frame: what `prepare` worked out is worked out again once.
  void begin_frame() { ++frame_; }

  /// The material to draw `handle` with this frame, or null while it is not
  /// ready (or broken: logged once per edit of the material).
  const Material* prepare(assets::AssetServer& server, GpuImages& images,
                          const MaterialHandle& handle);

  /// Drops the GPU copies of materials and buffers whose handles are gone.
  void sweep();

  std::size_t material_count() const { return materials_.size(); }

 private:
  struct Program {
    assets::Handle<assets::ShaderSource> source;
    // The files the source includes, by the names it gives them, requested
    // once the source is in.
    std::vector<std::pair<std::string, assets::Handle<assets::ShaderSource>>> includes;
    bool includes_requested = false;
    std::optional<ShaderProgram> program;
    bool failed = false;
  };
  struct Buffer {
    std::weak_ptr<const void> alive;
    std::uint64_t generation = 0;
    StorageBuffer buffer;
  };
  struct Entry {
    std::weak_ptr<const void> alive;
    std::uint64_t frame = 0;
    const Material* ready = nullptr;
    std::uint64_t generation = 0;
    std::uint64_t failed_generation = 0;
    const ShaderProgram* built_with = nullptr;
    std::optional<Material> material;
  };

  const ShaderProgram* program(assets::AssetServer& server, const std::string& path);
  StorageBuffer* buffer(const StorageBufferHandle& handle);
  const Material* build(Entry& entry, assets::AssetServer& server, GpuImages& images,
                        const MaterialHandle& handle);

  std::uint64_t frame_ = 0;
  std::unordered_map<std::string, Program> programs_;
  std::unordered_map<std::uint64_t, Buffer> buffers_;
  std::unordered_map<std::uint64_t, Entry> materials_;
};

}  // namespace engine::render

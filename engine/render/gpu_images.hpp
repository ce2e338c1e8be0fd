// The GPU copies of image assets. An image is uploaded the first time it is
// drawn (or drawn into) and again whenever its generation moves; a
// render-target image gets a framebuffer of its size instead, and its pixels
// are never uploaded (its contents are what cameras draw). Copies go when
// the asset is freed. Entries never move, so texture pointers stay valid
// until `forget`.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/render/render_target.hpp>
#include <engine/render/texture.hpp>

namespace engine::assets {
class AssetServer;
}

namespace engine::render {

class GpuImages {
 public:
  /// The texture to sample `handle`'s image with, brought up to date; null
  /// while the image is not loaded or when it cannot be uploaded (logged
  /// once per change of the image).
  const Texture* texture(assets::AssetServer& server, const assets::Handle<assets::Image>& handle);
  /// The framebuffer of a render-target image, brought up to date; null while
  /// the image is not loaded, is no render target or cannot be made.
  RenderTarget* target(assets::AssetServer& server, const assets::Handle<assets::Image>& handle);

  /// Drops the GPU copy of asset `id`.
  void forget(assets::AssetId id) { entries_.erase(id); }
  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::uint64_t generation = 0;
    /// The generation that failed to upload, so it is not retried each frame.
    std::uint64_t failed_generation = 0;
    std::optional<Texture> texture;
    std::optional<RenderTarget> target;
  };

  Entry* sync(assets::AssetServer& server, const assets::Handle<assets::Image>& handle);
  bool upload(Entry& entry, assets::Image& image);

  std::unordered_map<assets::AssetId, Entry> entries_;
};

}  // namespace engine::render

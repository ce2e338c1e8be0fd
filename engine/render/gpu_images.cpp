/*
 * Brings the GPU copy of an image up to date when a caller asks for it. Both public lookups go
 * through `sync`, which compares the image's generation with the two kept in its entry and calls
 * `upload` when it matches neither. `upload` then fits a framebuffer or a texture to the image,
 * reusing the present one where it can. Nothing is uploaded between such requests.
 */
#include <engine/render/gpu_images.hpp>

#include <expected>

#include <engine/assets/server.hpp>
#include <engine/render/log.hpp>

namespace engine::render {
namespace {

TextureFilter filter_of(const assets::Image& image) {
  return image.sampler() == assets::Sampler::Linear ? TextureFilter::Linear
                                                    : TextureFilter::Nearest;
}

// A matching target returns untouched, so what was drawn into it stays. Another size resizes it in
// place; another filter makes a new target, and the old one stays in `target` if that fails.
std::expected<void, RenderError> fit_target(std::optional<RenderTarget>& target,
                                            const assets::Image& image) {
  const TextureFilter filter = filter_of(image);
  if (target && target->texture().filter() == filter) {
    if (target->width() == image.width() && target->height() == image.height()) return {};
    return target->resize(image.width(), image.height());
  }
  auto made = RenderTarget::create(image.width(), image.height(), filter);
  if (!made) return std::unexpected(made.error());
  target = std::move(*made);
  return {};
}

// `uploaded` is the generation the texture holds (0: none).
std::expected<void, RenderError> fit_texture(std::optional<Texture>& texture,
                                             const assets::Image& image, std::uint64_t uploaded) {
  const TextureFilter filter = filter_of(image);
  if (!image.has_cpu_pixels()) {
    // A GPU-only image whose pixels went after its upload: only its sampling
    // can still change.
    if (texture && texture->width() == image.width() && texture->height() == image.height()) {
      if (texture->filter() != filter) texture->set_filter(filter);
      return {};
    }
    // There are no pixels to fill a texture of this size with: the error carries 0 and the RGBA8
    // byte count, e.g. 64 x 64 x 4 = 16384.
    return std::unexpected(errors::pixel_count(0, std::size_t{image.width()} * image.height() * 4));
  }
  if (texture && texture->width() == image.width() && texture->height() == image.height()) {
    if (texture->filter() != filter) texture->set_filter(filter);
    // Only the rows written since the last upload, when that is all that changed.
    if (const auto rows = image.rows_changed_since(uploaded)) {
      // For an image 100 pixels wide with rows 10 to 13 changed, `first` is 10 and `end`, which is
      // exclusive, is 14: a row is 400 bytes, so 1600 bytes from offset 4000 go up.
      const std::size_t row_bytes = std::size_t{image.width()} * 4;
      return texture->upload_region(
          0, rows->first, image.width(), rows->end - rows->first,
          image.pixels().subspan(rows->first * row_bytes, (rows->end - rows->first) * row_bytes));
    }
    return texture->upload(image.pixels());
  }
  auto made =
      Texture::create(image.width(), image.height(), TextureFormat::Rgba8, filter, image.pixels());
  if (!made) return std::unexpected(made.error());
  texture = std::move(*made);
  return {};
}

}  // namespace

bool GpuImages::upload(Entry& entry, assets::Image& image) {
  std::expected<void, RenderError> done;
  if (image.is_render_target()) {
    entry.texture.reset();
    done = fit_target(entry.target, image);
  } else {
    // A target left from when the image was one would win in `texture`, so it goes first.
    entry.target.reset();
    done = fit_texture(entry.texture, image, entry.generation);
  }
  if (!done) {
    entry.failed_generation = image.generation();
    render_log()->error("renderer: an image of {}x{} pixels cannot be put on the GPU: {}",
                        image.width(), image.height(), done.error().message);
    return false;
  }
  entry.generation = image.generation();
  image.release_cpu_pixels();
  return true;
}

GpuImages::Entry* GpuImages::sync(assets::AssetServer& server,
                                  const assets::Handle<assets::Image>& handle) {
  assets::Image* image = server.get_mut(handle);
  if (!image) return nullptr;
  Entry& entry = entries_[handle.id()];
  const std::uint64_t generation = image->generation();
  if (entry.generation == generation) return &entry;
  // Failure is remembered per generation: an edit moves the number and earns a new try, and
  // meanwhile an older copy in the entry is not handed out.
  if (entry.failed_generation == generation) return nullptr;
  return upload(entry, *image) ? &entry : nullptr;
}

const Texture* GpuImages::texture(assets::AssetServer& server,
                                  const assets::Handle<assets::Image>& handle) {
  Entry* entry = sync(server, handle);
  if (!entry) return nullptr;
  if (entry->target) return &entry->target->texture();
  return entry->texture ? &*entry->texture : nullptr;
}

RenderTarget* GpuImages::target(assets::AssetServer& server,
                                const assets::Handle<assets::Image>& handle) {
  Entry* entry = sync(server, handle);
  return entry && entry->target ? &*entry->target : nullptr;
}

}  // namespace engine::render

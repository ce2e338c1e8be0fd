// The CPU side of an image: size, RGBA8 pixels, sampling and the flags the
// renderer reads. Every change that the GPU copy must follow bumps
// `generation()`, so the renderer re-uploads exactly when it differs from the
// generation it uploaded last; a change of whole rows only says which rows,
// so the renderer can copy just those. Pixels are rows from the top, 4 bytes
// a pixel.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include <engine/assets/error.hpp>

namespace engine::assets {

/// One pixel: red, green, blue, alpha, 8 bits each.
using Rgba8 = std::array<std::uint8_t, 4>;

/// The rows [first, end) of an image.
struct RowSpan {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

/// How the renderer samples an image.
enum class Sampler {
  Nearest,
  Linear,
};

/// How a loaded image is kept.
struct ImageSettings {
  /// False: once the renderer has uploaded the image it drops the CPU pixels
  /// ("GPU only"); the image can then no longer be read or edited in place.
  bool keep_cpu_copy = true;
};

/// An image of RGBA8 pixels, loaded from a file or made at run time.
class Image {
 public:
  /// An image of `width` x `height` pixels, all `colour`.
  static Image filled(std::uint32_t width, std::uint32_t height, Rgba8 colour);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  /// The pixels; empty once they were released for a GPU-only image.
  std::span<const std::uint8_t> pixels() const { return pixels_; }
  /// The pixels for writing in place. Counts as a change: write through the
  /// span before the renderer runs (or call `mark_changed` after). Empty once
  /// the pixels were released.
  std::span<std::uint8_t> pixels_mut();
  /// The pixels of rows [first, first + count) (held inside the image) for
  /// writing in place; counts as a change of those rows only. Empty, and no
  /// change, once the pixels were released.
  std::span<std::uint8_t> rows_mut(std::uint32_t first, std::uint32_t count);
  /// The rows that changed since `generation` when every change since then
  /// was one of `rows_mut` (an empty span when nothing changed); none when
  /// anything else changed, or when the changes go back further than the
  /// image remembers: then the whole image must be taken again.
  std::optional<RowSpan> rows_changed_since(std::uint64_t generation) const;

  /// Changes the size. The part both sizes share keeps its pixels; new
  /// pixels are transparent black. Gives the image CPU pixels again if they
  /// had been released.
  void resize(std::uint32_t width, std::uint32_t height);

  /// Asks the renderer to upload the whole image again.
  void mark_changed();
  /// Starts at 1 and grows with every change; 0 never occurs, so a renderer
  /// may use it for "not uploaded yet".
  std::uint64_t generation() const { return generation_; }

  Sampler sampler() const { return sampler_; }
  /// Counts as a change when it differs.
  void set_sampler(Sampler sampler);

  bool keep_cpu_copy() const { return keep_cpu_copy_; }
  void set_keep_cpu_copy(bool keep) { keep_cpu_copy_ = keep; }

  /// Whether the renderer should make the image drawable into, not only
  /// sampled (the cameras' target images). Counts as a change when it differs.
  bool is_render_target() const { return render_target_; }
  void set_render_target(bool render_target);

  /// False once the CPU pixels were released.
  bool has_cpu_pixels() const { return has_cpu_pixels_; }
  /// Called by the renderer once it has uploaded the current generation:
  /// drops the CPU pixels when the image is not kept on the CPU. Returns
  /// whether they were dropped. Width, height and generation stay.
  bool release_cpu_pixels();

 private:
  friend std::expected<Image, LoadError> decode_png(std::span<const std::uint8_t> bytes);
  Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::uint64_t generation_ = 1;
  // The changes of rows alone since generation `rows_from_` (the last whole
  // change, or as far back as the few remembered go), oldest first.
  struct RowChange {
    std::uint64_t generation;
    RowSpan rows;
  };
  std::uint64_t rows_from_ = 1;
  std::vector<RowChange> row_changes_;
  Sampler sampler_ = Sampler::Nearest;
  bool keep_cpu_copy_ = true;
  bool render_target_ = false;
  bool has_cpu_pixels_ = true;
};

/// Sets every RGBA8 pixel of `pixels` (a whole number of pixels) to
/// `colour`, in a handful of block copies rather than one per pixel.
void fill_pixels(std::span<std::uint8_t> pixels, Rgba8 colour);

/// The largest width or height a decoded image may have; larger ones are
/// refused before any pixel memory is taken.
inline constexpr std::uint32_t max_image_side = 16384;

/// Decodes a PNG file's bytes into an RGBA8 image (grey, grey-alpha and RGB
/// images gain the missing channels; 16-bit channels are reduced to 8).
std::expected<Image, LoadError> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace engine::assets

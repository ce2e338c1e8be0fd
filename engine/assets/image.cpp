#include <engine/assets/image.hpp>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace engine::assets {

namespace {

std::size_t byte_count(std::uint32_t width, std::uint32_t height) {
  return static_cast<std::size_t>(width) * height * 4;
}

// A renderer a frame or two behind needs only the last few changes; one
// further behind takes the whole image.
constexpr std::size_t kRowChangesKept = 8;

}  // namespace

void fill_pixels(std::span<std::uint8_t> pixels, Rgba8 colour) {
  const std::size_t size = pixels.size() / 4 * 4;
  if (size == 0) return;
  std::copy(colour.begin(), colour.end(), pixels.begin());
  // Each copy doubles the filled prefix, so a large image costs a few dozen
  // copies however slow a single byte store is (sanitizer builds).
  for (std::size_t done = 4; done < size; done *= 2) {
    const std::size_t n = std::min(done, size - done);
    std::copy_n(pixels.begin(), n, pixels.begin() + static_cast<std::ptrdiff_t>(done));
  }
}

Image::Image(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

Image Image::filled(std::uint32_t width, std::uint32_t height, Rgba8 colour) {
  std::vector<std::uint8_t> pixels(byte_count(width, height));
  fill_pixels(pixels, colour);
  return Image(width, height, std::move(pixels));
}

std::span<std::uint8_t> Image::pixels_mut() {
  mark_changed();
  return pixels_;
}

void Image::mark_changed() {
  ++generation_;
  rows_from_ = generation_;
  row_changes_.clear();
}

std::span<std::uint8_t> Image::rows_mut(std::uint32_t first, std::uint32_t count) {
  if (!has_cpu_pixels_) return {};
  first = std::min(first, height_);
  count = std::min(count, height_ - first);
  ++generation_;
  if (row_changes_.size() == kRowChangesKept) {
    rows_from_ = row_changes_.front().generation;
    row_changes_.erase(row_changes_.begin());
  }
  row_changes_.push_back({generation_, {first, first + count}});
  return std::span(pixels_).subspan(byte_count(width_, first), byte_count(width_, count));
}

std::optional<RowSpan> Image::rows_changed_since(std::uint64_t generation) const {
  if (generation < rows_from_ || generation > generation_) return std::nullopt;
  std::optional<RowSpan> band;
  for (const RowChange& c : row_changes_) {
    if (c.generation <= generation || c.rows.first == c.rows.end) continue;
    band = band ? RowSpan{std::min(band->first, c.rows.first), std::max(band->end, c.rows.end)}
                : c.rows;
  }
  return band.value_or(RowSpan{});
}

void Image::resize(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> resized(byte_count(width, height));
  if (has_cpu_pixels_) {
    // Copy the shared top-left block row by row: a plain vector resize would
    // shear every row after the first when the width changes.
    const std::size_t row_bytes = static_cast<std::size_t>(std::min(width, width_)) * 4;
    for (std::uint32_t y = 0; y < std::min(height, height_); ++y) {
      auto from = pixels_.begin() + static_cast<std::ptrdiff_t>(byte_count(width_, y));
      std::copy_n(from, row_bytes,
                  resized.begin() + static_cast<std::ptrdiff_t>(byte_count(width, y)));
    }
  }
  width_ = width;
  height_ = height;
  pixels_ = std::move(resized);
  has_cpu_pixels_ = true;
  mark_changed();
}

void Image::set_sampler(Sampler sampler) {
  if (sampler_ == sampler) return;
  sampler_ = sampler;
  mark_changed();
}

void Image::set_render_target(bool render_target) {
  if (render_target_ == render_target) return;
  render_target_ = render_target;
  mark_changed();
}

bool Image::release_cpu_pixels() {
  if (keep_cpu_copy_ || !has_cpu_pixels_) return false;
  pixels_ = {};
  has_cpu_pixels_ = false;
  return true;
}

}  // namespace engine::assets

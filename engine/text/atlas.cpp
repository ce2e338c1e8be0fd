/*
 * Looks a glyph up by its key and, on a miss, rasterises it, finds room in the first page that can
 * take it, copies the pixels in and records the place. Room comes from shelves, strips that fill
 * from left to right and are stacked downward, each as tall as the glyph that opened it. Each copy
 * widens the page's dirty rectangle until `mark_uploaded` clears it.
 */
#include "engine/text/atlas.hpp"

#include <algorithm>
#include <cstring>

namespace engine::text {
namespace {

constexpr std::uint32_t padding = 1;
constexpr std::uint32_t min_page_size = 16;

// Gives the bounding box of both, which may take in unchanged pixels between them: {1, 1, 4, 4}
// and {10, 1, 5, 6} give {1, 1, 14, 6}.
AtlasRect unite(const std::optional<AtlasRect>& a, const AtlasRect& b) {
  if (!a) return b;
  const std::uint32_t x0 = std::min(a->x, b.x);
  const std::uint32_t y0 = std::min(a->y, b.y);
  const std::uint32_t x1 = std::max(a->x + a->width, b.x + b.width);
  const std::uint32_t y1 = std::max(a->y + a->height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// A shelf much taller than the glyph would waste the space above it while a
// fresh shelf can still be opened.
bool snug(std::uint32_t shelf_height, std::uint32_t glyph_height) {
  // The subtraction is unsigned, so the shelf must be at least as tall as the glyph; `allocate`
  // tests `fits` first. A 12-pixel glyph accepts shelves up to 16, a 30-pixel one up to 40.
  return shelf_height - glyph_height <= std::max<std::uint32_t>(4, glyph_height / 3);
}

}  // namespace

std::string_view message(AtlasError error) {
  switch (error) {
    case AtlasError::WrongFont: return "the glyph key names another font";
    case AtlasError::GlyphTooLarge: return "the glyph image is larger than an atlas page";
    case AtlasError::RasterFailed: return "the glyph could not be rasterised";
  }
  return "unknown atlas error";
}

GlyphAtlas::GlyphAtlas(std::uint32_t page_size) : page_size_(std::max(page_size, min_page_size)) {
  add_page();
}

void GlyphAtlas::add_page() {
  Page page;
  page.image.size = page_size_;
  page.image.pixels.assign(std::size_t{page_size_} * page_size_, 0);
  page.image.dirty = AtlasRect{0, 0, page_size_, page_size_};
  page.next_shelf_y = padding;
  pages_.push_back(std::move(page));
}

void GlyphAtlas::mark_uploaded(std::size_t index) { pages_.at(index).image.dirty.reset(); }

std::optional<AtlasGlyph> GlyphAtlas::find(const GlyphKey& key) const {
  const auto it = glyphs_.find(key);
  if (it == glyphs_.end()) return std::nullopt;
  return it->second;
}

std::optional<AtlasRect> GlyphAtlas::allocate(Page& page, std::uint32_t width,
                                              std::uint32_t height) {
  const std::uint32_t size = page.image.size;
  auto fits = [&](const Shelf& s) {
    return s.height >= height && s.next_x + width + padding <= size;
  };
  auto lowest = [&](bool snug_only) -> Shelf* {
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves) {
      if (!fits(s) || (snug_only && !snug(s.height, height))) continue;
      if (best == nullptr || s.height < best->height) best = &s;
    }
    return best;
  };

  // Tries the lowest snug shelf, then a new shelf, and last any shelf tall enough, so a loose fit
  // is taken only when no new shelf fits below.
  Shelf* shelf = lowest(true);
  if (shelf == nullptr && page.next_shelf_y + height + padding <= size) {
    page.shelves.push_back(Shelf{page.next_shelf_y, height, padding});
    page.next_shelf_y += height + padding;
    shelf = &page.shelves.back();
  }
  if (shelf == nullptr) shelf = lowest(false);
  if (shelf == nullptr) return std::nullopt;

  const AtlasRect rect{shelf->next_x, shelf->y, width, height};
  shelf->next_x += width + padding;
  return rect;
}

std::expected<AtlasGlyph, AtlasError> GlyphAtlas::glyph(const Font& font, const GlyphKey& key) {
  if (key.font != font.id()) return std::unexpected(AtlasError::WrongFont);
  if (const auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  // Failures are not cached, so a later call with the same key tries again.
  auto bitmap = font.rasterize(key.glyph, key.size(), key.emboldened, key.antialias);
  if (!bitmap) return std::unexpected(AtlasError::RasterFailed);
  AtlasGlyph entry{.page = 0, .rect = {}, .left = bitmap->left, .top = bitmap->top};
  // Inkless glyphs are cached too, without taking up page space.
  if (bitmap->width == 0 || bitmap->height == 0) {
    glyphs_.emplace(key, entry);
    return entry;
  }
  // Leaves room for padding on both sides: a 1024-pixel page takes images up to 1022.
  if (bitmap->width + 2 * padding > page_size_ || bitmap->height + 2 * padding > page_size_) {
    return std::unexpected(AtlasError::GlyphTooLarge);
  }

  std::optional<AtlasRect> rect;
  std::size_t page_index = 0;
  while (page_index < pages_.size()) {
    rect = allocate(pages_[page_index], bitmap->width, bitmap->height);
    if (rect) break;
    ++page_index;
  }
  if (!rect) {
    add_page();
    page_index = pages_.size() - 1;
    rect = allocate(pages_.back(), bitmap->width, bitmap->height);
    if (!rect) return std::unexpected(AtlasError::GlyphTooLarge);
  }

  // Taken only after `add_page`, which may reallocate `pages_` and leave earlier references
  // dangling.
  AtlasPage& page = pages_[page_index].image;
  for (std::uint32_t row = 0; row < rect->height; ++row) {
    std::memcpy(page.pixels.data() + std::size_t{rect->y + row} * page.size + rect->x,
                bitmap->pixels.data() + std::size_t{row} * bitmap->width, bitmap->width);
  }
  page.dirty = unite(page.dirty, *rect);
  entry.page = static_cast<std::uint32_t>(page_index);
  entry.rect = *rect;
  glyphs_.emplace(key, entry);
  return entry;
}

}  // namespace engine::text

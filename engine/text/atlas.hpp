// The glyph atlas: rasterised glyphs packed into 8-bit coverage pages that
// the renderer uploads as single-channel textures. Each glyph image is
// rasterised once per `GlyphKey` and keeps its place for the atlas's life;
// pages are added, never moved or repacked, so a rectangle handed out stays
// valid. Images are packed on shelves with one empty pixel between them (and
// around the page edge), so filtered sampling never bleeds between glyphs.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/font.hpp"
#include "engine/text/glyph_key.hpp"

namespace engine::text {

/// A rectangle of pixels in an atlas page (origin top left).
struct AtlasRect {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend constexpr bool operator==(const AtlasRect&, const AtlasRect&) = default;
};

/// Where a glyph's image lies and how it sits on the pen position.
struct AtlasGlyph {
  std::uint32_t page = 0;
  /// Empty (0 x 0) for glyphs with no ink, such as spaces: draw nothing.
  AtlasRect rect;
  /// From the pen position to the image's left edge.
  std::int32_t left = 0;
  /// From the baseline up to the image's top row.
  std::int32_t top = 0;
  friend constexpr bool operator==(const AtlasGlyph&, const AtlasGlyph&) = default;
};

/// One square page of 8-bit coverage, row-major, `size` x `size`.
struct AtlasPage {
  std::uint32_t size = 0;
  std::vector<std::uint8_t> pixels;
  /// The part written since the renderer last called `GlyphAtlas::mark_uploaded`
  /// (a new page is dirty as a whole).
  std::optional<AtlasRect> dirty;
};

/// Why a glyph could not be put in the atlas; each value has one fixed message.
enum class AtlasError {
  WrongFont,
  GlyphTooLarge,
  RasterFailed,
};

/// The fixed message of `error`.
std::string_view message(AtlasError error);

/// Caches glyph images by key and packs them into pages.
class GlyphAtlas {
 public:
  /// Pages are `page_size` pixels square (at least 16).
  explicit GlyphAtlas(std::uint32_t page_size = 1024);

  /// The glyph's place in the atlas, rasterising it with `font` the first
  /// time. `font` must be the font the key names.
  std::expected<AtlasGlyph, AtlasError> glyph(const Font& font, const GlyphKey& key);
  /// The glyph's place if it is already cached.
  std::optional<AtlasGlyph> find(const GlyphKey& key) const;

  std::size_t page_count() const { return pages_.size(); }
  const AtlasPage& page(std::size_t index) const { return pages_.at(index).image; }
  /// Clears the page's dirty rectangle once its pixels are on the GPU.
  void mark_uploaded(std::size_t index);

 private:
  struct Shelf {
    std::uint32_t y = 0;
    std::uint32_t height = 0;
    std::uint32_t next_x = 0;
  };
  struct Page {
    AtlasPage image;
    std::vector<Shelf> shelves;
    std::uint32_t next_shelf_y = 0;
  };

  std::optional<AtlasRect> allocate(Page& page, std::uint32_t width, std::uint32_t height);
  void add_page();

  std::uint32_t page_size_;
  std::vector<Page> pages_;
  std::unordered_map<GlyphKey, AtlasGlyph> glyphs_;
};

}  // namespace engine::text

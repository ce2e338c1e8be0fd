// The fonts of the app and their glyph images, shared by everything that
// draws text (world-space text, the UI tree). Fonts are made from loaded font
// assets on first use and kept by asset id until the asset is freed; glyph
// images live in one `GlyphAtlas` whose pages the renderer uploads. Used on
// the frame loop's thread only, like the fonts inside it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <engine/assets/handle.hpp>
#include <engine/assets/loader.hpp>
#include <engine/text/atlas.hpp>
#include <engine/text/font.hpp>

namespace engine::assets {
class AssetServer;
}

namespace engine::text {

/// Whether a font can be used yet.
enum class FontStatus {
  /// `font` is set.
  Ready,
  /// The font file is still being read; ask again next frame.
  Loading,
  /// The file failed to load or is no usable font (logged once); texts in it
  /// draw nothing.
  Unusable,
};

struct FontLookup {
  FontStatus status = FontStatus::Unusable;
  std::shared_ptr<const Font> font;
};

/// The shared fonts and glyph atlas (a resource).
class FontAtlas {
 public:
  explicit FontAtlas(std::uint32_t page_size = 1024) : glyphs_(page_size) {}

  /// The font of `handle`: the built-in default font for an empty handle,
  /// else the font made from the loaded asset (made once). `server` is the
  /// server the handle came from; without one a named font counts as loading.
  FontLookup font(const assets::AssetServer* server,
                  const assets::Handle<assets::FontData>& handle);

  /// Forgets the font made from asset `id` (its last handle went).
  void forget(assets::AssetId id) { fonts_.erase(id); }

  GlyphAtlas& glyphs() { return glyphs_; }
  const GlyphAtlas& glyphs() const { return glyphs_; }

 private:
  GlyphAtlas glyphs_;
  // Null for an asset that is no usable font.
  std::unordered_map<assets::AssetId, std::shared_ptr<const Font>> fonts_;
};

}  // namespace engine::text

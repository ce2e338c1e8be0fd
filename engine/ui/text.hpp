// Text nodes and how the UI measures them. `UiText` is a node's text
// content; `UiFonts` turns font handles into the layout's small font ids and
// into loaded faces; `UiTextMeasurer` is the resource the layout pass
// measures through (the font measurer below in the app, a fixed-width one in
// tests). Sizes are logical pixels in components, physical in measurements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <engine/assets/handle.hpp>
#include <engine/assets/loader.hpp>
#include <engine/text/font.hpp>
#include <engine/text/style.hpp>
#include <engine/ui/measure.hpp>
#include <engine/ui/node.hpp>

namespace engine::assets {
class AssetServer;
}
namespace engine::text {
class FontAtlas;
}

namespace engine::ui {

/// Text content of a node: lines break at "\n" and, with `TextWrap::Word`,
/// at spaces to fit the node's content width.
struct UiText {
  std::string text{};
  /// The face; an empty handle means the engine's default font.
  assets::Handle<assets::FontData> font{};
  /// Logical pixels.
  float size = 16;
  text::FontWeight weight = text::FontWeight::Normal;
  Color color = Color::white();
  text::Justify justify = text::Justify::Left;
  TextWrap wrap = TextWrap::Word;
  /// Off draws hard 1-bit glyphs.
  bool antialias = true;
};

namespace detail {
struct FontTable;
}

/// The fonts of the UI: a small id per font handle for the layout, and the
/// face of each id once its bytes have arrived. Faces come from the app's
/// shared `text::FontAtlas` when there is one, so UI text and world text
/// share fonts and glyph images. Id 0 is the default font. Holds the
/// handles it has seen, so their fonts stay loaded.
class UiFonts {
 public:
  UiFonts();

  /// The id of `handle`'s font (0 for an empty handle), assigned on first use.
  FontId id(const assets::Handle<assets::FontData>& handle);
  /// The face of `id`: the default font for 0, null while the font has not
  /// loaded, failed to load or is unknown.
  std::shared_ptr<const text::Font> face(FontId id) const;
  /// The face to measure `id` with: its own once loaded, else the default font.
  std::shared_ptr<const text::Font> measuring_face(FontId id) const;
  /// Takes the faces of the fonts whose bytes have arrived from `atlas` (a
  /// private one when null). Returns whether any face became ready (texts in
  /// it must be measured again).
  bool load_arrived(const assets::AssetServer* server, text::FontAtlas* atlas);

  /// The table shared with measurers made from this registry.
  const std::shared_ptr<detail::FontTable>& table() const { return table_; }

 private:
  std::shared_ptr<detail::FontTable> table_;
};

/// A measurer over the real fonts (FreeType and HarfBuzz), with a cache of
/// answers keyed by text, style, width and scale: shaping is the costly part
/// of a layout, and most texts are measured again unchanged frame after
/// frame. The cache forgets answers unused since the previous sweep once it
/// grows past its limit.
class FontMeasurer final : public TextMeasurer {
 public:
  explicit FontMeasurer(const UiFonts& fonts, std::size_t cache_limit = 8192);
  Size measure(std::string_view text, const TextStyle& style, float max_width,
               float scale) override;

  std::size_t cached() const { return cache_.size(); }

 private:
  // The question without its text, and a key that owns or views the text:
  // look-ups view, so a hit allocates nothing.
  struct Params {
    text::FontId font = 0;
    std::uint16_t weight = 0;
    TextWrap wrap = TextWrap::Word;
    float size = 0;
    float max_width = 0;
    float scale = 0;
    Size visible{};
    friend bool operator==(const Params&, const Params&) = default;
  };
  struct Key {
    std::string text;
    Params params;
  };
  struct KeyView {
    std::string_view text;
    Params params;
  };
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(const Key& k) const noexcept {
      return (*this)(KeyView{k.text, k.params});
    }
    std::size_t operator()(const KeyView& k) const noexcept;
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const noexcept {
      return a.params == b.params && std::string_view(a.text) == std::string_view(b.text);
    }
  };
  struct Entry {
    Size size{};
    std::uint32_t used = 0;
  };

  std::shared_ptr<detail::FontTable> table_;
  std::unordered_map<Key, Entry, KeyHash, KeyEqual> cache_;
  std::size_t limit_;
  std::size_t next_sweep_;
  std::uint32_t sweep_ = 0;
};

/// The measurer the layout pass uses. The UI plugin inserts a
/// `FontMeasurer` unless the app put one in first.
struct UiTextMeasurer {
  std::shared_ptr<TextMeasurer> measurer{};
};

/// The engine text style of a text content at `scale` (physical pixels),
/// of which no more than `visible` (physical pixels) can be seen.
text::TextStyle engine_text_style(std::shared_ptr<const text::Font> face, float size,
                                  text::FontWeight weight, TextWrap wrap, text::Justify justify,
                                  bool antialias, float scale,
                                  Size visible = {std::numeric_limits<float>::infinity(),
                                                  std::numeric_limits<float>::infinity()});

}  // namespace engine::ui

// One scalable font face, loaded with FreeType and shaped with HarfBuzz.
// A `Font` owns its face bytes, its FreeType library and its HarfBuzz font;
// the face keeps one active pixel size, switched on demand, so a `Font` must
// be used from one thread at a time (loading may happen on any thread).
// Every font gets a process-unique id that is never reused, so caches keyed
// by it can never hand out glyphs of a font that has since been freed.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace engine::text {

/// Process-unique identity of a loaded font (never 0, never reused).
using FontId = std::uint64_t;
/// A glyph index inside one face; 0 is the face's ".notdef" (missing) glyph.
using GlyphId = std::uint32_t;

/// Font weight on the usual 100–900 scale. Faces are single-weight: weights
/// up to 700 draw the face as it is (so bold text needs the bold face), and
/// weights above 700 draw it emboldened by `embolden_strength` (synthetic
/// extra-bold). Any value is accepted; only the side of 700 matters.
enum class FontWeight : std::uint16_t {
  Normal = 400,
  Bold = 700,
  ExtraBold = 800,
};

/// True when `weight` is drawn as a synthetic emboldening of the face.
constexpr bool is_emboldened(FontWeight weight) { return static_cast<std::uint16_t>(weight) > 700; }

/// How far (in pixels) emboldening thickens glyphs at `size` px: 1/24 em,
/// the ratio FreeType itself uses for synthetic bold. Each emboldened glyph's
/// advance grows by the same amount, so measuring and drawing agree.
constexpr float embolden_strength(float size) { return size / 24.0F; }

/// Smallest and largest pixel sizes a font accepts (sizes outside, zero,
/// negative and non-finite ones are refused with `FontError::BadSize`).
inline constexpr float min_font_size = 1.0F / 64.0F;
inline constexpr float max_font_size = 4096.0F;

/// Why a font operation failed; each value has one fixed message.
enum class FontError {
  FileUnreadable,
  InvalidFont,
  NotScalable,
  BadSize,
  BadGlyph,
  RasterFailed,
};

/// The fixed message of `error`.
std::string_view message(FontError error);

/// Vertical metrics of a face at one pixel size (y grows downwards, so
/// `ascent` and `descent` are both positive distances from the baseline).
struct FaceMetrics {
  float ascent = 0;
  float descent = 0;
  /// Baseline-to-baseline distance the face asks for (ascent + descent + gap).
  float line_height = 0;
};

/// One glyph out of HarfBuzz, in logical (left-to-right) order.
struct ShapedGlyph {
  GlyphId glyph = 0;
  /// Index into the shaped code points of the first character this glyph
  /// stands for (several glyphs can share it; a ligature spans several).
  std::uint32_t cluster = 0;
  float x_advance = 0;
  float x_offset = 0;
  /// Offset from the baseline, y down.
  float y_offset = 0;
};

/// A rasterised glyph: 8-bit coverage, rows top to bottom, no padding.
/// `left` is the distance from the pen position to the bitmap's left edge,
/// `top` the distance from the baseline up to its top row.
struct GlyphBitmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::vector<std::uint8_t> pixels;
};

/// A loaded scalable font face (face 0 of the file).
class Font {
 public:
  /// Reads a TrueType/OpenType file whole and loads it.
  static std::expected<Font, FontError> load_file(const std::filesystem::path& path);
  /// Loads a face from bytes already in memory (kept alive by the font).
  static std::expected<Font, FontError> load_bytes(std::vector<std::uint8_t> bytes);

  Font(Font&&) noexcept;
  Font& operator=(Font&&) noexcept;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font();

  FontId id() const;
  /// The face's glyph for `codepoint`, or 0 when the face has none.
  GlyphId glyph_index(char32_t codepoint) const;
  /// Unhinted vertical metrics at `size` px.
  std::expected<FaceMetrics, FontError> metrics(float size) const;
  /// Shapes one left-to-right run at `size` px, with the kerning and
  /// ligatures the face defines. Clusters index into `text`.
  std::expected<std::vector<ShapedGlyph>, FontError> shape(std::u32string_view text,
                                                           float size) const;
  /// Rasterises `glyph` at `size` px, emboldened or not, with 256-level
  /// anti-aliasing or as a hard 1-bit mask (stored as 0 or 255).
  std::expected<GlyphBitmap, FontError> rasterize(GlyphId glyph, float size, bool embolden,
                                                  bool antialias) const;

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// True for a code point that belongs to the character before it (a
/// combining mark, a joiner or a variation selector): text is never cut
/// in front of one.
bool continues_cluster(char32_t codepoint);

/// Where the built-in default font is read from at run time: DejaVu Sans
/// of Debian's fonts-dejavu-core, which every installation of the client has.
inline constexpr std::string_view default_font_path =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The built-in font for texts that name none, loaded once on first use
/// (thread-safe). Null when the file is missing or broken; that is logged
/// once and such texts then draw nothing.
std::shared_ptr<const Font> default_font();

}  // namespace engine::text

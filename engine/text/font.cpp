/*
 * Opens font data with FreeType, shapes text with HarfBuzz and renders single glyphs to 8-bit
 * coverage. Loading builds one `Impl` holding the bytes, the face and the HarfBuzz objects tied to
 * it. `metrics`, `shape` and `rasterize` each first make their size the active one through
 * `set_size`, then read from the shared face. They are const but change that shared state, so
 * calls on one `Font` must not overlap.
 */
#include "engine/text/font.hpp"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <fstream>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>
#include <spdlog/spdlog.h>

#include <engine/log.hpp>

namespace engine::text {
namespace {

std::atomic<FontId> next_font_id{1};

std::shared_ptr<spdlog::logger> text_log() { return engine::logger("engine::text"); }

// Pixel size in FreeType's 26.6 fixed point, or nothing when out of range.
std::optional<FT_F26Dot6> to_26_6(float size) {
  if (!std::isfinite(size) || size < min_font_size || size > max_font_size) return std::nullopt;
  // Rounds to the nearest 1/64 pixel, so 12.5 becomes 800.
  return static_cast<FT_F26Dot6>(std::lround(size * 64.0F));
}

// Writes tightly packed rows, top row first, one byte per pixel, whatever the row padding or bit
// depth of the source. With no rows the loop never touches the source buffer.
void copy_bitmap(const FT_Bitmap& src, GlyphBitmap& out) {
  out.width = src.width;
  out.height = src.rows;
  out.pixels.assign(std::size_t{src.width} * src.rows, 0);
  const auto stride = static_cast<std::ptrdiff_t>(src.pitch);
  for (unsigned row = 0; row < src.rows; ++row) {
    // A negative pitch means the rows are stored bottom-up.
    const unsigned src_row = stride >= 0 ? row : src.rows - 1 - row;
    const unsigned char* line =
        src.buffer + static_cast<std::ptrdiff_t>(src_row) * std::abs(stride);
    std::uint8_t* dst = out.pixels.data() + std::size_t{row} * src.width;
    if (src.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (unsigned x = 0; x < src.width; ++x) {
        // The leftmost pixel is the high bit of its byte: x = 10 reads byte 1 with mask 0x20. Set
        // bits become full coverage, so both modes share one format.
        dst[x] = (line[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
      }
    } else {
      std::copy(line, line + src.width, dst);
    }
  }
}

}  // namespace

std::string_view message(FontError error) {
  switch (error) {
    case FontError::FileUnreadable: return "the font file could not be read";
    case FontError::InvalidFont: return "the data is not a font FreeType can open";
    case FontError::NotScalable: return "the font has no scalable outlines";
    case FontError::BadSize: return "the font size is not a usable pixel size";
    case FontError::BadGlyph: return "the glyph index is outside the font";
    case FontError::RasterFailed: return "the glyph could not be rasterised";
  }
  return "unknown font error";
}

// Lives on the heap behind `Font`'s pointer, so moving a `Font` leaves the addresses that FreeType
// and HarfBuzz hold unchanged.
struct Font::Impl {
  FontId id = 0;
  std::vector<std::uint8_t> bytes;  // FreeType reads the face from here for the font's life
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* hb_font = nullptr;
  hb_buffer_t* buffer = nullptr;
  std::vector<hb_codepoint_t> scratch;
  FT_F26Dot6 current_size = 0;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // Goes from dependent to owner: the HarfBuzz font uses the face, and the face belongs to the
  // library. `bytes` is destroyed after this body, so it outlasts the face. The null checks let a
  // load that failed halfway clean up here as well.
  ~Impl() {
    if (buffer != nullptr) hb_buffer_destroy(buffer);
    if (hb_font != nullptr) hb_font_destroy(hb_font);  // drops its reference on the face
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }

  std::expected<void, FontError> set_size(float size) {
    const auto size_26_6 = to_26_6(size);
    if (!size_26_6) return std::unexpected(FontError::BadSize);
    // Compared in fixed point, so sizes that round to the same 1/64 pixel, such as 16.0 and
    // 16.005, cost no change.
    if (*size_26_6 == current_size) return {};
    if (FT_Set_Char_Size(face, 0, *size_26_6, 72, 72) != 0) {
      return std::unexpected(FontError::BadSize);
    }
    // Recorded only after FreeType accepted the size, so a refused size is not mistaken for the
    // active one later.
    current_size = *size_26_6;
    hb_ft_font_changed(hb_font);  // HarfBuzz caches the scale and advances of the old size
    return {};
  }

  // Face units to pixels at the active size, with the scale FreeType chose
  // (which may round to whole pixels per em when the face asks for it).
  float scale_y(FT_Short units) const {
    // `y_scale` is a 16.16 factor from face units to 1/64 pixels, hence the two divisions. With
    // 1000 units per em at 16 pixels it stands for 1.024, so 800 units give 12.8 pixels.
    return static_cast<float>(static_cast<double>(units) *
                              (static_cast<double>(face->size->metrics.y_scale) / 65536.0) / 64.0);
  }
};

// The special members are defined here because destroying the `unique_ptr` needs the complete
// `Impl`.
Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

std::expected<Font, FontError> Font::load_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(FontError::FileUnreadable);
  in.seekg(0, std::ios::end);
  // The end position is the file's length, or -1 on failure. An empty file passes the read and is
  // then refused by `load_bytes` as `InvalidFont`.
  const std::streamoff length = in.tellg();
  if (length < 0) return std::unexpected(FontError::FileUnreadable);
  in.seekg(0, std::ios::beg);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) {
    return std::unexpected(FontError::FileUnreadable);
  }
  return load_bytes(std::move(bytes));
}

std::expected<Font, FontError> Font::load_bytes(std::vector<std::uint8_t> bytes) {
  // The length is handed to FreeType as an `FT_Long`, so it has to fit a long.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(LONG_MAX)) {
    return std::unexpected(FontError::InvalidFont);
  }
  auto impl = std::make_unique<Impl>();
  // Moved into place before the face is opened, because the face keeps pointing into this vector;
  // `bytes` must not be resized or replaced afterwards.
  impl->bytes = std::move(bytes);
  if (FT_Init_FreeType(&impl->library) != 0) return std::unexpected(FontError::InvalidFont);
  if (FT_New_Memory_Face(impl->library, impl->bytes.data(),
                         static_cast<FT_Long>(impl->bytes.size()), 0, &impl->face) != 0) {
    // Keeps the destructor from releasing a face that was never opened.
    impl->face = nullptr;
    return std::unexpected(FontError::InvalidFont);
  }
  if (!FT_IS_SCALABLE(impl->face)) return std::unexpected(FontError::NotScalable);
  // HarfBuzz needs an active size before it reads the face's scale.
  if (FT_Set_Char_Size(impl->face, 0, 16 * 64, 72, 72) != 0) {
    return std::unexpected(FontError::InvalidFont);
  }
  // Matches the size just set, so a first request for 16 pixels needs no change.
  impl->current_size = 16 * 64;
  // Takes its own reference on the face, which the destructor gives back separately from
  // `FT_Done_Face`.
  impl->hb_font = hb_ft_font_create_referenced(impl->face);
  impl->buffer = hb_buffer_create();
  if (!hb_buffer_allocation_successful(impl->buffer)) {
    return std::unexpected(FontError::InvalidFont);
  }
  // Comes last, so a failed load uses up no id. Relaxed order is enough because only the
  // uniqueness of the number matters.
  impl->id = next_font_id.fetch_add(1, std::memory_order_relaxed);
  return Font(std::move(impl));
}

FontId Font::id() const { return impl_->id; }

GlyphId Font::glyph_index(char32_t codepoint) const {
  return FT_Get_Char_Index(impl_->face, codepoint);
}

std::expected<FaceMetrics, FontError> Font::metrics(float size) const {
  if (auto sized = impl_->set_size(size); !sized) return std::unexpected(sized.error());
  const FT_Face face = impl_->face;
  FaceMetrics m;
  m.ascent = impl_->scale_y(face->ascender);
  // FreeType gives the descender as negative below the baseline; the sign is turned so that
  // `descent` is a positive distance, as the fallback sum for the line height expects.
  m.descent = -impl_->scale_y(face->descender);
  m.line_height = face->height > 0 ? impl_->scale_y(face->height) : m.ascent + m.descent;
  return m;
}

std::expected<std::vector<ShapedGlyph>, FontError> Font::shape(std::u32string_view text,
                                                               float size) const {
  if (auto sized = impl_->set_size(size); !sized) return std::unexpected(sized.error());
  std::vector<ShapedGlyph> out;
  if (text.empty()) return out;
  // HarfBuzz takes the length as an int, so longer text is refused before the casts below.
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected(FontError::BadGlyph);

  // Copies the text into HarfBuzz's code point type; `scratch` and the buffer are kept between
  // calls to reuse their memory.
  impl_->scratch.assign(text.begin(), text.end());
  hb_buffer_t* buffer = impl_->buffer;
  hb_buffer_clear_contents(buffer);
  // HarfBuzz checks each code point and substitutes U+FFFD for invalid ones.
  hb_buffer_add_codepoints(buffer, impl_->scratch.data(), static_cast<int>(text.size()), 0,
                           static_cast<int>(text.size()));
  // Line breaking walks glyphs in logical order, so runs are always shaped
  // left to right; the script and language are still guessed for shaping.
  hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
  // Fills in only properties still unset, so the direction set above stays.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(impl_->hb_font, buffer, nullptr, 0);

  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  out.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, `codepoint` holds a glyph index, no longer a character. `cluster` is an index
    // into `text`, and several glyphs may share one. Positions are in 1/64 pixel, so an advance of
    // 640 is 10 pixels; HarfBuzz's y points up, hence the negated offset.
    out.push_back(ShapedGlyph{
        .glyph = infos[i].codepoint,
        .cluster = infos[i].cluster,
        .x_advance = static_cast<float>(positions[i].x_advance) / 64.0F,
        .x_offset = static_cast<float>(positions[i].x_offset) / 64.0F,
        .y_offset = -static_cast<float>(positions[i].y_offset) / 64.0F,
    });
  }
  return out;
}

std::expected<GlyphBitmap, FontError> Font::rasterize(GlyphId glyph, float size, bool embolden,
                                                      bool antialias) const {
  const FT_Face face = impl_->face;
  if (glyph >= static_cast<GlyphId>(face->num_glyphs)) return std::unexpected(FontError::BadGlyph);
  if (auto sized = impl_->set_size(size); !sized) return std::unexpected(sized.error());
  // Light hinting snaps only vertically, which keeps anti-aliased shapes in
  // step with the unhinted advances used for layout; a 1-bit mask needs the
  // face's full hinting to stay legible.
  const FT_Int32 flags =
      FT_LOAD_NO_BITMAP | (antialias ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face, glyph, flags) != 0) return std::unexpected(FontError::RasterFailed);
  FT_GlyphSlot slot = face->glyph;
  // Has to come before rendering, which replaces the outline in the slot with a bitmap.
  if (embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    const auto strength = static_cast<FT_Pos>(std::lround(embolden_strength(size) * 64.0F));
    if (FT_Outline_Embolden(&slot->outline, strength) != 0) {
      return std::unexpected(FontError::RasterFailed);
    }
  }
  if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
    return std::unexpected(FontError::RasterFailed);
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  // An empty bitmap passes whatever its pixel mode, since there is nothing to convert; other modes
  // would be misread by `copy_bitmap`.
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO &&
      bitmap.rows * bitmap.width != 0) {
    return std::unexpected(FontError::RasterFailed);
  }
  GlyphBitmap out;
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  // The slot's bitmap belongs to the face and is overwritten by the next glyph load, so the pixels
  // are copied out.
  copy_bitmap(bitmap, out);
  return out;
}

// Tells whether a code point attaches to the one before it: U+0301, a combining accent, does,
// while a plain letter does not. The zero-width joiner is tested by value because its general
// category is not a mark.
bool continues_cluster(char32_t codepoint) {
  if (codepoint == U'\u200D' || (codepoint >= U'\uFE00' && codepoint <= U'\uFE0F')) return true;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), codepoint)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
    default: return false;
  }
}

std::shared_ptr<const Font> default_font() {
  // Loaded on the first call and kept. A failure is kept as well: it is logged once and each later
  // call returns null again, so callers must check.
  static const std::shared_ptr<const Font> font = []() -> std::shared_ptr<const Font> {
    auto loaded = Font::load_file(std::filesystem::path(default_font_path));
    if (!loaded) {
      text_log()->error("default font {} unavailable: {}", default_font_path,
                        message(loaded.error()));
      return nullptr;
    }
    return std::make_shared<const Font>(std::move(*loaded));
  }();
  return font;
}

}  // namespace engine::text

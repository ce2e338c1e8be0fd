#include "engine/text/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/utf8.hpp"

namespace engine::text {
namespace {

// Widths are float sums; a text measured unbounded and then laid out in a
// box of exactly its measured width must not wrap.
constexpr float width_tolerance = 1.0F / 256.0F;

// A run of shaped glyphs that forms one line: [begin, end) are placed.
struct LineSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  float width = 0;
};

std::optional<float> usable_width(std::optional<float> max_width) {
  if (!max_width || std::isnan(*max_width) || *max_width == INFINITY) return std::nullopt;
  return std::max(*max_width, 0.0F);
}

// Greedy breaking of one shaped paragraph. `extra` is added to every
// advance (emboldening widens each glyph).
std::vector<LineSpan> break_paragraph(const std::vector<ShapedGlyph>& glyphs,
                                      std::u32string_view paragraph, float extra,
                                      std::optional<float> max_width) {
  const std::size_t n = glyphs.size();
  auto advance = [&](std::size_t i) { return glyphs[i].x_advance + extra; };
  auto is_space = [&](std::size_t i) {
    return glyphs[i].cluster < paragraph.size() && paragraph[glyphs[i].cluster] == U' ';
  };

  std::vector<LineSpan> spans;
  if (!max_width) {
    float width = 0;
    for (std::size_t i = 0; i < n; ++i) width += advance(i);
    spans.push_back({0, n, width});
    return spans;
  }
  const float limit = *max_width + width_tolerance;

  std::size_t line_begin = 0;
  std::size_t content_end = 0;  // end of the last word placed on the line
  float pen = 0;                // advance so far, spaces included
  float content_width = 0;      // advance up to content_end
  auto has_content = [&] { return content_end > line_begin; };
  auto finish_line = [&](std::size_t next) {
    // Spaces between the last word and the break hang and are dropped.
    spans.push_back({line_begin, content_end, content_width});
    line_begin = content_end = next;
    pen = content_width = 0;
  };
  auto place = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k) pen += advance(k);
    content_end = to;
    content_width = pen;
  };

  std::size_t i = 0;
  while (i < n) {
    if (is_space(i)) {
      pen += advance(i);
      ++i;
      continue;
    }
    std::size_t word_end = i;
    float word_width = 0;
    while (word_end < n && !is_space(word_end)) word_width += advance(word_end++);

    if (pen + word_width <= limit) {
      place(i, word_end);
      i = word_end;
      continue;
    }
    if (has_content()) {
      finish_line(i);
      if (word_width <= limit) {
        place(i, word_end);
        i = word_end;
        continue;
      }
    }
    // The word is wider than a whole line: break it between clusters, so a
    // base character never parts from its marks.
    while (i < word_end) {
      std::size_t cluster_end = i + 1;
      while (cluster_end < word_end && glyphs[cluster_end].cluster == glyphs[i].cluster) {
        ++cluster_end;
      }
      float cluster_width = 0;
      for (std::size_t k = i; k < cluster_end; ++k) cluster_width += advance(k);
      if (pen + cluster_width > limit && has_content()) finish_line(i);
      place(i, cluster_end);
      i = cluster_end;
    }
  }
  // The last line keeps its trailing spaces: they were typed before the end
  // of the paragraph, not at a wrap.
  spans.push_back({line_begin, n, pen});
  return spans;
}

// How many lines can start above `visible_height`: at least one.
std::size_t lines_within(std::optional<float> visible_height, float line_height) {
  constexpr std::size_t all = std::numeric_limits<std::size_t>::max();
  const std::optional<float> height = usable_width(visible_height);
  if (!height || !(line_height > 0)) return all;
  const double lines = std::ceil(static_cast<double>(*height) / line_height);
  if (lines >= static_cast<double>(all) / 2) return all;
  return std::max<std::size_t>(1, static_cast<std::size_t>(lines));
}

// What of a paragraph can be seen: its first `lines` lines, each up to
// `width` of advance.
struct Bounds {
  std::size_t lines = 0;
  std::optional<float> width;
};

// Paragraphs longer than this are shaped piece by piece when only part of
// them can be seen; shorter ones are shaped whole.
constexpr std::size_t shaping_piece = 1024;

// Where to end a piece of `paragraph` near `target`: after a space close
// before it, so that no word is cut; else at `target`, moved on past marks
// that belong to the character before.
std::size_t piece_end(std::u32string_view paragraph, std::size_t target) {
  if (target >= paragraph.size()) return paragraph.size();
  constexpr std::size_t look_back = 64;
  for (std::size_t i = target; i > target - look_back && i > 1; --i) {
    if (paragraph[i - 1] == U' ') return i;
  }
  std::size_t end = target;
  while (end < paragraph.size() && end < target + look_back && continues_cluster(paragraph[end]))
    ++end;
  return end;
}

// Shapes `paragraph` into `shaped` and breaks it into lines. A paragraph
// only part of which can be seen is shaped in growing pieces until the
// lines that can be seen are settled: a line is final once a later one has
// begun, and a line past the visible width takes nothing that shows.
std::optional<std::vector<LineSpan>> shape_and_break(const Font& font, float size,
                                                     std::u32string_view paragraph, float extra,
                                                     std::optional<float> wrap_width,
                                                     const Bounds& bounds,
                                                     std::vector<ShapedGlyph>& shaped) {
  const bool bounded = bounds.width || bounds.lines != std::numeric_limits<std::size_t>::max();
  if (!bounded || paragraph.size() <= shaping_piece) {
    auto glyphs = font.shape(paragraph, size);
    if (!glyphs) return std::nullopt;
    shaped = std::move(*glyphs);
    return break_paragraph(shaped, paragraph, extra, wrap_width);
  }
  shaped.clear();
  std::size_t done = 0;
  std::size_t piece = shaping_piece;
  for (;;) {
    const std::size_t end = piece_end(paragraph, done + piece);
    auto glyphs = font.shape(paragraph.substr(done, end - done), size);
    if (!glyphs) return std::nullopt;
    for (ShapedGlyph& g : *glyphs) g.cluster += static_cast<std::uint32_t>(done);
    shaped.insert(shaped.end(), glyphs->begin(), glyphs->end());
    done = end;
    auto spans = break_paragraph(shaped, paragraph, extra, wrap_width);
    if (done == paragraph.size()) return spans;
    const bool past_width = bounds.width && spans.back().width >= *bounds.width &&
                            (!wrap_width || spans.size() >= bounds.lines);
    if (spans.size() > bounds.lines || past_width) return spans;
    // Growing pieces keep the breaking of what was shaped linear overall.
    piece *= 2;
  }
}

}  // namespace

TextLayout layout_text(std::string_view text, const TextStyle& style,
                       std::optional<float> max_width) {
  TextLayout out;
  out.font = style.font ? style.font : default_font();
  if (!out.font || text.empty()) return out;
  const Font& font = *out.font;
  const auto metrics = font.metrics(style.size);
  if (!metrics) return out;

  const bool usable_override =
      style.line_height && std::isfinite(*style.line_height) && *style.line_height >= 0;
  const float line_height = usable_override ? *style.line_height : metrics->line_height;
  // Half the leading goes above the face's ascent, half below its descent.
  const float baseline_offset =
      (line_height - (metrics->ascent + metrics->descent)) / 2.0F + metrics->ascent;
  const float extra = is_emboldened(style.weight) ? embolden_strength(style.size) : 0.0F;
  const std::optional<float> box_width = usable_width(max_width);
  const std::optional<float> visible_width = usable_width(style.visible_width);
  // A wrapping text never runs wider than can be seen: it wraps there, box
  // or no box, so that its size answers the same for any box that holds it.
  std::optional<float> wrap_width;
  if (style.line_break == LineBreak::WordWrap) {
    wrap_width = box_width;
    if (visible_width && (!wrap_width || *visible_width < *wrap_width)) wrap_width = visible_width;
  }
  const std::size_t line_limit = lines_within(style.visible_height, line_height);

  const GlyphKey key_base = GlyphKey::make(font.id(), 0, style.size, style.weight, style.antialias);
  const std::u32string codepoints = decode_utf8_lossy(text);
  std::u32string_view rest = codepoints;
  std::vector<ShapedGlyph> shaped;
  while (out.lines.size() < line_limit) {
    const std::size_t newline = rest.find(U'\n');
    const std::u32string_view paragraph = rest.substr(0, newline);
    const Bounds bounds{line_limit - out.lines.size(), visible_width};
    const auto spans =
        shape_and_break(font, style.size, paragraph, extra, wrap_width, bounds, shaped);
    if (!spans) return TextLayout{out.font, {}, {}, {}};

    for (const LineSpan& span : *spans) {
      if (out.lines.size() >= line_limit) break;
      LineInfo line;
      line.top = static_cast<float>(out.lines.size()) * line_height;
      line.baseline = line.top + baseline_offset;
      line.width = span.width;
      line.height = line_height;
      line.first_glyph = static_cast<std::uint32_t>(out.glyphs.size());
      const auto line_index = static_cast<std::uint32_t>(out.lines.size());
      float pen = 0;
      for (std::size_t k = span.begin; k < span.end; ++k) {
        // Past what can be seen the line ends; its width is what is kept.
        if (visible_width && pen >= *visible_width) {
          line.width = pen;
          break;
        }
        const ShapedGlyph& g = shaped[k];
        GlyphKey key = key_base;
        key.glyph = g.glyph;
        out.glyphs.push_back(PositionedGlyph{
            .key = key,
            .x = pen + g.x_offset,
            .y = line.baseline + g.y_offset,
            .line = line_index,
        });
        pen += g.x_advance + extra;
      }
      line.glyph_count = static_cast<std::uint32_t>(out.glyphs.size()) - line.first_glyph;
      out.size.width = std::max(out.size.width, line.width);
      out.lines.push_back(line);
    }
    if (newline == std::u32string_view::npos) break;
    rest.remove_prefix(newline + 1);
  }
  out.size.height = static_cast<float>(out.lines.size()) * line_height;

  // Justify once the widest line is known: it is the box when none is given.
  const float reference = box_width.value_or(out.size.width);
  for (LineInfo& line : out.lines) {
    const float slack = reference - line.width;
    line.x = style.justify == Justify::Left     ? 0.0F
             : style.justify == Justify::Center ? slack / 2.0F
                                                : slack;
    for (std::uint32_t k = 0; k < line.glyph_count; ++k)
      out.glyphs[line.first_glyph + k].x += line.x;
  }
  return out;
}

}  // namespace engine::text

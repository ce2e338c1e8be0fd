#include <text_outline/extract.hpp>

#include <cmath>
#include <cstdint>
#include <optional>

#include <engine/ecs/query.hpp>
#include <engine/render/collect.hpp>
#include <engine/render/components.hpp>
#include <engine/text/font_atlas.hpp>

namespace text_outline {

namespace render = engine::render;
namespace ui = engine::ui;

int rim_pixels(float width, float scale_factor) {
  // std::round takes halves away from zero; NaN fails the comparison.
  const float w = std::round(width * scale_factor);
  if (!(w > 0.0f)) return 0;
  // A rim wider than any screen draws the same as a screen-wide one.
  return w < 65536.0f ? static_cast<int>(w) : 65536;
}

render::Color rim_color(const TextOutline& outline, float text_alpha) {
  render::Color c = outline.color;
  c.a *= text_alpha;
  return c;
}

std::array<std::array<int, 2>, 4> rim_offsets(int w) {
  return {{{w, 0}, {-w, 0}, {0, w}, {0, -w}}};
}

void extract_text2d_outlines(render::ExtractContext& ctx) {
  for (auto [text, layout, outline, t, visibility, layers] :
       ctx.world
           .query<const render::Text2d, const render::Text2dLayout, const TextOutline,
                  const engine::GlobalTransform, engine::Opt<const engine::InheritedVisibility>,
                  engine::Opt<const render::RenderLayers>>()) {
    if ((visibility && !visibility->visible) || layout.glyphs.empty() || !(layout.raster_scale > 0))
      continue;
    const int w = rim_pixels(outline.width, layout.raster_scale);
    if (w == 0) continue;
    const render::Color color = rim_color(outline, text.color.a);
    const render::RenderLayers on = layers ? *layers : render::RenderLayers{};
    // The layout's units are raster pixels divided by its scale.
    const float unit = 1.0f / layout.raster_scale;
    for (const auto& [dx, dy] : rim_offsets(w)) {
      const render::Vec2 shift{static_cast<float>(dx) * unit, static_cast<float>(dy) * unit};
      for (const render::GlyphQuad& q : layout.glyphs) {
        // Consecutive copies on one page are drawn as one batch.
        if (q.page >= ctx.glyph_pages.size() || ctx.glyph_pages[q.page] == nullptr) continue;
        render::Drawable d = render::text_glyph(q, t, shift);
        d.color = color;
        d.layers = on;
        d.texture = ctx.glyph_pages[q.page];
        ctx.draws.push(d);
      }
    }
  }
}

namespace {

// A glyph of the text resolved in the atlas: its page, its image's
// rectangle there and where the text's own copy is drawn.
struct PlacedGlyph {
  std::uint32_t page = 0;
  engine::text::AtlasRect atlas;
  float x = 0;
  float y = 0;
};

}  // namespace

void extract_ui_text_outlines(engine::World& world, const ui::UiTextView& text,
                              std::vector<ui::UiDrawItem>& items) {
  const auto* outline = world.get<TextOutline>(text.entity);
  if (!outline || !text.layout.font || text.layout.glyphs.empty()) return;
  const int w = rim_pixels(outline->width, text.scale_factor);
  if (w == 0) return;
  auto fonts = world.resource_mut<engine::text::FontAtlas>();
  if (!fonts) return;
  // Glyphs enter the atlas here as the text itself would put them; nothing
  // watches the atlas for changes.
  engine::text::GlyphAtlas& atlas = fonts.bypass().glyphs();

  // Placed as the UI pass places the text's own glyphs.
  std::vector<PlacedGlyph> glyphs;
  glyphs.reserve(text.layout.glyphs.size());
  for (const engine::text::PositionedGlyph& g : text.layout.glyphs) {
    auto placed = atlas.glyph(*text.layout.font, g.key);
    if (!placed || placed->rect.width == 0 || placed->rect.height == 0) continue;
    glyphs.push_back({placed->page, placed->rect,
                      text.origin.x + std::round(g.x) + static_cast<float>(placed->left),
                      text.origin.y + std::round(g.y) - static_cast<float>(placed->top)});
  }
  if (glyphs.empty()) return;

  const render::Color color = rim_color(*outline, text.color.a);
  for (const auto& [dx, dy] : rim_offsets(w)) {
    ui::UiGlyphQuads* run = nullptr;
    for (const PlacedGlyph& g : glyphs) {
      if (!run || run->page != g.page) {
        items.push_back({text.entity, text.node.render_layer, text.node.clip,
                         ui::UiGlyphQuads{g.page, color, {}}});
        run = &std::get<ui::UiGlyphQuads>(items.back().primitive);
      }
      const float x = g.x + static_cast<float>(dx);
      const float y = g.y + static_cast<float>(dy);
      run->quads.push_back(
          {{{x, y},
            {x + static_cast<float>(g.atlas.width), y + static_cast<float>(g.atlas.height)}},
           g.atlas});
    }
  }
}

}  // namespace text_outline

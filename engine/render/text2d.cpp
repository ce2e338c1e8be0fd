/*
 * Turns changed text into textured quads, one entity at a time. The system picks the stale layouts
 * and asks the font atlas for a font; the layout function then lays the text out in raster pixels,
 * fetches each glyph's place in the atlas and divides by the scale to get entity units. Until the
 * font arrives, an empty layout marked as waiting keeps the entity coming back.
 */
#include <engine/render/text2d.hpp>

#include <cmath>
#include <utility>

#include <engine/assets/server.hpp>
#include <engine/ecs/query.hpp>
#include <engine/text/layout.hpp>
#include <engine/window/plugin.hpp>

namespace engine::render {

Text2dLayout lay_out_text2d(const Text2d& text, const std::shared_ptr<const text::Font>& font,
                            float raster_scale, text::GlyphAtlas& atlas,
                            std::optional<Vec2> visible) {
  Text2dLayout out;
  out.raster_scale = raster_scale;
  // Written as a negated comparison so that a NaN scale is refused too, before anything is divided
  // by it.
  if (!font || !(raster_scale > 0)) return out;
  const float s = raster_scale;

  text::TextStyle style;
  style.font = font;
  style.size = text.size * s;
  style.antialias = text.antialias;
  style.justify = text.justify;
  style.line_break = text.line_break;
  if (text.line_height) style.line_height = *text.line_height * s;
  if (visible) {
    style.visible_width = visible->x;
    style.visible_height = visible->y;
  }
  // A bounds width that is no number bounds nothing (the text lays out
  // unbounded) rather than throwing every glyph to infinity.
  std::optional<float> box_width;
  if (text.bounds_width && std::isfinite(*text.bounds_width)) box_width = *text.bounds_width * s;
  const text::TextLayout laid = text::layout_text(text.text, style, box_width);

  // The box in raster pixels, its top-left corner snapped to a whole pixel
  // of the entity's origin.
  const float width_px = box_width ? std::max(*box_width, 0.0f) : laid.size.width;
  const float height_px = laid.size.height;
  // A bounded text is anchored by its box, not by its lines. With a centre anchor and a width of
  // 101 pixels, -50.5 rounds to -51; a height of 20 puts the top edge at +10, as y points up here.
  const float left_px = std::round(-text.anchor.x * width_px);
  const float top_px = std::round((1.0f - text.anchor.y) * height_px);
  out.size = {width_px / s, height_px / s};

  out.glyphs.reserve(laid.glyphs.size());
  for (const text::PositionedGlyph& g : laid.glyphs) {
    auto placed = atlas.glyph(*laid.font, g.key);
    if (!placed || placed->rect.width == 0 || placed->rect.height == 0) continue;
    const text::AtlasRect& r = placed->rect;
    const float page = static_cast<float>(atlas.page(placed->page).size);
    const float x_px = left_px + std::round(g.x) + static_cast<float>(placed->left);
    // Layout y grows downwards, so it is subtracted. With top_px 10, a rounded g.y of 15 and a
    // placed top of 12, the glyph's top edge is at 7; at scale 2 a glyph 14 pixels tall then spans
    // from -3.5 up to 3.5.
    const float top = top_px - (std::round(g.y) - static_cast<float>(placed->top));
    GlyphQuad q;
    q.page = placed->page;
    q.width = static_cast<float>(r.width) / s;
    q.height = static_cast<float>(r.height) / s;
    q.x = x_px / s;
    q.y = top / s - q.height;
    q.uv =
        UvRect::from_pixels(static_cast<float>(r.x), static_cast<float>(r.y),
                            static_cast<float>(r.width), static_cast<float>(r.height), page, page);
    out.glyphs.push_back(q);
  }
  return out;
}

void layout_text2d(World& world) {
  auto atlas = world.resource_mut<text::FontAtlas>();
  if (!atlas) return;
  // The atlas fills up with glyphs; no system watches it for changes.
  text::FontAtlas& fonts = atlas.bypass();
  auto* server = world.resource<assets::AssetServer>();
  auto* window = world.resource<PrimaryWindow>();
  const float scale = window ? static_cast<float>(window->scale_factor) : 1.0f;
  std::optional<Vec2> visible;
  if (window && window->physical_width > 0 && window->physical_height > 0) {
    visible = Vec2{static_cast<float>(window->physical_width),
                   static_cast<float>(window->physical_height)};
  }

  for (auto [e, text, layout] : world.query<Entity, const Text2d, Text2dLayout>()) {
    const bool stale =
        world.is_changed<Text2d>(e) || layout->waiting_for_font || layout->raster_scale != scale;
    if (!stale) continue;
    const text::FontLookup found = fonts.font(server, text.font);
    if (found.status == text::FontStatus::Loading) {
      // Written once on entering the wait, so the layout is not edited again on every run while
      // the font loads.
      if (!layout->waiting_for_font) layout.edit() = Text2dLayout{{}, {}, scale, true};
      continue;
    }
    layout.edit() = lay_out_text2d(text, found.font, scale, fonts.glyphs(), visible);
  }
}

}  // namespace engine::render

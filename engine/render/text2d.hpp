// The layout of world-space text: turns a `Text2d` into glyph quads in the
// entity's own units, rasterising the glyphs into the shared glyph atlas.
// Glyphs are rasterised at the text's size times the window's scale factor
// and their quads shrunk back by it, so text stays sharp on dense displays;
// the text's box is snapped to whole raster pixels so glyphs land on pixels.
#pragma once

#include <memory>
#include <optional>

#include <engine/ecs/world.hpp>
#include <engine/render/components.hpp>
#include <engine/text/font.hpp>
#include <engine/text/font_atlas.hpp>

namespace engine::render {

/// Lays `text` out in `font` at `raster_scale` pixels per unit, putting its
/// glyphs into `atlas`. Glyphs the atlas refuses are left out, and so is
/// what lies past `visible` raster pixels (width of a line, height of the
/// lines): no text shows more than fits the window.
Text2dLayout lay_out_text2d(const Text2d& text, const std::shared_ptr<const text::Font>& font,
                            float raster_scale, text::GlyphAtlas& atlas,
                            std::optional<Vec2> visible = std::nullopt);

/// Updates the `Text2dLayout` of every `Text2d` that changed, waits for its
/// font, or was laid out at another scale factor (PostUpdate,
/// `EngineSet::TextLayout`).
void layout_text2d(World& world);

}  // namespace engine::render

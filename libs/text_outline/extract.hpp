// The two extraction steps of outlined text: every frame, for each text
// carrying `TextOutline`, four copies of its glyphs in the rim colour,
// shifted by the rim width right, left, up and down, queued before the
// text's own glyphs at the same depth so the text is drawn over its rim.
// Nothing is cached between frames; the copies use the text's own layout.
#pragma once

#include <array>
#include <vector>

#include <engine/ecs/world.hpp>
#include <engine/render/extensions.hpp>
#include <engine/render/types.hpp>
#include <engine/ui/draw_list.hpp>
#include <text_outline/component.hpp>

namespace text_outline {

/// The rim width in whole physical pixels: `width` times `scale_factor`,
/// rounded half away from zero; 0 (draw nothing) when that is not above 0
/// or is no number.
int rim_pixels(float width, float scale_factor);

/// The rim's colour: the outline colour with its alpha multiplied by the
/// text's own alpha.
engine::render::Color rim_color(const TextOutline& outline, float text_alpha);

/// The four copy offsets of a rim `w` pixels wide, in drawing order:
/// (+w, 0), (-w, 0), (0, +w), (0, -w) in the text's own axes.
std::array<std::array<int, 2>, 4> rim_offsets(int w);

/// Extract step for world-space text: appends the copies of every visible,
/// laid-out `Text2d` with `TextOutline` to the frame's draw list. Offsets are
/// whole pixels of the text's raster (the scale factor it was laid out at),
/// +y upwards; each copy is a glyph quad of the text's depth and layers.
void extract_text2d_outlines(engine::render::ExtractContext& ctx);

/// UI text hook: appends the copies of a text node with `TextOutline`,
/// one item per run of consecutive glyphs on one atlas page, clipped by the
/// node's clip; +y is downwards on screen. Needs the shared glyph atlas
/// (`text::FontAtlas`); without it nothing is drawn anyway.
void extract_ui_text_outlines(engine::World& world, const engine::ui::UiTextView& text,
                              std::vector<engine::ui::UiDrawItem>& items);

}  // namespace text_outline

// What game code puts on entities to be drawn: 2D cameras, sprites and
// world-space text (rectangle meshes with materials are in material2d.hpp).
// Every drawable is placed by its `GlobalTransform` (x, y; z is the depth:
// larger is drawn later), shown while its `InheritedVisibility` holds, and
// drawn by the cameras sharing one of its `RenderLayers` (layer 0 without
// the component). Quads stay axis-aligned: rotation is not drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include <engine/assets/atlas.hpp>
#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/assets/loader.hpp>
#include <engine/render/camera.hpp>
#include <engine/render/material2d.hpp>
#include <engine/render/types.hpp>
#include <engine/text/style.hpp>
#include <engine/transform/transform.hpp>
#include <engine/transform/visibility.hpp>

namespace engine::render {

// ---- cameras ----------------------------------------------------------------

/// An image as a camera's target. The image must be flagged as a render
/// target (`Image::set_render_target`); it is drawn at its own size.
struct ImageTarget {
  assets::Handle<assets::Image> image;
  /// Physical pixels per logical pixel of the image, for cameras that show
  /// the target's own size and for passes drawing in logical units.
  double scale_factor = 1.0;
};

/// How a camera clears its target before drawing.
struct ClearColorConfig {
  enum class Kind : std::uint8_t { Default, Custom, None };
  /// Default: the `ClearColor` resource; None: keep what the target holds.
  Kind kind = Kind::Default;
  Color color;

  static constexpr ClearColorConfig custom(Color c) { return {Kind::Custom, c}; }
  static constexpr ClearColorConfig none() { return {Kind::None, {}}; }
};

/// The clear colour of cameras that ask for the default (a resource).
struct ClearColor {
  Color color = Color::black();
};

/// A 2D camera: shows the world around its position on its target, drawing
/// the entities that share one of its `RenderLayers`. Cameras draw in
/// increasing `order` (equal orders in spawn order), so a camera that draws
/// into an image goes before one that shows that image.
struct Camera2d {
  using Target = std::variant<WindowTarget, ImageTarget>;

  int order = 0;
  Target target = WindowTarget{};
  ClearColorConfig clear;
  /// World units shown across the target whatever its size (480 x 352, say);
  /// none shows the target's logical size, one unit per logical pixel.
  std::optional<Vec2> fixed_area;
  /// Multiplies the shown area (2 = zoomed out twice).
  float scale = 1.0f;

  using Required = std::tuple<Transform>;
};

// ---- sprites ----------------------------------------------------------------

/// A cell of a grid over the sprite's image.
struct TextureAtlas {
  assets::TextureAtlasLayout layout;
  std::size_t index = 0;
};

/// A textured or plain-coloured quad. Its size is `custom_size`, else the
/// atlas cell's or the image's size in pixels, else 1 x 1 for a plain quad;
/// the entity's scale multiplies it. A sprite whose image is not loaded yet
/// is not drawn.
struct Sprite {
  /// Empty: a quad of plain `color`.
  assets::Handle<assets::Image> image;
  /// Multiplies the image's colours.
  Color color = Color::white();
  std::optional<Vec2> custom_size;
  Anchor anchor = Anchor::center();
  /// Draws one cell of the image; an index past the last cell draws nothing.
  std::optional<TextureAtlas> atlas;

  using Required = std::tuple<Transform, Visibility>;
};

// ---- world-space text -------------------------------------------------------

/// Copies of the glyphs in `color`, moved by `width` world units in the
/// eight directions, drawn under the glyphs at the text's depth.
struct TextOutline {
  float width = 1.0f;
  Color color = Color::black();
};

/// One glyph image of a laid-out `Text2d`, in the entity's own units (y up).
struct GlyphQuad {
  std::uint32_t page = 0;
  /// Bottom-left corner and size.
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  UvRect uv;
};

/// The laid-out form of a `Text2d`, written by the text layout (PostUpdate,
/// `EngineSet::TextLayout`) whenever the text, its font or the window's scale
/// factor changes.
struct Text2dLayout {
  /// The text's box in its own units: the bounds width (or the widest line)
  /// by the lines' height.
  Vec2 size;
  std::vector<GlyphQuad> glyphs;
  /// The scale factor the glyphs were rasterised at (0: not laid out yet).
  float raster_scale = 0;
  /// The font was still loading at the last layout.
  bool waiting_for_font = false;
};

/// Text in the world. Laid out in pixels of `size` at the window's scale
/// factor, so one unit of size is one logical pixel under a camera showing
/// one unit per logical pixel.
struct Text2d {
  /// UTF-8; "\n" breaks lines.
  std::string text;
  /// Empty: the built-in default font.
  assets::Handle<assets::FontData> font;
  float size = 16.0f;
  Color color = Color::white();
  /// Width of the text's box: lines wrap at it and are justified within it.
  std::optional<float> bounds_width;
  /// The point of the text's box placed at the entity's position.
  Anchor anchor = Anchor::center();
  text::Justify justify = text::Justify::Left;
  text::LineBreak line_break = text::LineBreak::WordWrap;
  /// Baseline-to-baseline distance; none takes the font's own.
  std::optional<float> line_height;
  /// Off draws hard-edged glyphs.
  bool antialias = true;
  std::optional<TextOutline> outline;

  using Required = std::tuple<Transform, Visibility, Text2dLayout>;
};

}  // namespace engine::render

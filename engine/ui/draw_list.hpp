// The UI's drawing for one frame as plain data: primitives in stack order
// (bottom first), each with the node it came from, its render layer and its
// clip rectangle. Rebuilt after every layout pass; the renderer's UI pass
// draws the items of the layers its camera shows, in list order. Lengths are
// physical pixels of the target, origin top left, y down. Text hooks let
// other code add items right under a text node's glyphs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/core/draw_values.hpp>
#include <engine/ecs/entity.hpp>
#include <engine/ecs/world.hpp>
#include <engine/text/atlas.hpp>
#include <engine/text/layout.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>

namespace engine::ui {

/// Corner radii, physical pixels.
struct Corners {
  float top_left = 0;
  float top_right = 0;
  float bottom_right = 0;
  float bottom_left = 0;
  friend bool operator==(const Corners&, const Corners&) = default;
};

/// A rectangle with rounded corners: a fill, and a border of per-side widths
/// and colours inside its edge. Outlines are boxes too (a transparent fill
/// and a border all round).
struct UiBox {
  Rect rect{};
  Color fill = Color::transparent();
  Sides border{};
  BorderColor border_color{};
  Corners radius{};
};

/// A gradient over a rectangle with rounded corners.
struct UiGradientFill {
  Rect rect{};
  Corners radius{};
  Gradient gradient{};
};

/// An image over a rectangle: `uv` is the shown part of the image
/// (normalised); a tiled image repeats it every `tile` pixels from the
/// rectangle's top-left corner instead of stretching it.
struct UiImageQuad {
  Rect rect{};
  assets::Handle<assets::Image> image{};
  UvRect uv{};
  Color tint = Color::white();
  bool tiled = false;
  Size tile{};
};

/// Laid-out text: glyph `g` of `layout` has its pen at `origin + (g.x, g.y)`.
/// Sizes and positions are physical pixels; the glyph keys name the face,
/// size, emboldening and anti-aliasing the renderer rasterises them with.
struct UiGlyphRun {
  Point origin{};
  std::shared_ptr<const text::TextLayout> layout{};
  Color color = Color::white();
};

/// A glyph image already in the shared glyph atlas (`text::FontAtlas`):
/// `atlas` is its rectangle on the page, `rect` where it is drawn.
struct UiGlyphQuad {
  Rect rect{};
  text::AtlasRect atlas{};
};

/// Glyph images of one atlas page, drawn in one colour.
struct UiGlyphQuads {
  std::uint32_t page = 0;
  Color color = Color::white();
  std::vector<UiGlyphQuad> quads{};
};

using UiPrimitive = std::variant<UiBox, UiGradientFill, UiImageQuad, UiGlyphRun, UiGlyphQuads>;

struct UiDrawItem {
  Entity entity{};
  std::uint32_t layer = 0;
  /// Nothing outside it is drawn; none draws everywhere.
  std::optional<Rect> clip{};
  UiPrimitive primitive{};
};

/// The resource the renderer reads.
struct UiDrawList {
  std::vector<UiDrawItem> items{};
};

/// A text node as the text hooks see it, just before its glyphs are queued.
struct UiTextView {
  Entity entity{};
  /// The node's layout: size, stack index, clip and render layer.
  const ComputedNode& node;
  /// The laid-out text, glyph pens relative to `origin`.
  const text::TextLayout& layout;
  /// Where the engine puts the text box's top-left corner.
  Point origin{};
  /// The text's own colour.
  Color color{};
  /// Physical pixels per logical pixel the text was laid out at.
  float scale_factor = 1;
};

/// Appends items to the draw list; they lie above the node's background and
/// under its text (and under every node stacked above it).
using UiTextHook = std::function<void(World&, const UiTextView&, std::vector<UiDrawItem>&)>;

/// The text hooks (a resource; register from a plugin's build). Each runs,
/// in registration order, for every drawn `UiText` node every frame.
struct UiTextHooks {
  std::vector<UiTextHook> hooks{};

  void add(UiTextHook hook) { hooks.push_back(std::move(hook)); }
};

/// Builds `UiDrawList` from the visible nodes (PostUpdate, after layout).
/// Keeps the text layouts of unchanged texts from frame to frame.
class UiDrawListSystem {
 public:
  UiDrawListSystem();
  ~UiDrawListSystem();
  UiDrawListSystem(UiDrawListSystem&&) noexcept;
  UiDrawListSystem& operator=(UiDrawListSystem&&) noexcept;

  void operator()(World& world);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Corner radii of a node of `size` (physical) at `scale`: lengths in
/// logical pixels or percent of the shorter side, each at most half of it.
Corners resolve_corners(const BorderRadius& radius, Size size, float scale);

}  // namespace engine::ui

// How a UI node looks: background colour, per-side border colours, corner
// radii, outline, gradients and image content. Plain components that the
// draw-list pass reads; none of them changes the layout except `UiImage`,
// whose natural size sizes a node without children.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <engine/assets/atlas.hpp>
#include <engine/assets/handle.hpp>
#include <engine/assets/image.hpp>
#include <engine/ui/node.hpp>

namespace engine::ui {

/// Fills the border box (inside the rounded corners).
struct BackgroundColor {
  Color color = Color::transparent();
  friend bool operator==(const BackgroundColor&, const BackgroundColor&) = default;
};

/// The colour of each side of the border; the widths come from the style.
/// A raised bevel is light on top and left and dark on right and bottom.
struct BorderColor {
  Color top = Color::transparent();
  Color right = Color::transparent();
  Color bottom = Color::transparent();
  Color left = Color::transparent();

  static constexpr BorderColor all(Color c) { return {c, c, c, c}; }
  friend bool operator==(const BorderColor&, const BorderColor&) = default;
};

/// Corner radii in logical pixels or percent of the node's shorter side;
/// each is limited to half the shorter side, so 50 % makes a circle.
struct BorderRadius {
  Length top_left = Length::px(0);
  Length top_right = Length::px(0);
  Length bottom_right = Length::px(0);
  Length bottom_left = Length::px(0);

  static constexpr BorderRadius all(Length l) { return {l, l, l, l}; }
  friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

/// A line drawn around the border box without taking room: `offset`
/// logical pixels outside the box, `width` logical pixels wide.
struct Outline {
  float width = 0;
  float offset = 0;
  Color color = Color::white();
  friend bool operator==(const Outline&, const Outline&) = default;
};

/// A colour at a place along a gradient: a fraction 0..1 of a linear
/// gradient's line, or an angle in radians of a conic one. Colours between
/// stops are mixed linearly; two stops at one place make a hard edge.
struct ColorStop {
  Color color{};
  float position = 0;
  friend bool operator==(const ColorStop&, const ColorStop&) = default;
};

/// Colours along a line through the node's centre. `angle` is in radians,
/// clockwise from "towards the top" (0 runs bottom to top, pi/2 left to right).
struct LinearGradient {
  float angle = 0;
  std::vector<ColorStop> stops{};
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

/// Colours swept around `center` (fractions of the node's size), angles in
/// radians clockwise from the top, starting at `start`.
struct ConicGradient {
  float start = 0;
  Point center{0.5f, 0.5f};
  std::vector<ColorStop> stops{};
  friend bool operator==(const ConicGradient&, const ConicGradient&) = default;
};

using Gradient = std::variant<LinearGradient, ConicGradient>;

/// Gradients over the background, drawn in list order (later ones on top).
struct BackgroundGradient {
  std::vector<Gradient> gradients{};
  friend bool operator==(const BackgroundGradient&, const BackgroundGradient&) = default;
};

/// How an image fills its node.
enum class ImageMode : std::uint8_t {
  /// Scaled to the node's padding box.
  Stretch,
  /// Repeated at its natural size (times `tile_scale`) from the top-left corner.
  Tile,
};

/// A cell of a grid atlas over the image.
struct AtlasCell {
  assets::TextureAtlasLayout layout{};
  std::size_t index = 0;
};

/// Image content. The shown part is the atlas cell, else `rect`, else the
/// whole image; its size in image pixels is the node's natural size in
/// logical pixels (a node without children and without a set size takes it).
struct UiImage {
  assets::Handle<assets::Image> image{};
  ImageMode mode = ImageMode::Stretch;
  float tile_scale = 1;
  /// A sub-rectangle in image pixels.
  std::optional<assets::URect> rect{};
  std::optional<AtlasCell> atlas{};
  /// Multiplies the image's colours.
  Color tint = Color::white();
};

/// The shown rectangle of `image` in pixels of an image `width` x `height`:
/// the atlas cell, else the sub-rectangle, else the whole image; none when
/// the cell does not exist or the rectangle leaves the image.
std::optional<assets::URect> shown_rect(const UiImage& image, std::uint32_t width,
                                        std::uint32_t height);

}  // namespace engine::ui

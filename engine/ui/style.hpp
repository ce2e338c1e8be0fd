// The style of a UI node as the layout reads it: box sizes, flex and grid
// container settings, positioning, overflow and stacking order. Plain values;
// pixel lengths are logical and are multiplied by the scale factor at layout.
// Widths and heights are border-box sizes: they include padding and border,
// and a box never gets smaller than its own padding plus border.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace engine::ui {

/// A length in a style.
struct Length {
  enum class Kind : std::uint8_t {
    /// Decided by the layout (content, stretching); "not set" for offsets.
    Auto,
    /// Logical pixels.
    Px,
    /// Percent (0 to 100) of the matching size of the containing block.
    Percent,
    /// Sized to the content but no larger than the space available, and never
    /// stretched by `AlignItems::Stretch`. Meaningful for widths and heights.
    FitContent,
  };
  Kind kind = Kind::Auto;
  float value = 0;

  static constexpr Length automatic() { return {}; }
  static constexpr Length px(float v) { return {Kind::Px, v}; }
  static constexpr Length percent(float v) { return {Kind::Percent, v}; }
  static constexpr Length fit_content() { return {Kind::FitContent, 0}; }
  friend bool operator==(const Length&, const Length&) = default;
};

/// Logical pixels: `px(4)` is `Length::px(4)`, short for styles written inline.
constexpr Length px(float v) { return Length::px(v); }
/// Percent of the containing block: `pct(50)` is `Length::percent(50)`.
constexpr Length pct(float v) { return Length::percent(v); }

/// One length per side. For margin, padding and border `Auto` counts as 0.
struct Edges {
  Length left{};
  Length right{};
  Length top{};
  Length bottom{};

  static constexpr Edges all(Length l) { return {l, l, l, l}; }
  static constexpr Edges axes(Length horizontal, Length vertical) {
    return {horizontal, horizontal, vertical, vertical};
  }
  friend bool operator==(const Edges&, const Edges&) = default;
};

/// How a node takes part in layout.
enum class Display : std::uint8_t { Flex, Grid, None };

/// `Relative` nodes are laid out in flow and then moved by their offsets;
/// `Absolute` nodes leave the flow and are placed in the parent's padding box.
enum class PositionType : std::uint8_t { Relative, Absolute };

enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap };

/// Distribution along the main axis (flex) or of the column tracks (grid).
enum class JustifyContent : std::uint8_t {
  Start,
  Center,
  End,
  SpaceBetween,
  SpaceAround,
  SpaceEvenly,
};

/// Placement of items across their line (flex) or vertically in their cell (grid).
enum class AlignItems : std::uint8_t { Start, Center, End, Stretch };
/// `Auto` takes the parent's `AlignItems`.
enum class AlignSelf : std::uint8_t { Auto, Start, Center, End, Stretch };
/// Placement of the lines of a wrapping flex container, or of the row tracks
/// of a grid (where `Stretch` hands spare height to the auto rows).
enum class AlignContent : std::uint8_t { Start, Center, End, Stretch };

/// What happens to children that reach beyond the node's padding box.
/// `Clip` only cuts them off; `Hidden` and `Scroll` also let the node shrink
/// below its content in a flex line; only `Scroll` applies the scroll position.
enum class OverflowAxis : std::uint8_t { Visible, Clip, Hidden, Scroll };

struct Overflow {
  OverflowAxis x = OverflowAxis::Visible;
  OverflowAxis y = OverflowAxis::Visible;
  friend bool operator==(const Overflow&, const Overflow&) = default;
};

/// One column or row of a grid template.
struct GridTrack {
  enum class Kind : std::uint8_t {
    /// Logical pixels.
    Px,
    /// A share of the space left after the other tracks and the gaps; sized
    /// like `Auto` while the grid's own size is not known.
    Fr,
    /// As large as the largest item in the track.
    Auto,
  };
  Kind kind = Kind::Auto;
  float value = 0;

  static constexpr GridTrack px(float v) { return {Kind::Px, v}; }
  static constexpr GridTrack fr(float v) { return {Kind::Fr, v}; }
  static constexpr GridTrack automatic() { return {}; }
  friend bool operator==(const GridTrack&, const GridTrack&) = default;
};

/// The tracks of `pattern`, `count` times over.
std::vector<GridTrack> repeat(std::size_t count, std::initializer_list<GridTrack> pattern);

/// Everything the layout reads of a node.
struct Style {
  Display display = Display::Flex;
  PositionType position_type = PositionType::Relative;
  /// Offsets: for absolute nodes from the parent's padding box edges, for
  /// relative nodes a shift after layout. Left wins over right, top over bottom.
  Length left{};
  Length right{};
  Length top{};
  Length bottom{};

  Length width{};
  Length height{};
  /// `Auto` minimum: a flex item does not shrink below its content unless it
  /// hides or scrolls its overflow along the main axis.
  Length min_width{};
  Length min_height{};
  /// `Auto` maximum: none.
  Length max_width{};
  Length max_height{};
  /// Width divided by height, used when only one of them is known.
  std::optional<float> aspect_ratio{};

  /// Percentages of margin, padding and border refer to the parent's content width.
  Edges margin{};
  Edges padding{};
  Edges border{};

  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  float flex_grow = 0;
  float flex_shrink = 1;
  Length flex_basis{};
  Length row_gap = Length::px(0);
  Length column_gap = Length::px(0);
  JustifyContent justify_content = JustifyContent::Start;
  AlignItems align_items = AlignItems::Stretch;
  AlignSelf align_self = AlignSelf::Auto;
  AlignContent align_content = AlignContent::Stretch;

  /// Columns and rows of a grid; items fill cells row by row. Rows beyond the
  /// template, and the single column of an empty column template, are `Auto`.
  /// An item without a width (or with `Auto`) spans its cell's width; its
  /// height follows `align_items` / `align_self` within the cell.
  std::vector<GridTrack> grid_template_columns{};
  std::vector<GridTrack> grid_template_rows{};

  Overflow overflow{};

  /// Order among siblings: higher draws above.
  std::int32_t z_index = 0;
  /// Lifts the node and its subtree out of its parent's order into the global
  /// one, where tree roots count as 0.
  std::optional<std::int32_t> global_z_index{};

  friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace engine::ui

// Inline tree descriptions for the layout tests: a `St` builds a style in one
// expression, a `T` is a node with its children, and `build` turns a `T` into
// a `LayoutTree` whose ids follow the description in depth-first order.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <engine/ui/layout.hpp>

// Readable failure output for the geometry types.
namespace engine::ui {
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "[";
  PrintTo(r.min, os);
  *os << " - ";
  PrintTo(r.max, os);
  *os << ")";
}
}  // namespace engine::ui

namespace layout_fixture {

using namespace engine::ui;

/// A style written as a chain: `St().row().size(100, 50).grow(1)`.
struct St {
  Style s;

  St& row() { return dir(FlexDirection::Row); }
  St& column() { return dir(FlexDirection::Column); }
  St& dir(FlexDirection d) {
    s.flex_direction = d;
    return *this;
  }
  St& grid(std::vector<GridTrack> cols, std::vector<GridTrack> rows = {}) {
    s.display = Display::Grid;
    s.grid_template_columns = std::move(cols);
    s.grid_template_rows = std::move(rows);
    return *this;
  }
  St& none() {
    s.display = Display::None;
    return *this;
  }
  St& w(Length l) {
    s.width = l;
    return *this;
  }
  St& h(Length l) {
    s.height = l;
    return *this;
  }
  St& w(float v) { return w(px(v)); }
  St& h(float v) { return h(px(v)); }
  St& size(float width, float height) { return w(width).h(height); }
  St& min_w(Length l) {
    s.min_width = l;
    return *this;
  }
  St& max_w(Length l) {
    s.max_width = l;
    return *this;
  }
  St& min_h(Length l) {
    s.min_height = l;
    return *this;
  }
  St& max_h(Length l) {
    s.max_height = l;
    return *this;
  }
  St& aspect(float r) {
    s.aspect_ratio = r;
    return *this;
  }
  St& grow(float g) {
    s.flex_grow = g;
    return *this;
  }
  St& shrink(float f) {
    s.flex_shrink = f;
    return *this;
  }
  St& basis(Length l) {
    s.flex_basis = l;
    return *this;
  }
  St& wrap() {
    s.flex_wrap = FlexWrap::Wrap;
    return *this;
  }
  St& gap(float row_gap, float column_gap) {
    s.row_gap = px(row_gap);
    s.column_gap = px(column_gap);
    return *this;
  }
  St& justify(JustifyContent j) {
    s.justify_content = j;
    return *this;
  }
  St& align(AlignItems a) {
    s.align_items = a;
    return *this;
  }
  St& self(AlignSelf a) {
    s.align_self = a;
    return *this;
  }
  St& lines(AlignContent a) {
    s.align_content = a;
    return *this;
  }
  St& padding(Edges e) {
    s.padding = e;
    return *this;
  }
  St& border(Edges e) {
    s.border = e;
    return *this;
  }
  St& margin(Edges e) {
    s.margin = e;
    return *this;
  }
  St& absolute() {
    s.position_type = PositionType::Absolute;
    return *this;
  }
  St& left(Length l) {
    s.left = l;
    return *this;
  }
  St& right(Length l) {
    s.right = l;
    return *this;
  }
  St& top(Length l) {
    s.top = l;
    return *this;
  }
  St& bottom(Length l) {
    s.bottom = l;
    return *this;
  }
  St& overflow(OverflowAxis x, OverflowAxis y) {
    s.overflow = {x, y};
    return *this;
  }
  St& z(int v) {
    s.z_index = v;
    return *this;
  }
  St& global_z(int v) {
    s.global_z_index = v;
    return *this;
  }
};

/// A node: a style, optional text or image, children.
struct T {
  Style style;
  std::vector<T> kids;
  bool has_text = false;
  std::string text;
  bool has_image = false;
  Size image;

  T(const St& st, std::vector<T> children = {}) : style(st.s), kids(std::move(children)) {}
};

/// A text leaf.
inline T text(const St& st, std::string content) {
  T t(st);
  t.has_text = true;
  t.text = std::move(content);
  return t;
}

/// An image leaf of this natural size.
inline T image(const St& st, Size natural) {
  T t(st);
  t.has_image = true;
  t.image = natural;
  return t;
}

/// Adds `t` and its subtree to `tree`; returns the id of `t`.
inline NodeId add(LayoutTree& tree, const T& t) {
  const NodeId id = tree.create(t.style);
  if (t.has_text) {
    EXPECT_TRUE(tree.set_text(id, t.text, TextStyle{}).has_value());
  }
  if (t.has_image) {
    EXPECT_TRUE(tree.set_image(id, t.image).has_value());
  }
  for (const T& k : t.kids) EXPECT_TRUE(tree.append_child(id, add(tree, k)).has_value());
  return id;
}

/// A tree holding only `t`, which is node 0.
inline LayoutTree build(const T& t) {
  LayoutTree tree;
  add(tree, t);
  return tree;
}

/// A rectangle as the tests write it: absolute x, y, width, height.
struct Box {
  float x, y, w, h;
};

inline Box box_of(const NodeLayout& l) {
  return {l.absolute_position.x, l.absolute_position.y, l.size.width, l.size.height};
}

inline bool operator==(const Box& a, const Box& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

inline void PrintTo(const Box& b, std::ostream* os) {
  *os << "{" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << "}";
}

/// A tree and the rectangles some of its nodes must get.
struct Case {
  std::string name;
  T tree;
  std::vector<std::pair<NodeId, Box>> expect;
};

/// Lays out each case's tree in an 800 x 600 viewport at `scale` with the
/// fixed-width measurer (10 px per character, 20 px per line) and checks it.
inline void run(const std::vector<Case>& cases, float scale = 1) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutTree tree = build(c.tree);
    FixedWidthMeasurer measurer(10, 20);
    ASSERT_TRUE(tree.compute_layout(0, {{800, 600}, scale, measurer}));
    for (const auto& [id, want] : c.expect) {
      EXPECT_EQ(box_of(*tree.layout(id)), want) << "node " << id;
    }
  }
}

}  // namespace layout_fixture

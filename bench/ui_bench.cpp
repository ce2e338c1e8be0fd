// Layout cost of a screen shaped like the in-game interface: a top bar, two
// docks of windows with slot grids, a chat panel scrolling 500 rows of three
// texts, and a modal dialog: about 2,200 nodes. Text uses the fixed-width measurer,
// so the figures are the layout's own cost without font shaping.
#include <string>

#include <benchmark/benchmark.h>

#include <engine/ui/layout.hpp>

namespace {

using namespace engine::ui;

// Both ids index into this tree and mean nothing without it. They hold kNoNode until make_screen
// fills them in.
struct Screen {
  LayoutTree tree;
  NodeId root = kNoNode;
  NodeId modal = kNoNode;
};

// Attaches each new node after its parent's existing children, so the order of calls in the
// builders below is the order of siblings in the layout.
NodeId child(LayoutTree& tree, NodeId parent, Style style) {
  const NodeId id = tree.create(std::move(style));
  (void)tree.append_child(parent, id);
  return id;
}

NodeId text_child(LayoutTree& tree, NodeId parent, Style style, std::string text) {
  const NodeId id = child(tree, parent, std::move(style));
  (void)tree.set_text(id, std::move(text), TextStyle{});
  return id;
}

// Adds 67 nodes: the window, a title bar with its text and two buttons, the scroller, the grid,
// and 20 slots of three nodes each. The four windows of the screen thus give 268.
void add_window(LayoutTree& tree, NodeId dock, int index) {
  Style window;
  window.flex_direction = FlexDirection::Column;
  window.border = Edges::all(px(1));
  window.padding = Edges::all(px(1));
  window.margin = Edges::all(px(2));
  const NodeId w = child(tree, dock, window);

  Style title;
  title.height = px(16);
  title.align_items = AlignItems::Center;
  const NodeId bar = child(tree, w, title);
  // The title text takes the bar's spare width, which pushes the two fixed 12 px buttons to the
  // far end.
  Style grow;
  grow.flex_grow = 1;
  text_child(tree, bar, grow, "Window " + std::to_string(index));
  for (int b = 0; b < 2; ++b) {
    Style button;
    button.width = px(12);
    button.height = px(12);
    child(tree, bar, button);
  }

  Style body;
  body.flex_direction = FlexDirection::Column;
  // Lower than the grid inside: 20 slots in 4 columns make 5 rows, and 5 * 34 + 4 * 2 = 178 px.
  // Each window therefore has content that really overflows and scrolls.
  body.max_height = px(160);
  body.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
  const NodeId scroller = child(tree, w, body);
  Style grid;
  grid.display = Display::Grid;
  // Four 34 px tracks with three 2 px gaps are 142 px wide, which leaves room in the 180 px dock
  // for justify_content to centre them.
  grid.grid_template_columns = repeat(4, {GridTrack::px(34)});
  grid.row_gap = px(2);
  grid.column_gap = px(2);
  grid.justify_content = JustifyContent::Center;
  const NodeId slots = child(tree, scroller, grid);
  for (int s = 0; s < 20; ++s) {
    Style slot;
    slot.height = px(34);
    slot.border = Edges::all(px(1));
    const NodeId cell = child(tree, slots, slot);
    Style icon;
    icon.width = pct(100);
    icon.height = pct(100);
    const NodeId image = child(tree, cell, icon);
    (void)tree.set_image(image, {32, 32});
    Style count;
    // Out of the flow, so the number lies over the icon and takes no room from it.
    count.position_type = PositionType::Absolute;
    count.right = px(1);
    count.bottom = px(1);
    text_child(tree, cell, count, std::to_string(s + 1));
  }
}

Screen make_screen() {
  Screen s;
  LayoutTree& t = s.tree;
  Style root;
  root.width = pct(100);
  root.height = pct(100);
  root.flex_direction = FlexDirection::Column;
  s.root = t.create(root);

  Style top;
  top.height = px(24);
  top.column_gap = px(8);
  top.align_items = AlignItems::Center;
  const NodeId bar = child(t, s.root, top);
  for (int i = 0; i < 10; ++i) text_child(t, bar, {}, "Label " + std::to_string(i));

  Style main;
  main.flex_grow = 1;
  // Lets this row become shorter than its content. With the automatic minimum of a flex item, tall
  // docks or the view could push the chat panel down.
  main.min_height = px(0);
  const NodeId middle = child(t, s.root, main);
  Style dock;
  dock.width = px(180);
  dock.flex_direction = FlexDirection::Column;
  dock.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  const NodeId left = child(t, middle, dock);
  Style view;
  // Takes the width the docks leave: 1280 - 2 * 180 = 920 px in the window used below.
  view.flex_grow = 1;
  view.aspect_ratio = 15.0f / 11.0f;
  child(t, middle, view);
  const NodeId right = child(t, middle, dock);
  for (int i = 0; i < 2; ++i) add_window(t, left, i);
  for (int i = 2; i < 4; ++i) add_window(t, right, i);

  // The chat panel as the in-game screen builds it: a frame growing from a
  // zero basis, nested full-size borders, the scrolling message view and the
  // list of rows, each row a flex row of stamp, speaker and message texts.
  Style chat;
  chat.width = pct(100);
  chat.height = px(170);
  chat.flex_direction = FlexDirection::Column;
  const NodeId panel = child(t, s.root, chat);
  Style tabs;
  tabs.width = pct(100);
  tabs.height = px(22);
  tabs.justify_content = JustifyContent::SpaceBetween;
  const NodeId tab_row = child(t, panel, tabs);
  for (int i = 0; i < 5; ++i) text_child(t, tab_row, {}, "Channel " + std::to_string(i));
  Style frame_style;
  frame_style.width = pct(100);
  frame_style.min_height = px(0);
  frame_style.flex_grow = 1;
  // The height comes from the panel's free space alone, 170 - 22 = 148 px, and not from the 500
  // rows nested inside.
  frame_style.flex_basis = px(0);
  frame_style.border = Edges{px(2), px(2), px(2), px(0)};
  NodeId nest = child(t, panel, frame_style);
  Style full;
  full.width = pct(100);
  full.height = pct(100);
  Style inner = full;
  inner.padding = Edges::all(px(2));
  nest = child(t, nest, inner);
  Style border = full;
  border.border = Edges::all(px(1));
  nest = child(t, nest, border);
  // The node above received its own copy of the style, so these two changes reach only the next
  // one.
  border.flex_shrink = 0;
  border.overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden};
  nest = child(t, nest, border);
  Style message_style = full;
  message_style.flex_direction = FlexDirection::Column;
  message_style.padding = Edges{px(4), px(4), px(2), px(2)};
  message_style.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
  const NodeId message_view = child(t, nest, message_style);
  (void)t.set_scroll_position(message_view, {0, 3.4028235e38f});
  Style list_style;
  list_style.width = pct(100);
  list_style.flex_direction = FlexDirection::Column;
  list_style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  const NodeId list = child(t, message_view, list_style);
  Style row_style;
  row_style.width = pct(100);
  // The bulk of the tree: four nodes a row, 2,000 in all.
  for (int i = 0; i < 500; ++i) {
    const NodeId line = child(t, list, row_style);
    text_child(t, line, {}, "[12:34] ");
    text_child(t, line, {}, "Player" + std::to_string(i % 17) + ": ");
    // Rows 0, 3, 6 and so on get the longer text, 167 of the 500, so the message texts differ in
    // length.
    text_child(t, line, {},
               "message number " + std::to_string(i) +
                   (i % 3 == 0 ? " with a longer tail of words that wraps beside the stamp" : ""));
  }

  Style modal_root;
  modal_root.position_type = PositionType::Absolute;
  modal_root.width = pct(100);
  modal_root.height = pct(100);
  modal_root.justify_content = JustifyContent::Center;
  modal_root.align_items = AlignItems::Center;
  modal_root.global_z_index = 101;
  // A second root with no parent, so laying out s.root does not reach it. Callers must compute its
  // layout separately.
  s.modal = t.create(modal_root);
  Style dialog;
  dialog.flex_direction = FlexDirection::Column;
  dialog.padding = Edges::all(px(6));
  dialog.row_gap = px(4);
  const NodeId frame = child(t, s.modal, dialog);
  text_child(t, frame, {}, "Connection lost");
  Style buttons;
  buttons.column_gap = px(4);
  buttons.justify_content = JustifyContent::End;
  const NodeId row = child(t, frame, buttons);
  text_child(t, row, {}, "Ok");
  text_child(t, row, {}, "Cancel");
  return s;
}

// The tree is built once, outside the timed loop, and nothing in it changes between iterations.
// The time covers laying out both roots again, not creating nodes.
void BM_LayoutScreen(benchmark::State& state) {
  Screen s = make_screen();
  FixedWidthMeasurer measurer(7, 14);
  const LayoutContext ctx{{1280, 720}, 1, measurer};
  for (auto _ : state) {
    auto a = s.tree.compute_layout(s.root, ctx);
    auto b = s.tree.compute_layout(s.modal, ctx);
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
  }
  // Both roots live in the one tree, so this counts the dialog's nodes too.
  state.counters["nodes"] = static_cast<double>(s.tree.size());
}
BENCHMARK(BM_LayoutScreen)->Unit(benchmark::kMicrosecond);

// Times what follows a layout as well. Stacking and picking come after both layouts because they
// work on the whole tree, the dialog included.
void BM_LayoutStackAndPick(benchmark::State& state) {
  Screen s = make_screen();
  FixedWidthMeasurer measurer(7, 14);
  const LayoutContext ctx{{1280, 720}, 1, measurer};
  // Kept outside the loop so that its storage can be reused from one iteration to the next.
  std::vector<NodeId> hits;
  for (auto _ : state) {
    (void)s.tree.compute_layout(s.root, ctx);
    (void)s.tree.compute_layout(s.modal, ctx);
    s.tree.compute_stacking();
    // The first point falls in the left dock (x under 180, y below the 24 px bar), the second in
    // the chat panel, which starts at 720 - 170 = 550. The dialog's full-window root covers both.
    s.tree.hit_test({100, 200}, hits);
    s.tree.hit_test({640, 650}, hits);
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["nodes"] = static_cast<double>(s.tree.size());
}
BENCHMARK(BM_LayoutStackAndPick)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Frames of the UI tree on the ECS: a screen shaped like the in-game
// interface (a top bar, two docks of windows with slot grids, a chat panel
// scrolling 500 lines of three texts: about 2,200 nodes), with the pointer
// moving between two nodes every frame so that picking fires events.
// Each iteration runs one whole app frame: picking, the layout pass when
// something changed, and the draw list.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <engine/app/app.hpp>
#include <engine/ecs/query.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/plugin.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/text.hpp>
#include <engine/window/plugin.hpp>

namespace {

using namespace engine::ui;
using engine::Entity;
using engine::World;

// Fixed installs a FixedWidthMeasurer before the plugins build; Real inserts no measurer here and
// leaves measuring to the plugins.
enum class Fonts { Fixed, Real };

// The constructor builds the whole tree and runs it twice; the benchmarks then change it through
// the handles kept here. The rows in lines are oldest first, and whoever despawns a row must drop
// its handle too.
struct Screen {
  engine::App app;
  Entity window = Entity::null();
  Entity chat = Entity::null();
  std::vector<Entity> lines;
  int next_line = 0;
  bool flip = false;

  World& w() { return app.world(); }

  Entity node(Entity parent, Style s) {
    const Entity e = w().spawn(Node{s});
    if (!parent.is_null()) w().add_child(parent, e);
    return e;
  }
  Entity text(Entity parent, Style s, std::string t) {
    const Entity e = node(parent, std::move(s));
    w().insert(e, UiText{.text = std::move(t), .size = 11});
    return e;
  }

  void add_window(Entity dock, int index) {
    Style frame;
    frame.flex_direction = FlexDirection::Column;
    frame.border = Edges::all(px(2));
    const Entity win = node(dock, frame);
    w().insert(win, BorderColor::all(Color::white()), Interaction::None);
    // Only the first window built is kept, window 0 at the top of the left dock; relayout resizes
    // it.
    if (window.is_null()) window = win;
    Style title;
    title.height = px(12);
    title.align_items = AlignItems::Center;
    const Entity bar = node(win, title);
    Style grow;
    grow.flex_grow = 1;
    text(bar, grow, "Window " + std::to_string(index));
    for (int b = 0; b < 2; ++b) {
      Style button;
      button.width = px(10);
      button.height = px(10);
      node(bar, button);
    }
    Style body;
    // The grid is taller than this cap: 20 slots in 4 columns make 5 rows, and 5 * 34 + 4 * 2 =
    // 178 pixels, so the body overflows and has something to scroll.
    body.max_height = px(160);
    body.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
    const Entity scroller = node(win, body);
    Style grid;
    grid.display = Display::Grid;
    grid.grid_template_columns = repeat(4, {GridTrack::px(34)});
    grid.row_gap = px(2);
    grid.column_gap = px(2);
    const Entity slots = node(scroller, grid);
    for (int s = 0; s < 20; ++s) {
      Style slot;
      slot.height = px(34);
      slot.border = Edges::all(px(1));
      const Entity cell = node(slots, slot);
      w().insert(cell, BackgroundColor{Color::black()});
      Style count;
      count.position_type = PositionType::Absolute;
      count.right = px(1);
      count.bottom = px(1);
      text(cell, count, std::to_string(s + 1));
    }
  }

  void add_line() {
    Style row;
    row.width = pct(100);
    // Rows keep their full height in the 200-pixel panel, so 500 of them overflow it and scroll.
    row.flex_shrink = 0;
    const Entity r = node(chat, row);
    const int n = next_line++;
    text(r, {}, "[12:" + std::to_string(10 + n % 50) + "] ");
    text(r, {}, "Speaker" + std::to_string(n % 7) + ": ");
    text(r, {}, "a chat line of moderate length, number " + std::to_string(n));
    lines.push_back(r);
  }

  explicit Screen(Fonts fonts) {
    if (fonts == Fonts::Fixed)
      w().insert_resource(UiTextMeasurer{std::make_shared<FixedWidthMeasurer>(6, 13)});
    app.add_plugins(engine::InputPlugin{}, UiPlugin{});
    w().insert_resource(UiViewport{{1280, 720}, 1});

    Style root;
    root.width = pct(100);
    root.height = pct(100);
    root.flex_direction = FlexDirection::Column;
    const Entity screen = node({}, root);
    Style top;
    top.height = px(24);
    top.column_gap = px(8);
    const Entity bar = node(screen, top);
    for (int i = 0; i < 10; ++i) text(bar, {}, "Label " + std::to_string(i));
    Style middle;
    middle.flex_grow = 1;
    // A flex item does not shrink below its content by default; zero lets this row keep to the 720
    // - 24 = 696 pixels under the bar however tall the docks' windows are.
    middle.min_height = px(0);
    const Entity mid = node(screen, middle);
    Style dock;
    dock.width = px(180);
    dock.flex_direction = FlexDirection::Column;
    dock.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
    const Entity left = node(mid, dock);
    // The centre column takes the room the docks leave: it grows from a
    // zero basis, so its width never waits on measuring the chat.
    Style view;
    view.flex_grow = 1;
    view.flex_basis = px(0);
    view.min_width = px(0);
    view.flex_direction = FlexDirection::Column;
    const Entity centre = node(mid, view);
    const Entity right = node(mid, dock);
    for (int i = 0; i < 2; ++i) add_window(left, i);
    for (int i = 2; i < 4; ++i) add_window(right, i);
    Style game;
    game.flex_grow = 1;
    node(centre, game);
    Style panel;
    panel.width = pct(100);
    panel.height = px(200);
    panel.flex_direction = FlexDirection::Column;
    panel.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
    chat = node(centre, panel);
    // The largest float lies past the end of any content, so the offset asks for the newest lines
    // at the bottom.
    w().get_mut<Node>(chat).edit().scroll_position = {0, 3.4028235e38f};
    for (int i = 0; i < 500; ++i) add_line();

    w().insert_resource(UiStack{});
    // Both frames run before any timing: the first sorts the schedules and runs Startup, a cost
    // the measured iterations must not carry.
    app.update();
    app.update();
  }

  // Moves the pointer between a slot of a window and a chat line.
  void move_pointer() {
    // Window 0 starts at y = 24 and its grid at 24 + 2 + 12 = 38, so (20, 60) is in the first
    // slot. The chat fills x 180 to 1100 and y 520 to 720, which holds (640, 650).
    flip = !flip;
    const engine::WindowPoint at =
        flip ? engine::WindowPoint{20, 60} : engine::WindowPoint{640, 650};
    engine::send_input_event(w(), engine::CursorMoved{at});
  }
};

// Changes no style and no node, which makes it the baseline for the benchmarks below.
void BM_UiFramePointerOnly(benchmark::State& state) {
  Screen s(Fonts::Fixed);
  for (auto _ : state) {
    s.move_pointer();
    s.app.update();
  }
  // Counted after the loop, outside the timing. The screen builds 2,206 nodes: 500 rows of 4, 4
  // windows of 47 and 18 around them.
  state.counters["nodes"] = static_cast<double>(s.w().query<Entity>(engine::With<Node>{}).count());
}
BENCHMARK(BM_UiFramePointerOnly)->Unit(benchmark::kMicrosecond);

void relayout(benchmark::State& state, Fonts fonts) {
  Screen s(fonts);
  for (auto _ : state) {
    s.move_pointer();
    // Uses the flip that move_pointer has just toggled, so the height differs from the last
    // frame's: 100 pixels, then the automatic 2 + 12 + 160 + 2 = 176.
    s.w().get_mut<Node>(s.window).edit().style.height = s.flip ? px(100) : Length::automatic();
    s.app.update();
  }
  state.counters["nodes"] = static_cast<double>(s.w().query<Entity>(engine::With<Node>{}).count());
}

void BM_UiFrameStyleChange(benchmark::State& state) { relayout(state, Fonts::Fixed); }
BENCHMARK(BM_UiFrameStyleChange)->Unit(benchmark::kMicrosecond);

void BM_UiFrameStyleChangeRealFonts(benchmark::State& state) { relayout(state, Fonts::Real); }
BENCHMARK(BM_UiFrameStyleChangeRealFonts)->Unit(benchmark::kMicrosecond);

void BM_UiFrameChatLine(benchmark::State& state) {
  Screen s(Fonts::Fixed);
  for (auto _ : state) {
    s.move_pointer();
    // One row goes and one comes, so the tree keeps 500 lines however many iterations run. Moving
    // the other 499 handles down in the vector is part of the timing.
    s.w().despawn(s.lines.front());
    s.lines.erase(s.lines.begin());
    s.add_line();
    s.app.update();
  }
}
BENCHMARK(BM_UiFrameChatLine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

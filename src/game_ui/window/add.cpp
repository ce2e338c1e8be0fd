/*
 * Turns an `AddUIWindow` event into a window in a dock. `on_add_window` measures the docks, lets
 * `choose_dock` pick one, spawns the frame around the caller's content, then adds the scrollbar
 * and the resize handle before attaching the window to the dock. One `WindowId` ties the parts
 * together: the frame carries it, the title buttons capture it and the content receives it as
 * `UiWindowRef`. The frame must be spawned before the scrollbar, because only that spawn yields
 * the entities the scrollbar needs.
 */
#include "game_ui/window/add.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ui/build.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/scrollbar.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"
#include "game_ui/window/drag.hpp"
#include "game_ui/window/resize.hpp"
#include "game_ui/window/title.hpp"

namespace game_ui::window {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

/// A 10-pixel bevelled button showing `icon` that runs `trigger` when clicked.
UiTree window_button(const engine::assets::Handle<engine::assets::Image>& icon,
                     std::function<void(engine::Commands&)> trigger) {
  return node({.width = px(10), .height = px(10), .border = Edges::all(px(1))}, raised_bevel())
      .children(node({.width = pct(100), .height = pct(100)},
                     UiImage{.image = icon, .tint = Color::white()}))
      // Pressing a button must never start a drag of the window.
      .observe<Pointer<DragStart>>(
          [](World&, On<Pointer<DragStart>>& start) { start.stop_propagation(); })
      .observe<Pointer<Click>>([trigger](World& w, On<Pointer<Click>>& click) {
        // Stopped here so that the click does not travel on to the title bar and the frame around
        // the button.
        click.stop_propagation();
        trigger(w.commands());
      });
}

/// The title text, the caller's `buttons`, then minimise and close.
std::vector<UiTree> title_bar_content(const std::string& title,
                                      const game_ui::assets::GameUiAssets& assets, WindowId id,
                                      const std::vector<Entity>& buttons) {
  // Returned as a list because the number of caller buttons varies, and because both a new frame
  // and an existing title bar are filled from it.
  std::vector<UiTree> content;
  // The title takes the room the buttons leave whatever its text, and shows
  // one line of it: a long title is cut to fit (`fit_window_titles`) and
  // clipped at its edge until then.
  content.push_back(node({.min_width = px(0),
                          .flex_grow = 1,
                          .flex_basis = px(0),
                          .overflow = {OverflowAxis::Clip, OverflowAxis::Clip}},
                         UiText{.text = title,
                                .font = assets.font_bold,
                                .size = 9,
                                .weight = engine::text::FontWeight::ExtraBold,
                                .color = Color::white(),
                                .wrap = TextWrap::None},
                         WindowTitle{title}));
  // The caller has already spawned these buttons, so they are placed as they are, in the given
  // order.
  for (Entity b : buttons) content.push_back(existing(b));
  // The id is captured by value: the button is clicked long after this call has returned. The
  // event names the window by id, so the button needs no entity.
  content.push_back(window_button(assets.window_icons.minimize,
                                  [id](engine::Commands& c) { c.trigger(MinimizeUIWindow{id}); }));
  content.push_back(window_button(assets.window_icons.close,
                                  [id](engine::Commands& c) { c.trigger(CloseUIWindow{id}); }));
  return content;
}

/// What each dock holds now, from the last layout.
std::vector<DockRoom> dock_rooms(World& world) {
  std::vector<DockRoom> docks;
  for (auto [e, dock, index, computed, children] :
       world.query<Entity, const UIWindowDock, const Index, const ComputedNode,
                   engine::Opt<const engine::Children>>()) {
    // The used height starts at 0 and grows by each laid-out child. Having a child list is
    // recorded separately, since `choose_dock` treats a dock without one differently from a dock
    // with free height.
    DockRoom room{e, index.value, children != nullptr, logical_height(computed), 0.0f};
    if (children) {
      for (Entity c : *children) {
        // A child without a `ComputedNode` takes no room and is left out of the sum.
        if (const auto* node = world.get<ComputedNode>(c)) room.used += logical_height(*node);
      }
    }
    docks.push_back(room);
  }
  return docks;
}

/// The window's frame: the title bar and the body down to the content
/// holder. `view` and `scroller` receive the entities the scrollbar needs.
UiTree frame_tree(const AddUIWindow& event, const UIWindow& identity, Index index, float height,
                  const game_ui::assets::GameUiAssets& assets, Entity& view, Entity& scroller) {
  // A column of two parts: a title bar whose equal minimum and maximum height keep it from
  // shrinking or stretching, and a body that grows into the rest. Inside the body sit the sunken
  // view, the scrolling node and the clipped holder of the caller's content. The drag observers
  // are on the title bar alone, so dragging inside the content does not move the window.
  // `identity` and `index` are components of the outermost node, which is the one put into the
  // dock.
  return node({.left = px(-2),  // drawn 2 pixels left of its slot
               .width = px(kWindowWidth),
               .height = px(height),
               .min_height = px(kMinWindowHeight),
               .border = Edges::all(px(2)),
               .flex_direction = FlexDirection::Column},
              raised_bevel(), ZIndex{11}, identity, index)
      .children(
          node({.min_height = px(kTitleBarHeight),
                .max_height = px(kTitleBarHeight),
                .padding = Edges{px(2), px(2), px(0), px(0)},
                .column_gap = px(2),
                .justify_content = JustifyContent::SpaceBetween,
                .align_items = AlignItems::Center},
               tiled(assets.background_dark), UIWindowTitleBar{})
              .observe<Pointer<DragStart>>(start_drag_window)
              .observe<Pointer<Drag>>(on_drag_window)
              .observe<Pointer<DragEnd>>(stop_drag_window)
              .children(title_bar_content(event.title, assets, identity.id, event.buttons)),
          node({.padding = Edges::all(px(1)),
                .flex_grow = 1,
                .overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden}},
               tiled(assets.background_dark))
              .children(
                  node({.width = pct(100),
                        .border = Edges::all(px(1)),
                        .overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden}},
                       sunken_bevel(), Hovered{false}, UIScrollableView{})
                      .capture(view)
                      .children(
                          node({.width = pct(100),
                                .flex_direction = FlexDirection::Column,
                                .overflow = {OverflowAxis::Visible, OverflowAxis::Scroll}},
                               tiled(assets.background_light))
                              .capture(scroller)
                              .children(node({.width = pct(100),
                                              .overflow = {OverflowAxis::Clip, OverflowAxis::Clip}})
                                            .children(existing(event.content))))));
}

/// The scrollbar of `scroller`, beside it in the scroll view.
UiTree scrollbar_tree(Entity scroller) {
  // The scrollbar refers to the entity it scrolls, so this tree can be built only once the frame's
  // spawn has captured `scroller`. It is a sibling of that node, not its child, and so does not
  // scroll away with the content.
  return node({.height = pct(100), .min_width = px(10)}, Scrollbar{scroller, 10.0f})
      .children(node({.position_type = PositionType::Absolute,
                      .width = pct(100)},  // the widget places the thumb vertically only
                     BorderRadius::all(px(4)), BackgroundColor{kScrollbarThumb}, Hovered{false},
                     ScrollbarThumb{}));
}

/// The strip under the window's bottom edge that resizes it.
UiTree resize_handle_tree() {
  // Absolute placement takes the strip out of the frame's column, so it uses no height there. A
  // height of 5 with a bottom of -5 puts it wholly below the frame's edge, clear of the content.
  return node({.position_type = PositionType::Absolute,
               .left = px(0),
               .bottom = px(-5),
               .width = pct(100),
               .height = px(5)})
      .observe<Pointer<Over>>(on_over_resize_handle)
      .observe<Pointer<Out>>(on_out_resize_handle)
      .observe<Pointer<DragStart>>(on_resize_start)
      .observe<Pointer<Drag>>(on_resize_change)
      .observe<Pointer<DragEnd>>(on_resize_end);
}

}  // namespace

// Tries the docks in index order and takes the first with room. For a need of 170, a dock 400 high
// with 300 used has 100 left and is passed over; the next, with 200 used, has 200 left and is
// taken. The list is taken by value, so sorting it does not disturb the caller's.
Entity choose_dock(std::vector<DockRoom> docks, float need) {
  // Stable, so docks that share an index keep the order in which they were given.
  std::stable_sort(docks.begin(), docks.end(),
                   [](const DockRoom& a, const DockRoom& b) { return a.index < b.index; });
  for (const DockRoom& d : docks) {
    // A dock without a child list is taken whatever its height, even when the window is taller
    // than the dock.
    if (!d.has_child_list) return d.dock;
    if (d.height - d.used >= need) return d.dock;  // false for a NaN
  }
  // When nothing fits, the dock with the lowest index takes the window anyway. Null comes back
  // only for an empty list.
  return docks.empty() ? Entity::null() : docks.front().dock;
}

// Spawns the same parts as a new frame's title bar and appends them to `title_bar`. Children
// already there are not removed, so a caller that wants to replace them must clear the bar first.
void set_window_title_bar_content(World& world, Entity title_bar, const std::string& title,
                                  const game_ui::assets::GameUiAssets& assets, WindowId id,
                                  const std::vector<Entity>& buttons) {
  auto& commands = world.commands();
  // The returned list lives until the loop ends, so its trees can be moved out one by one.
  for (UiTree& part : title_bar_content(title, assets, id, buttons)) {
    commands.add_child(title_bar, spawn(commands, std::move(part)));
  }
}

void on_add_window(World& world, On<AddUIWindow>& add) {
  const AddUIWindow& event = add.event();
  // The event's height leaves out the title bar, so it is added here: a request of 150 needs 150
  // plus `kTitleBarHeight`. The same sum becomes the frame's height, so the room tested is the
  // room taken.
  const float need = static_cast<float>(event.height) + kTitleBarHeight;

  const Entity dock = choose_dock(dock_rooms(world), need);
  // Reached only when there is no dock at all; full docks still yield one.
  if (dock.is_null()) {
    log()->warn("no dock to add the window \"{}\" to", event.title);
    return;
  }
  const auto* dock_children = world.children(dock);
  // The number of present children is the next free place: beside two children the new window gets
  // index 2. An empty dock may have no child list, which counts as 0.
  const Index index{dock_children ? dock_children->size() : 0};
  // The dereference relies on the dock coming from `dock_rooms`, whose query matches only entities
  // with `UIWindowDock`.
  const UIWindow identity{WindowId::next(world), world.get<UIWindowDock>(dock)->id};

  const game_ui::assets::GameUiAssets& assets = window_assets(world);
  auto& commands = world.commands();
  Entity view;
  Entity scroller;
  // Spawning the frame fills `view` and `scroller`; the scrollbar below would otherwise be given
  // unset entities.
  const Entity window =
      spawn(commands, frame_tree(event, identity, index, need, assets, view, scroller));
  commands.add_child(view, spawn(commands, scrollbar_tree(scroller)));
  commands.add_child(window, spawn(commands, resize_handle_tree()));

  // Lets the content's own code find its window, as the skills toggle does when it closes one.
  commands.insert(event.content, UiWindowRef{identity.id});
  // The frame was spawned without a parent; this puts it after the dock's present children, in
  // line with the index computed above.
  commands.add_child(dock, window);
}

}  // namespace game_ui::window

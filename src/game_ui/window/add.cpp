#include "game_ui/window/add.hpp"

#include <algorithm>
#include <utility>

#include <engine/ecs/query.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>
#include <engine/ui/scrollbar.hpp>
#include <engine/ui/text.hpp>

#include "game_ui/window/components.hpp"
#include "game_ui/window/dock.hpp"
#include "game_ui/window/drag.hpp"
#include "game_ui/window/resize.hpp"

namespace game_ui::window {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

template <class Event>
Entity spawn_window_button(World& world, const engine::assets::Handle<engine::assets::Image>& icon,
                           Event event) {
  auto& commands = world.commands();
  Node button;
  button.style.width = px(10);
  button.style.height = px(10);
  button.style.border = Edges::all(px(1));
  const Entity root = commands.spawn(std::move(button), raised_bevel());
  Node face;
  face.style.width = pct(100);
  face.style.height = pct(100);
  commands.add_child(
      root, commands.spawn(std::move(face), UiImage{.image = icon, .tint = Color::white()}));
  world.observe<Pointer<Click>>(root, [event](World& w, On<Pointer<Click>>& click) {
    click.stop_propagation();
    w.commands().trigger(event);
  });
  // Pressing a button must never start a drag of the window.
  world.observe<Pointer<DragStart>>(
      root, [](World&, On<Pointer<DragStart>>& start) { start.stop_propagation(); });
  return root;
}

}  // namespace

Entity choose_dock(std::vector<DockRoom> docks, float need) {
  std::stable_sort(docks.begin(), docks.end(),
                   [](const DockRoom& a, const DockRoom& b) { return a.index < b.index; });
  for (const DockRoom& d : docks) {
    if (!d.has_child_list) return d.dock;
    if (d.height - d.used >= need) return d.dock;  // false for a NaN
  }
  return docks.empty() ? Entity::null() : docks.front().dock;
}

void set_window_title_bar_content(World& world, Entity title_bar, const std::string& title,
                                  const game_ui::assets::GameUiAssets& assets, WindowId id,
                                  const std::vector<Entity>& buttons) {
  auto& commands = world.commands();
  Node text_node;
  text_node.style.flex_grow = 1;
  const Entity text =
      commands.spawn(std::move(text_node), UiText{.text = title,
                                                  .font = assets.font_bold,
                                                  .size = 9,
                                                  .weight = engine::text::FontWeight::ExtraBold,
                                                  .color = Color::white()});
  commands.add_child(title_bar, text);
  for (Entity b : buttons) commands.add_child(title_bar, b);
  commands.add_child(
      title_bar, spawn_window_button(world, assets.window_icons.minimize, MinimizeUIWindow{id}));
  commands.add_child(title_bar,
                     spawn_window_button(world, assets.window_icons.close, CloseUIWindow{id}));
}

void on_add_window(World& world, On<AddUIWindow>& add) {
  const AddUIWindow& event = add.event();
  const float need = static_cast<float>(event.height) + kTitleBarHeight;

  std::vector<DockRoom> docks;
  for (auto [e, dock, index, computed, children] :
       world.query<Entity, const UIWindowDock, const Index, const ComputedNode,
                   engine::Opt<const engine::Children>>()) {
    DockRoom room{e, index.value, children != nullptr, logical_height(computed), 0.0f};
    if (children) {
      for (Entity c : *children) {
        if (const auto* node = world.get<ComputedNode>(c)) room.used += logical_height(*node);
      }
    }
    docks.push_back(room);
  }
  const Entity dock = choose_dock(std::move(docks), need);
  if (dock.is_null()) {
    log()->warn("no dock to add the window \"{}\" to", event.title);
    return;
  }
  const auto* dock_children = world.children(dock);
  const Index index{dock_children ? dock_children->size() : 0};
  const UIWindow identity{WindowId::next(), world.get<UIWindowDock>(dock)->id};

  const game_ui::assets::GameUiAssets& assets = window_assets(world);
  auto& commands = world.commands();

  Node root;
  root.style.left = px(-2);  // drawn 2 pixels left of its slot
  root.style.width = px(kWindowWidth);
  root.style.height = px(need);
  root.style.min_height = px(kMinWindowHeight);
  root.style.border = Edges::all(px(2));
  root.style.flex_direction = FlexDirection::Column;
  const Entity window =
      commands.spawn(std::move(root), raised_bevel(), ZIndex{11}, identity, index);

  Node bar;
  bar.style.min_height = px(kTitleBarHeight);
  bar.style.max_height = px(kTitleBarHeight);
  bar.style.padding = Edges{px(2), px(2), px(0), px(0)};
  bar.style.column_gap = px(2);
  bar.style.align_items = AlignItems::Center;
  bar.style.justify_content = JustifyContent::SpaceBetween;
  const Entity title_bar =
      commands.spawn(std::move(bar), tiled(assets.background_dark), UIWindowTitleBar{});
  commands.add_child(window, title_bar);
  set_window_title_bar_content(world, title_bar, event.title, assets, identity.id, event.buttons);
  world.observe<Pointer<DragStart>>(title_bar, start_drag_window);
  world.observe<Pointer<Drag>>(title_bar, on_drag_window);
  world.observe<Pointer<DragEnd>>(title_bar, stop_drag_window);

  Node body_node;
  body_node.style.padding = Edges::all(px(1));
  body_node.style.flex_grow = 1;
  body_node.style.overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden};
  const Entity body = commands.spawn(std::move(body_node), tiled(assets.background_dark));
  commands.add_child(window, body);

  Node view_node;
  view_node.style.width = pct(100);
  view_node.style.border = Edges::all(px(1));
  view_node.style.overflow = {OverflowAxis::Hidden, OverflowAxis::Hidden};
  const Entity view =
      commands.spawn(std::move(view_node), sunken_bevel(), Hovered{false}, UIScrollableView{});
  commands.add_child(body, view);

  Node scroller_node;
  scroller_node.style.width = pct(100);
  scroller_node.style.overflow = {OverflowAxis::Visible, OverflowAxis::Scroll};
  scroller_node.style.flex_direction = FlexDirection::Column;
  const Entity scroller = commands.spawn(std::move(scroller_node), tiled(assets.background_light));
  commands.add_child(view, scroller);

  Node holder_node;
  holder_node.style.width = pct(100);
  holder_node.style.overflow = {OverflowAxis::Clip, OverflowAxis::Clip};
  const Entity holder = commands.spawn(std::move(holder_node));
  commands.add_child(scroller, holder);
  commands.add_child(holder, event.content);

  Node bar_node;
  bar_node.style.height = pct(100);
  bar_node.style.min_width = px(10);
  const Entity scrollbar = commands.spawn(std::move(bar_node), Scrollbar{scroller, 10.0f});
  Node thumb_node;
  thumb_node.style.position_type = PositionType::Absolute;
  thumb_node.style.width = pct(100);  // the widget places the thumb vertically only
  const Entity thumb =
      commands.spawn(std::move(thumb_node), BorderRadius::all(px(4)),
                     BackgroundColor{kScrollbarThumb}, Hovered{false}, ScrollbarThumb{});
  commands.add_child(scrollbar, thumb);
  commands.add_child(view, scrollbar);

  Node handle_node;
  handle_node.style.position_type = PositionType::Absolute;
  handle_node.style.left = px(0);
  handle_node.style.bottom = px(-5);
  handle_node.style.width = pct(100);
  handle_node.style.height = px(5);
  const Entity handle = commands.spawn(std::move(handle_node));
  world.observe<Pointer<Over>>(handle, on_over_resize_handle);
  world.observe<Pointer<Out>>(handle, on_out_resize_handle);
  world.observe<Pointer<DragStart>>(handle, on_resize_start);
  world.observe<Pointer<Drag>>(handle, on_resize_change);
  world.observe<Pointer<DragEnd>>(handle, on_resize_end);
  commands.add_child(window, handle);

  commands.insert(event.content, UiWindowRef{identity.id});
  commands.add_child(dock, window);
}

}  // namespace game_ui::window

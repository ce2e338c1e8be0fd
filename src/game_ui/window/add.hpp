// Adding a window: choosing the dock with room for it and building the
// framed box around the caller's content. The window root's children are
// always, in this order, the title bar, the body and the resize handle; the
// body leads through the scroll view and the scroller to the content
// holder, each the first child of the one before. Close, minimise, content
// replacement and resizing rely on these positions.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <engine/ecs/world.hpp>

#include "game_ui/window/events.hpp"
#include "game_ui/window/look.hpp"

namespace game_ui::window {

/// Height of a title bar in logical pixels.
inline constexpr float kTitleBarHeight = 12.0f;
/// Width of a docked window in logical pixels.
inline constexpr float kWindowWidth = 180.0f;
/// Smallest height of a window that is not minimised, in logical pixels.
inline constexpr float kMinWindowHeight = 32.0f;

/// What the dock choice knows of one dock. Heights are logical pixels.
struct DockRoom {
  engine::Entity dock{};
  /// The dock's `Index`: docks are tried in ascending order.
  std::size_t index = 0;
  /// False when the dock never had children.
  bool has_child_list = false;
  float height = 0;
  /// The summed laid-out heights of its children.
  float used = 0;
};

/// The dock a window of `need` logical pixels goes to: in ascending `index`
/// (stable), the first dock without a child list, or with at least `need`
/// free; failing that the first in that order. Null for no docks.
engine::Entity choose_dock(std::vector<DockRoom> docks, float need);

/// Fills an empty title bar: the title text (growing, so that what follows
/// stands at the right end), the extra `buttons` in order, then the minimise
/// and the close button of window `id`.
void set_window_title_bar_content(engine::World& world, engine::Entity title_bar,
                                  const std::string& title,
                                  const game_ui::assets::GameUiAssets& assets, WindowId id,
                                  const std::vector<engine::Entity>& buttons);

/// Places and builds a window (deferred: it exists from the next command
/// flush). Without any dock the event is logged and ignored.
void on_add_window(engine::World& world, engine::On<AddUIWindow>& add);

}  // namespace game_ui::window

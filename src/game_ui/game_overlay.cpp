/*
 * Keeps the game view's frame at a fixed aspect ratio and lets a drag handle trade height between
 * the view and the chat panel. The two halves meet only through layout: a drag writes the chat
 * root's style height, layout then gives the container a new size, and the update system resizes
 * the frame from that. Computed sizes are converted to logical pixels before use, since the styles
 * are written in those.
 */
#include "game_ui/game_overlay.hpp"

#include <algorithm>

#include <engine/ecs/query.hpp>
#include <engine/ui/node.hpp>
#include <engine/window/plugin.hpp>

#include "game_ui/chat/panel.hpp"
#include "player/interaction/mode.hpp"

namespace game_ui::game_overlay {

namespace {

using engine::ui::ComputedNode;
using engine::ui::Length;
using engine::ui::Node;

engine::ui::Size logical_size(const ComputedNode& node) {
  return {node.size.width * node.inverse_scale_factor,
          node.size.height * node.inverse_scale_factor};
}

// The icon is compared through the read path first, so the window is opened for editing only when
// the icon really differs.
void set_cursor(engine::World& world, engine::SystemCursor icon) {
  auto window = world.resource_mut<engine::PrimaryWindow>();
  if (window && window->cursor_icon != icon) window.edit().cursor_icon = icon;
}

}  // namespace

engine::ui::Size viewport_frame_size(engine::ui::Size container) {
  const float w = container.width - kFrameExtra;
  const float h = container.height - kFrameExtra;
  // A container of 1008 x 558 leaves 1000 x 550, which is too wide, so height decides: 750 x 550.
  // One of 308 x 558 leaves 300 x 550, so width decides: 300 x 220.
  if (w / h > kViewAspect) return {h * kViewAspect, h};
  return {w, w / kViewAspect};
}

float dragged_chat_height(float current, float dy, float chat_height, float container_height) {
  // Chat and container share one total height. With 200 and 500 the chat may grow to 200 + 500 -
  // 220 - 8 = 472. The outer max keeps the bounds in order, as std::clamp requires: 100 and 150
  // would give 22, which is raised to 80.
  const float maximum =
      std::max(chat_height + container_height - kViewReserve - kFrameExtra, kMinChatHeight);
  return std::clamp(current - dy, kMinChatHeight, maximum);
}

void update_viewport_size(engine::World& world) {
  std::optional<engine::ui::Size> container;
  for (auto [node] : world.query<const ComputedNode>(engine::With<GameViewportContainer>{},
                                                     engine::Changed<ComputedNode>{})) {
    container = logical_size(node);
  }
  if (!container) return;
  const engine::ui::Size frame = viewport_frame_size(*container);
  for (auto [node] : world.query<Node>(engine::With<GameViewportBorder>{})) {
    // The same container size yields exactly the same floats, so an unchanged frame is skipped and
    // its node is not edited.
    if (node->style.width == Length::px(frame.width) &&
        node->style.height == Length::px(frame.height))
      continue;
    auto& style = node.edit().style;
    style.width = Length::px(frame.width);
    style.height = Length::px(frame.height);
  }
}

void on_handle_over(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Over>>&) {
  set_cursor(world, engine::SystemCursor::RowResize);
}

void on_handle_out(engine::World& world, engine::On<engine::ui::Pointer<engine::ui::Out>>&) {
  // Leaving the handle during a targeting gives back the crosshair the
  // targeting shows, not the arrow.
  const auto* mode = world.resource<player::interaction::mode::InteractionMode>();
  set_cursor(world, mode && mode->is_targeting() ? engine::SystemCursor::Crosshair
                                                 : engine::SystemCursor::Default);
}

void on_handle_drag(engine::World& world,
                    engine::On<engine::ui::Pointer<engine::ui::Drag>>& event) {
  const auto container =
      world.query<const ComputedNode>(engine::With<GameViewportContainer>{}).single();
  const auto chat =
      world.query<engine::Entity, const ComputedNode>(engine::With<chat::panel::ChatRoot>{})
          .single();
  if (!container || !chat) return;
  const auto [chat_entity, chat_layout] = *chat;
  const float container_height = logical_size(*container).height;
  const float chat_height = logical_size(chat_layout).height;
  auto node = world.get_mut<Node>(chat_entity);
  if (!node) return;
  const Length& set = node->style.height;
  // The base is the style's height, not the laid-out one, so several drag events arriving before
  // the next layout still add up.
  const float current = set.kind == Length::Kind::Px ? set.value : 0.0f;
  const float height =
      dragged_chat_height(current, event->event.delta.y, chat_height, container_height);
  if (set != Length::px(height)) node.edit().style.height = Length::px(height);
}

}  // namespace game_ui::game_overlay

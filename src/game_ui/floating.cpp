/*
 * Builds a framed window from queued commands and wires its gestures as entity observers. Dragging
 * the title bar edits the frame's left and top offsets, while clicking the close button triggers a
 * global event that names the frame and leaves the window in place. The position lives only in the
 * frame's own style, and the observers that act on the frame hold its entity by value.
 */
#include "game_ui/floating.hpp"

#include <utility>

#include <engine/state/state.hpp>
#include <engine/ui/look.hpp>
#include <engine/ui/node.hpp>
#include <engine/ui/pointer.hpp>

#include "camera.hpp"
#include "core/game_state.hpp"
#include "game_ui/modal.hpp"
#include "game_ui/style.hpp"

namespace game_ui::floating {

namespace {

using engine::Entity;
using engine::On;
using engine::World;
using namespace engine::ui;

// Above docked and dragged windows, below context menus (99) and modal dialogs (101 on).
constexpr std::int32_t kFloatingZ = 90;

// Adds `delta` to a pixel offset; any other kind of length is left alone.
void shift(Length& offset, float delta) {
  if (offset.kind == Length::Kind::Px) offset.value += delta;
}

Entity spawn_close_button(engine::Commands& commands, const assets::GameUiAssets& ui,
                          Entity frame) {
  // The icon goes into a child stretched to the box, so the bevel and its 1 px border stay on the
  // button itself.
  Node box;
  box.style.width = px(10);
  box.style.height = px(10);
  box.style.border = Edges::all(px(1));
  const Entity button = commands.spawn(std::move(box), style::raised_bevel());
  Node fill;
  fill.style.width = Length::percent(100);
  fill.style.height = Length::percent(100);
  commands.add_child(button,
                     commands.spawn(std::move(fill), UiImage{.image = ui.window_icons.close}));

  // The button is a child of the title bar, so the click is stopped here before it can bubble up
  // to the bar and the frame.
  commands.observe<Pointer<Click>>(button, [frame](World& world, On<Pointer<Click>>& on) {
    on.stop_propagation();
    world.commands().trigger(FloatingDialogClosed{frame});
  });
  commands.observe<Pointer<DragStart>>(
      button, [](World&, On<Pointer<DragStart>>& on) { on.stop_propagation(); });
  return button;
}

}  // namespace

SpawnedFloatingDialog FloatingDialog::spawn(engine::Commands& commands,
                                            const assets::GameUiAssets& ui) && {
  Style layout;
  layout.position_type = PositionType::Absolute;
  layout.left = px(position.x);
  layout.top = px(position.y);
  layout.width = px(width);
  layout.border = Edges::all(px(2));
  layout.flex_direction = FlexDirection::Column;
  // Title and layout are moved out, which is why spawning needs an rvalue: the description is
  // spent afterwards.
  const modal::Frame frame = modal::spawn_frame(commands, ui, std::move(title), std::move(layout));
  commands.insert(frame.frame, FloatingDialogRoot{}, engine::StateScoped{core::GameState::InGame},
                  GlobalZIndex{kFloatingZ}, UiRenderLayer{camera::kUiLayer});

  commands.observe<Pointer<Drag>>(frame.title_bar,
                                  [dialog = frame.frame](World& world, On<Pointer<Drag>>& on) {
                                    on.stop_propagation();
                                    // The frame is looked up on each drag event, because it may
                                    // have been despawned since the observer was made. Deltas add
                                    // up without a clamp: left 40 with a delta of -50 becomes -10.
                                    auto node = world.get_mut<Node>(dialog);
                                    if (!node) return;
                                    Style& style = node.edit().style;
                                    shift(style.left, on->event.delta.x);
                                    shift(style.top, on->event.delta.y);
                                  });

  commands.add_child(frame.title_bar, spawn_close_button(commands, ui, frame.frame));
  return {frame.frame, frame.content};
}

}  // namespace game_ui::floating

// Pointer picking (PreUpdate, after input): finds the nodes under the cursor
// in the previous frame's layout, keeps `Interaction` and `Hovered` current,
// and triggers the pointer events of this frame's input in a fixed order:
// out, over, press, drag start, drag, release, click, drag end, scroll.
//
// The nodes under the cursor are visited from the top of the stack down:
// hoverable ones are hovered, and the first one that blocks ends the walk.
// The topmost hovered node is the pointer's target.
#pragma once

#include <memory>

#include <engine/ecs/world.hpp>
#include <engine/ui/layout_types.hpp>

namespace engine::ui {

/// The picking pass as a system: keep one per app (it remembers the target,
/// the pressed nodes and the drags in progress).
class UiPickingSystem {
 public:
  UiPickingSystem();
  ~UiPickingSystem();
  UiPickingSystem(UiPickingSystem&&) noexcept;
  UiPickingSystem& operator=(UiPickingSystem&&) noexcept;

  void operator()(World& world);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace engine::ui
